// What the toolkit keeps of a window after it has gone: the style sheet's
// entries for the widgets it styles through another one, and the focus links
// of a dialog shown again and again.
#include <WindowLeftovers.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTreeWidget>
#include <QWindow>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <functional>

namespace {

// As the panels' sheets have it: lists and fields drawn on a background of
// their own.
const QString kPanelSheet = QStringLiteral(
    "QTreeWidget { background: #16181c; color: #e8ebef; border: 1px solid #59606b; }"
    "QHeaderView { background: #363a41; }"
    "QComboBox, QLineEdit, QSpinBox { background: #ffffff; color: #000000; border: 1px solid #59606b; }");

// Whether each widget, as it is deleted, is one the style sheet styles itself
// (and so forgets with it).
class Probe : public QWidget
{
public:
    explicit Probe(std::function<void(bool)> report)
        : m_report(std::move(report))
    {
    }
    ~Probe() override { m_report(testAttribute(Qt::WA_StyleSheet)); }

private:
    std::function<void(bool)> m_report;
};

void process()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void deleteNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    process();
}

// The connections of `object`'s focusObjectChanged signal to the application,
// as the object itself lists them.
int focusLinks(QObject *object)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
    object->dumpObjectInfo();
    qInstallMessageHandler(previous);
    int links = 0;
    bool inSignal = false;
    for (const QString &line : std::as_const(lines)) {
        for (const QString &row : line.split(QLatin1Char('\n'))) {
            if (row.contains(QLatin1String("signal:")))
                inSignal = row.contains(QLatin1String("focusObjectChanged"));
            else if (inSignal && row.contains(QLatin1String("_q_updateFocusObject")))
                ++links;
        }
    }
    return links;
}

} // namespace

TEST(WindowLeftovers, AWindowDeletedLaterLeavesNoneOfItsWidgetsToTheStyleSheet)
{
    widgets::watchWindowLeftovers();
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setStyleSheet(kPanelSheet);
    auto *tree = new QTreeWidget(window);
    tree->setHeaderLabels({QStringLiteral("Filter"), QStringLiteral("Gain")});
    tree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Peak"), QStringLiteral("-3.0")}));
    int viewports = 0;
    int styledAtTheEnd = 0;
    tree->setViewport(new Probe([&](bool styled) {
        ++viewports;
        styledAtTheEnd += styled ? 1 : 0;
    }));
    auto *combo = new QComboBox(window);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("4"), QStringLiteral("8")});
    combo->move(0, 120);
    auto *spin = new QSpinBox(window);
    spin->move(0, 150);
    window->resize(240, 200);
    window->show();
    window->grab(); // drawn, as on the screen
    process();

    // Drawn through the tree, the combo box and the spin box, these are the
    // ones the style sheet would keep for good.
    const QList<QWidget *> embedded = {tree->viewport(), tree->header()->viewport(), combo->lineEdit(),
                                       spin->findChild<QLineEdit *>()};
    for (QWidget *w : embedded) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->testAttribute(Qt::WA_StyleSheet)) << qPrintable(w->objectName());
    }
    const QPointer<QWidget> watched(window);
    window->close();
    deleteNow();
    ASSERT_TRUE(watched.isNull());
    EXPECT_EQ(viewports, 1);
    EXPECT_EQ(styledAtTheEnd, 1) << "the list's viewport was styled by the sheet when it went";
}

