// Under the program's look every control is drawn as plain Fusion draws it
// with the same palette, in each state, whatever state the style drew first.
// The look hands all palettes of one set of colours to the style as one, and
// the one it holds must still draw each control in the colour group it came
// with: a disabled key drawn with the enabled face reads as available.
#include <ProgramLook.h>
#include <SharedPaletteStyle.h>
#include <SystemScheme.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmapCache>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <gtest/gtest.h>

namespace {

enum class Shown { Active, Inactive, Disabled };

const char *nameOf(Shown s)
{
    return s == Shown::Active ? "active" : s == Shown::Inactive ? "inactive" : "disabled";
}

// A control on a window of its own. Disabled: the control out of use, or for
// the menu and the tab bar one of its items. A menu is shown only as the
// active window.
struct Kind
{
    const char *name;
    QWidget *(*make)(bool enabled);
    bool alwaysActive = false;
};

QWidget *onWindow(QWidget *control, bool enabled)
{
    auto *window = new QWidget;
    control->setParent(window);
    control->setEnabled(enabled);
    control->setGeometry(4, 4, 152, 28);
    window->resize(160, 36);
    return window;
}

QAbstractButton *checked(QAbstractButton *button)
{
    button->setChecked(true);
    return button;
}

const Kind kKinds[] = {
    {"push button", [](bool on) { return onWindow(new QPushButton(QStringLiteral("Reset Log File")), on); }},
    {"default push button",
     [](bool on) {
         auto *b = new QPushButton(QStringLiteral("Open"));
         b->setDefault(true);
         return onWindow(b, on);
     }},
    {"pressed push button",
     [](bool on) {
         auto *b = new QPushButton(QStringLiteral("Mute"));
         b->setDown(true);
         return onWindow(b, on);
     }},
    {"check box", [](bool on) { return onWindow(checked(new QCheckBox(QStringLiteral("Apply to all"))), on); }},
    {"radio button", [](bool on) { return onWindow(checked(new QRadioButton(QStringLiteral("Bridge"))), on); }},
    {"menu item",
     [](bool on) -> QWidget * {
         auto *menu = new QMenu;
         menu->addAction(QStringLiteral("Load"));
         menu->addAction(QStringLiteral("Save"))->setEnabled(on);
         QAction *checked = menu->addAction(QStringLiteral("Mute"));
         checked->setCheckable(true);
         checked->setChecked(true);
         checked->setEnabled(on);
         menu->resize(menu->sizeHint());
         return menu;
     },
     true},
    {"combo box",
     [](bool on) {
         auto *b = new QComboBox;
         b->addItem(QStringLiteral("/dev/ttyS0"));
         return onWindow(b, on);
     }},
    {"editable combo box",
     [](bool on) {
         auto *b = new QComboBox;
         b->setEditable(true);
         b->addItem(QStringLiteral("12"));
         return onWindow(b, on);
     }},
    {"spin box",
     [](bool on) {
         auto *b = new QSpinBox;
         b->setValue(42);
         return onWindow(b, on);
     }},
    {"line edit", [](bool on) { return onWindow(new QLineEdit(QStringLiteral("15.12.2026")), on); }},
    {"tab",
     [](bool on) {
         auto *bar = new QTabBar;
         bar->addTab(QStringLiteral("Common"));
         bar->addTab(QStringLiteral("Channels"));
         bar->setTabEnabled(1, on);
         return onWindow(bar, true);
     }},
    {"tool button",
     [](bool on) {
         auto *b = new QToolButton;
         b->setText(QStringLiteral("Stop"));
         return onWindow(b, on);
     }},
};

// The number of pixels where two drawings differ, and the first of them.
std::string difference(const QImage &drawn, const QImage &fusion)
{
    if (drawn.size() != fusion.size())
        return "another size";
    const QImage a = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage b = fusion.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            if (count++ == 0)
                first = QStringLiteral("(%1,%2) %3 where Fusion draws %4")
                            .arg(x)
                            .arg(y)
                            .arg(a.pixelColor(x, y).name(), b.pixelColor(x, y).name());
        }
    }
    return count == 0 ? std::string() : QStringLiteral("%1 pixels, first %2").arg(count).arg(first).toStdString();
}

class ProgramLookStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
    }
    void TearDown() override
    {
        widgets::useClassicSystemScheme();
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
        QPixmapCache::clear();
    }

    // The window as the screen shows it in that state: the active window, or
    // shown behind another one.
    static QImage draw(const Kind &kind, Shown shown)
    {
        const std::unique_ptr<QWidget> window(kind.make(shown != Shown::Disabled));
        activate(window.get());
        QWidget other;
        if (shown == Shown::Inactive && !kind.alwaysActive) {
            other.resize(40, 40);
            activate(&other);
            EXPECT_FALSE(window->isActiveWindow()) << kind.name;
        }
        return window->grab().toImage();
    }
    static void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << window->metaObject()->className();
    }

private:
    QString m_style;
    QPalette m_palette;
};

TEST_F(ProgramLookStates, EveryControlIsDrawnAsFusionDrawsItWhicheverStateCameFirst)
{
    const Shown states[] = {Shown::Active, Shown::Inactive, Shown::Disabled};
    // The program's palette, and one whose inactive group differs too (the
    // program's draws inactive windows as active ones).
    QPalette ownInactive = widgets::programPalette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        ownInactive.setColor(QPalette::Inactive, r, ownInactive.color(QPalette::Active, r).darker(130));
    }
    const struct
    {
        const char *name;
        QPalette palette;
    } palettes[] = {{"the program's palette", widgets::programPalette()}, {"an inactive group of its own", ownInactive}};

    for (const auto &p : palettes) {
        SCOPED_TRACE(p.name);
        for (const Kind &kind : kKinds) {
            SCOPED_TRACE(kind.name);
            // Plain Fusion, each state drawn afresh.
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(p.palette);
            QImage fusion[3];
            for (Shown s : states) {
                QPixmapCache::clear();
                fusion[int(s)] = draw(kind, s);
            }
            QPixmapCache::clear();
            ASSERT_FALSE(difference(fusion[int(Shown::Disabled)], fusion[int(Shown::Active)]).empty())
                << "disabled looks enabled even in Fusion: the case shows nothing";
            if (&p != &palettes[0] && !kind.alwaysActive) {
                ASSERT_FALSE(difference(fusion[int(Shown::Inactive)], fusion[int(Shown::Active)]).empty())
                    << "inactive looks active even in Fusion: the case shows nothing";
            }

            // The program's look, each state drawn first once, then the others
            // with what the style kept of it.
            for (Shown firstState : states) {
                widgets::applyProgramLook();
                QApplication::setPalette(p.palette);
                QPixmapCache::clear();
                for (int n = 0; n < 3; ++n) {
                    const Shown s = states[(int(firstState) + n) % 3];
                    EXPECT_EQ(difference(draw(kind, s), fusion[int(s)]), std::string())
                        << nameOf(s) << ", with " << nameOf(firstState) << " drawn first";
                }
            }
        }
    }
}

} // namespace