TEST(WindowLeftovers, EveryWidgetOfAWindowIsStyledByTheSheetWhenItGoes)
{
    QWidget window;
    window.setStyleSheet(kPanelSheet);
    auto *tree = new QTreeWidget(&window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->addItem(QStringLiteral("4"));
    combo->view(); // the popup's frame and list, as a first drop-down makes them
    new QSpinBox(&window);
    auto *plain = new QLineEdit(&window); // one the sheet styles itself from the start
    plain->move(0, 150);
    window.resize(240, 200);
    window.show();
    window.grab();
    process();
    EXPECT_TRUE(plain->testAttribute(Qt::WA_StyleSheet));
    const QString ownSheetBefore = plain->styleSheet();

    widgets::leaveStyleSheetCaches(&window);
    QList<QWidget *> all = window.findChildren<QWidget *>();
    all.append(&window);
    for (QWidget *w : std::as_const(all)) {
        EXPECT_TRUE(w->testAttribute(Qt::WA_StyleSheet))
            << w->metaObject()->className() << " " << qPrintable(w->objectName());
    }
    EXPECT_EQ(plain->styleSheet(), ownSheetBefore) << "a widget the sheet styled already is left as it is";
    EXPECT_TRUE(tree->viewport()->testAttribute(Qt::WA_StyleSheet));

    // Not under a sheet: nothing to do, nothing touched.
    QWidget bare;
    auto *bareTree = new QTreeWidget(&bare);
    bare.show();
    process();
    widgets::leaveStyleSheetCaches(&bare);
    EXPECT_TRUE(bareTree->viewport()->styleSheet().isEmpty());
    widgets::leaveStyleSheetCaches(nullptr);
}

TEST(WindowLeftovers, ADialogShownAgainAndAgainKeepsOneFocusLinkAndFollowsTheFocus)
{
    widgets::watchWindowLeftovers();
    QWidget main;
    main.resize(200, 100);
    main.show();
    process();
    // A dialog that lives on between openings, closed while it is the active
    // window and another one takes its place.
    QDialog dialog;
    auto *first = new QLineEdit(&dialog);
    auto *second = new QLineEdit(&dialog);
    second->move(0, 40);
    for (int opening = 0; opening < 6; ++opening) {
        auto *other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->show();
        process();
        dialog.show();
        dialog.activateWindow();
        process();
        other->close();
        dialog.close();
        deleteNow();
    }
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_LE(focusLinks(dialog.windowHandle()), 1);

    // Shown once more, the application still follows the focus inside it.
    dialog.show();
    dialog.activateWindow();
    process();
    ASSERT_EQ(QGuiApplication::focusWindow(), dialog.windowHandle());
    EXPECT_EQ(focusLinks(dialog.windowHandle()), 1);
    QObject *followed = nullptr;
    const QMetaObject::Connection spy = QObject::connect(qApp, &QGuiApplication::focusObjectChanged, qApp,
                                                         [&](QObject *now) { followed = now; });
    first->setFocus();
    process();
    second->setFocus();
    process();
    QObject::disconnect(spy);
    EXPECT_EQ(followed, second);
    EXPECT_EQ(QGuiApplication::focusObject(), second);
    dialog.close();
}

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

} // namespace

// The focus link is undone by the name of a slot the toolkit keeps to itself.
// Where the toolkit has no such slot (or signal) there is no such link:
// nothing is done and nothing printed, since a run with fatal warnings would
// end at the first window shown.
TEST(WindowLeftovers, ASlotOrSignalTheToolkitLacksIsLeftAloneWithoutAWord)
{
    QObject sender;
    QObject receiver;
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(objectNameChanged(QString)), &receiver, SLOT(deleteLater())));
    const struct
    {
        const char *what;
        const char *signal;
        const char *slot;
        bool undone;
    } rows[] = {
        {"no such slot", "objectNameChanged(QString)", "_q_updateFocusObject(QObject*)", false},
        {"no such signal", "focusObjectChanged(QObject*)", "deleteLater()", false},
        {"both there, not connected", "destroyed()", "deleteLater()", false},
        {"both there, connected", "objectNameChanged(QString)", "deleteLater()", true},
        {"undone already", "objectNameChanged(QString)", "deleteLater()", false},
    };
    g_messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    for (const auto &r : rows)
        EXPECT_EQ(widgets::disconnectIfPresent(&sender, r.signal, &receiver, r.slot), r.undone) << r.what;
    // The toolkit's own: present here, and undone without a word either.
    QWidget window;
    window.show();
    process();
    ASSERT_NE(window.windowHandle(), nullptr);
    widgets::disconnectIfPresent(window.windowHandle(), "focusObjectChanged(QObject*)", qApp,
                                 "_q_updateFocusObject(QObject*)");
    widgets::dropStaleFocusLinks(&window);
    qInstallMessageHandler(before);
    EXPECT_EQ(g_messages, QStringList());
}
