// The system amplifier test over an emulated plant, the technical report
// window it fills and the composer that window prepares: rows and colours,
// test.ini, the e-mail files and fields, the buttons the e-mail settings
// allow, and the windows closing themselves.
#include "window/tests/PlantFixture.h"

#include "monitoring/EventLog.h"
#include "GroupItemView.h"
#include "CodePageNames.h"
#include "Screenshot.h"
#include "FileSizeLimit.h"
#include "notify/frmMessage.h"
#include "notify/frmReport.h"

#include <cerrno>
#include <AnsiText.h>
#include <ProfileIni.h>
#include <Timer.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

namespace {

const QColor kGreen(0, 150, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// One line of the report list as a value. The colour is part of the equality, so a right text in a
// wrong colour fails the comparison as well.
struct Row
{
    QString amplifier;
    QString result;
    QColor colour;
    bool operator==(const Row &o) const
    {
        return amplifier == o.amplifier && result == o.result && colour == o.colour;
    }
};

// Lets a failed comparison print readable rows, with the colour as hex: kGreen shows as #009600.
// It stands in the namespace of Row because that is where GoogleTest's printer finds it.
std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << r.amplifier.toStdString() << " | " << r.result.toStdString() << " | " << r.colour.name().toStdString();
}

// Sender and SMTP server together are what enables the e-mail button; the receiver is what ends up
// in the To field.
const QByteArray kMailSettings = "[E-MAIL]\r\nSENDER_ADDRESS=alarm@plant.test\r\nSMTP=127.0.0.1\r\n"
                                 "RECEIVER_ADDRESS1=a@x.test\r\n";

// The plant of the fixture (Stage: 1 and 2; root: 3) with amplifier 7,
// answering but not ready, and amplifier 9, held but no longer answering.
class AmplifierTestReportTest : public PlantTest
{
protected:
    void SetUp() override
    {
        PlantTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // lines below would go on with a fixture that is not fully built.
        if (HasFatalFailure())
            return;
        PlantInfo plant;
        plant.strPlantName = QStringLiteral("Harbour Hall");
        GroupAdministrator1()->SetPlantInformations(plant);
        // The order of adding shows in the results: the one added last comes first, so a run lists
        // 9, 7 and then 3.
        addAmplifier(7, QStringLiteral("Amp 7"), true);
        addAmplifier(9, QStringLiteral("Amp 9"), true);
        for (ampsim::Amplifier *a : amps) {
            a->live().enabled = true;
            a->live().prefix = "R0";
            a->state().power = true;
            a->state().hasDsp = true;
        }
        // This one cleared entry is all that sets 7 apart from amplifiers 1, 2 and 3. It is
        // cleared before the loop below takes the status text of 7.
        amps[7]->live().ready[0] = false;
        // What the poll would have heard: a status of every amplifier but 9.
        for (qint16 id : {1, 2, 3, 7})
            deliverStatus(*control, id, amps[id]->statusText());
        // Amplifier 9 got no status above and is now marked as not connected, but it stays in the
        // plant, so a run still lists it, as Disconnected.
        control->Connect(9, false);
        settle();
    }

    // Null when no such window is open or it has another type; tests rely on that to assert that a
    // window did or did not appear.
    static frmReport *report() { return qobject_cast<frmReport *>(window(QStringLiteral("frmReport"))); }
    static frmMessage *composer() { return qobject_cast<frmMessage *>(window(QStringLiteral("frmMessage"))); }

    // Reads the list as it stands now. Without a report window the result is empty, so a
    // comparison with expected rows fails instead of crashing.
    static QList<Row> rows()
    {
        QList<Row> out;
        if (!report())
            return out;
        QTreeWidget *list = report()->ListView1;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            // EXPECT and not ASSERT: the fatal form returns without a value and does not compile
            // in a function that returns one.
            EXPECT_EQ(item->foreground(0).color(), item->foreground(1).color()) << "row and result share the colour";
            out.append({item->text(0), item->text(1), item->foreground(1).color()});
        }
        return out;
    }

    // The section names of test.ini, in file order.
    QStringList sections() const
    {
        QStringList out;
        for (const QByteArray &line : readFile(QStringLiteral("test.ini")).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.startsWith('['))
                out << QString::fromLatin1(l.mid(1, l.size() - 2));
        }
        return out;
    }

    QString testIni(const char *section, const char *key) const
    {
        QByteArray value;
        // The marker text tells a missing key from a key with an empty value.
        if (!platform::ProfileIni::findValue(readFile(QStringLiteral("test.ini")), section, key, &value))
            return QStringLiteral("<missing>");
        return QString::fromLatin1(value);
    }

    // Selects the node and then emits the tree's signal by hand, as if the user had moved there
    // with the keys, so that the slots connected to it run before a group test is started.
    void showInList(const QString &key)
    {
        selectNode(key);
        emit GroupAdministrator1()->tv1->keyNavigated();
    }
};

} // namespace

TEST_F(AmplifierTestReportTest, TheWholePlantInTreeOrderColouredByStateAndRecordedInTestIni)
{
    for (const char *name : {"mnuAmplifierTest", "mnuPopupTest", "mnuPopupTestGroup"}) {
        QAction *item = main->menuItem(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isEnabled()) << name;
        EXPECT_FALSE(item->toolTip().contains(QStringLiteral("not part of this version"))) << name;
    }
    EXPECT_EQ(main->menuItem(QStringLiteral("mnuAmplifierTest"))->text(), QStringLiteral("Amps test"));
    EXPECT_EQ(main->menuItem(QStringLiteral("mnuPopupTest"))->text(), QStringLiteral("Global test"));
    EXPECT_EQ(main->menuItem(QStringLiteral("mnuPopupTestGroup"))->text(), QStringLiteral("Group test"));

    main->menuItem(QStringLiteral("mnuAmplifierTest"))->trigger();
    // The trigger returns only when the run is over, so the report can be read at once, without an
    // event loop in between.
    ASSERT_NE(report(), nullptr);
    EXPECT_TRUE(report()->isVisible());
    EXPECT_EQ(report()->windowTitle(), QStringLiteral("Test report"));
    // The plant's order: the latest amplifier of the root first, the group's last.
    EXPECT_EQ(rows(), (QList<Row>{{"Amplifier 9", "Disconnected", kBlue},
                                  {"Amplifier 7", "Not Ready", kRed},
                                  {"Amplifier 3", "Ok", kGreen},
                                  {"Amplifier 2", "Ok", kGreen},
                                  {"Amplifier 1", "Ok", kGreen}}));
    // The list begins with a 0 ahead of the ids, so the row at index i belongs to entry i + 1: row
    // 0 is amplifier 9 at entry 1.
    EXPECT_EQ(report()->DeviceId(), (QList<qint16>{0, 9, 7, 3, 2, 1}));
    EXPECT_EQ(sections(), (QStringList{"Test", "Id: 9", "Id: 7", "Id: 3", "Id: 2", "Id: 1"}));
    EXPECT_EQ(testIni("Test", "Date"), EventDateText(clock.now()));
    EXPECT_EQ(testIni("Id: 3", "Amplifier "), QStringLiteral("Ok"));
    EXPECT_EQ(testIni("Id: 7", "Amplifier "), QStringLiteral("Not Ready"));
    EXPECT_EQ(testIni("Id: 9", "Amplifier "), QStringLiteral("Disconnected"));
    EXPECT_FALSE(platform::Ui::busyCursor());
    testenv::saveScreenshot(report(), QStringLiteral("frmReport-plant-test"));

    // A group test next: the open report keeps the rows it had, test.ini
    // holds the second test only.
    showInList(QStringLiteral("G2"));
    main->menuItem(QStringLiteral("mnuPopupTestGroup"))->trigger();
    // Five rows of the first run plus two of the group; mid(5) below picks out the two new ones.
    EXPECT_EQ(rows().size(), 7);
    EXPECT_EQ(rows().mid(5), (QList<Row>{{"Amplifier 2", "Ok", kGreen}, {"Amplifier 1", "Ok", kGreen}}));
    // Unlike the rows, the ids are started afresh by a run: three entries stand against seven rows
    // here.
    EXPECT_EQ(report()->DeviceId(), (QList<qint16>{0, 2, 1}));
    EXPECT_EQ(sections(), (QStringList{"Test", "Id: 2", "Id: 1"}));
}

TEST_F(AmplifierTestReportTest, AGroupTestWithoutAmplifiersToTestSaysSoAndLeavesTheLastResult)
{
    // Known content put there beforehand, so that any write by the refused test would show in the
    // comparison at the end.
    writeFile(QStringLiteral("test.ini"), "[Test]\r\nDate=earlier\r\n");
    GroupAdministrator1()->NewFolder(QStringLiteral("Empty"));
    // The key of the new folder is taken from the selection, so this must directly follow
    // NewFolder.
    const QString emptyKey = GroupAdministrator1()->GetSelectedKey();
    showInList(emptyKey);
    main->mnuPopupTestGroup_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(),
              QStringLiteral("Group test|Select a group with amplifiers in the plant view first."));
    EXPECT_EQ(report(), nullptr);
    EXPECT_EQ(readFile(QStringLiteral("test.ini")), QByteArray("[Test]\r\nDate=earlier\r\n"));
}

TEST_F(AmplifierTestReportTest, PreparingTheEMailWritesTheReportsAndFillsTheComposer)
{
    writeFile(QStringLiteral("settings.ini"), kMailSettings);
    main->RunSystemTest(false);
    ASSERT_NE(report(), nullptr);
    EXPECT_TRUE(report()->Ready());
    EXPECT_TRUE(report()->cmdEMail->isEnabled());
    report()->cmdEMail->click();
    frmMessage *mail = composer();
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->isVisible());
    EXPECT_EQ(mail->windowTitle(), QStringLiteral("New Message"));
    EXPECT_EQ(mail->txtSubject->text(), QStringLiteral("Techical Report of plant: Harbour Hall"));
    EXPECT_EQ(mail->txtTo->text(), QStringLiteral("a@x.test"));
    EXPECT_TRUE(mail->txtNoteText->toPlainText().contains(QStringLiteral("Plant Informations: Harbour Hall")));
    const QString mailText = platform::fromAnsi(readFile(QStringLiteral("Mail.txt")));
    EXPECT_TRUE(mailText.contains(QStringLiteral("Id. Amplifier: 7\r\nState: Not Ready\r\n")));
    // The file ends its lines with CR LF while the text box gives plain line feeds, so the text is
    // converted before comparing. Trimming both sides leaves blank lines at the ends out of it.
    EXPECT_EQ(mailText.trimmed(), mail->txtNoteText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).trimmed());
    QStringList attached;
    for (int i = 0; i < mail->lstAttach->count(); ++i)
        attached << mail->lstAttach->item(i)->text();
    QStringList expected;
    // The attachments follow the order of the report rows, not the order of the ids. The
    // unconnected amplifier 9 has a file too, which says so.
    for (int id : {9, 7, 3, 2, 1})
        expected << path(QStringLiteral("Amp%1TechReport.txt").arg(id));
    EXPECT_EQ(attached, expected);
    EXPECT_TRUE(readFile(QStringLiteral("Amp9TechReport.txt")).contains("AMPLIFIER NOT CONNECTED"));
    EXPECT_TRUE(readFile(QStringLiteral("Amp3TechReport.txt")).startsWith("Plant Name: Harbour Hall\r\n"));
    EXPECT_TRUE(readFile(QStringLiteral("Amp3TechReport.txt")).endsWith("\r\n"));
    EXPECT_FALSE(platform::Ui::busyCursor());
    testenv::saveScreenshot(mail, QStringLiteral("frmMessage-prepared"));

    // The receivers as the settings list them.
    struct Case
    {
        const char *settings;
        const char *to;
    };
    const Case cases[] = {
        {"RECEIVER_ADDRESS2=b@y.test\r\n", "b@y.test"},
        {"RECEIVER_ADDRESS1=a@x.test\r\nRECEIVER_ADDRESS2=b@y.test\r\nRECEIVER_ADDRESS3=c@z.test\r\n",
         "a@x.test, b@y.test, c@z.test"},
        {"RECEIVER_ADDRESS1=a@x.test\r\nRECEIVER_ADDRESS3=c@z.test\r\n", "a@x.test, c@z.test"},
        {"", ""},
    };
    for (const Case &c : cases) {
        writeFile(QStringLiteral("settings.ini"), "[E-MAIL]\r\n" + QByteArray(c.settings));
        report()->PrepareEMail();
        EXPECT_EQ(composer()->txtTo->text(), QLatin1String(c.to)) << c.settings;
        EXPECT_EQ(composer()->lstAttach->count(), 5) << "the list is filled again, not added to";
    }
}

TEST_F(AmplifierTestReportTest, TheComposerRefusesWhatTheMailCannotCarry)
{
    // The mail goes out as single-byte text: what it cannot carry is refused
    // where it comes in, and a send with such a text does not start.
    writeFile(QStringLiteral("settings.ini"), kMailSettings);
    main->RunSystemTest(false);
    ASSERT_NE(report(), nullptr);
    report()->cmdEMail->click();
    frmMessage *mail = composer();
    ASSERT_NE(mail, nullptr);
    const QString subject = mail->txtSubject->text();
    const QString note = mail->txtNoteText->toPlainText();
    // Forgets earlier messages, so that the counts below cover only what the pastes cause.
    ui.clear();
    QApplication::clipboard()->setText(QStringLiteral("Σκηνή"));
    mail->txtSubject->paste();
    mail->txtNoteText->paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(mail->txtSubject->text(), subject);
    EXPECT_EQ(mail->txtNoteText->toPlainText(), note);
    // One warning for each of the two fields. It names only the first character that does not fit,
    // the Σ, although the whole word is foreign to the code page.
    EXPECT_EQ(messages(), QStringList(2, testenv::codePageWarning("\"Σ\" (U+03A3)")));

    ui.clear();
    // setText does not go through the paste check, so here the check made by the send itself has
    // to stop the text. The four characters "ops@" fit; the fifth is the Cyrillic one the warning
    // names.
    mail->txtTo->setText(QStringLiteral("ops@сцена.test"));
    mail->cmdSend->click();
    EXPECT_EQ(messages(), QStringList{testenv::codePageWarning("\"с\" (U+0441)")});
    EXPECT_EQ(window(QStringLiteral("frmGeneralText")), nullptr) << "no send began";
}

// On a full disk a report file is never half written: the old file stays,
// the e-mail is not prepared with an old body, and the operator hears once
// which file could not be written and why.
TEST_F(AmplifierTestReportTest, AReportThatCannotBeWrittenKeepsTheOldFileAndSaysSo)
{
    writeFile(QStringLiteral("settings.ini"), kMailSettings);
    main->RunSystemTest(false);
    ASSERT_NE(report(), nullptr);
    const QString fileError = QStringLiteral("Error!|An error occurred while accessing the specified file.\r\nError: ");
    // Hides the Row of the report list within this test: here a row is one way of writing a file,
    // with the file it writes and the action that does it.
    struct Row
    {
        const char *what;
        QString file;
        std::function<void()> act;
    };
    const Row rows[] = {
        {"Save As of the test result", QStringLiteral("copy.txt"),
         [&] {
             // The answer is laid ready before the click, since the dialog asks for it while the
             // click is being handled.
             ui.answerFileName(path(QStringLiteral("copy.txt")));
             report()->cmdSaveAs->click();
         }},
        {"the e-mail's body", QStringLiteral("Mail.txt"), [&] { report()->PrepareEMail(); }},
    };
    for (const Row &r : rows) {
        // Written before the limit is set, because this text is itself longer than 8 bytes: 19 for
        // copy.txt.
        const QByteArray old = "an older " + r.file.toLatin1() + "\r\n";
        writeFile(r.file, old);
        ui.clear();
        {
            // The limit lives only as long as this inner block, so it covers the action and not
            // the reading and checking that follow.
            testenv::FileSizeLimit full(8);
            ASSERT_TRUE(full.active());
            r.act();
        }
        EXPECT_EQ(readFile(r.file), old) << r.what;
        ASSERT_EQ(messages().size(), 1) << r.what << ": " << messages().join('\n').toStdString();
        // The reason expected is the system's text for EFBIG, the error a file size limit gives; a
        // disk that is really full would report another one.
        EXPECT_EQ(messages().at(0), fileError + QStringLiteral("Could not write %1: %2").arg(path(r.file), qt_error_string(EFBIG)))
            << r.what;
    }
}

TEST_F(AmplifierTestReportTest, TheEMailButtonFollowsTheSettingsAndAnEmptyTestDisablesBoth)
{
    struct Case
    {
        const char *settings;
        bool ready;
    };
    // Sender and SMTP server are both needed; one alone leaves the button off.
    const Case cases[] = {
        {"SENDER_ADDRESS=alarm@plant.test\r\nSMTP=127.0.0.1\r\n", true},
        {"SMTP=127.0.0.1\r\n", false},
        {"SENDER_ADDRESS=alarm@plant.test\r\n", false},
        {"", false},
    };
    main->RunSystemTest(false);
    ASSERT_NE(report(), nullptr);
    for (const Case &c : cases) {
        writeFile(QStringLiteral("settings.ini"), "[E-MAIL]\r\n" + QByteArray(c.settings));
        // Activating the window makes it judge the settings again, so an open report follows a
        // change without a new run. Save As does not depend on the settings and stays enabled.
        report()->Form_Activate();
        EXPECT_EQ(report()->Ready(), c.ready) << c.settings;
        EXPECT_EQ(report()->cmdEMail->isEnabled(), c.ready) << c.settings;
        EXPECT_TRUE(report()->cmdSaveAs->isEnabled());
    }
    // A new test into the open window judges the settings as they are now.
    writeFile(QStringLiteral("settings.ini"), "[E-MAIL]\r\n" + QByteArray(cases[0].settings));
    main->RunSystemTest(false);
    EXPECT_TRUE(report()->Ready());
    EXPECT_TRUE(report()->cmdEMail->isEnabled());

    // Save As copies test.ini; a cancelled dialog writes nothing.
    ui.answerFileName(QString());
    report()->cmdSaveAs->click();
    ui.answerFileName(path(QStringLiteral("copy.txt")));
    report()->cmdSaveAs->click();
    EXPECT_EQ(readFile(QStringLiteral("copy.txt")), readFile(QStringLiteral("test.ini")));
    report()->close();
    // Closing only posts the deletion of the window. It is carried out here, so that the old
    // report is gone before another one is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A report without rows.
    writeFile(QStringLiteral("settings.ini"), kMailSettings);
    // Built directly, without a run, so it has no rows. The settings are complete and Ready() is
    // true, yet both buttons stay off: the e-mail button needs rows as well as settings.
    auto *empty = new frmReport(main);
    empty->show();
    EXPECT_TRUE(empty->Ready());
    EXPECT_FALSE(empty->cmdEMail->isEnabled());
    EXPECT_FALSE(empty->cmdSaveAs->isEnabled());
    testenv::saveScreenshot(empty, QStringLiteral("frmReport-empty"));
    empty->close();
}

TEST_F(AmplifierTestReportTest, ReportAndComposerCloseThemselvesTwoMinutesAfterLoading)
{
    const std::function<QWidget *()> makers[] = {
        [this] { return new frmReport(main); },
        [this] { return new frmMessage(main); },
    };
    for (const auto &make : makers) {
        // QPointer turns null when the widget is deleted, which is how the test sees that the
        // window went; a plain pointer would dangle.
        const QPointer<QWidget> w = make();
        w->show();
        // Copied now, since the name is still needed for the last message, when the widget no
        // longer exists.
        const QString name = w->objectName();
        // The two steps enclose the limit: 115 s is before 120 s, and another 10 s makes 125 s,
        // past it.
        clock.advance(115000);
        EXPECT_TRUE(w && w->isVisible()) << name.toStdString() << " still open at 115 s";
        clock.advance(10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!w) << name.toStdString() << " closed itself after 120 s";
    }
}

TEST_F(AmplifierTestReportTest, AttachmentsComeFromTheFileDialogAndOpenOnTheDesktop)
{
    QList<QUrl> opened;
    const auto keep = frmMessage::attachmentOpener();
    // The opener is shared by all composers. The replacement refers to the local list, so the
    // previous one is put back before the test ends.
    frmMessage::attachmentOpener() = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    auto *mail = new frmMessage(main);
    mail->show();
    mail->lstAttach->addItem(path(QStringLiteral("Amp3TechReport.txt")));

    ui.answerFileName(QString());
    mail->cmdAttach->click();
    EXPECT_EQ(mail->lstAttach->count(), 1) << "a cancelled choice leaves the list";
    ui.answerFileName(path(QStringLiteral("notes.txt")));
    mail->cmdAttach->click();
    ASSERT_EQ(mail->lstAttach->count(), 2);
    EXPECT_EQ(mail->lstAttach->item(1)->text(), path(QStringLiteral("notes.txt")));
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_EQ(ui.shown().last().prompt, QStringLiteral("Attach"));

    mail->lstAttach->item(1)->setSelected(true);
    mail->lstAttach_Click();
    // Exactly one URL: the selected second entry is opened and the first is not.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("notes.txt")))}));
    frmMessage::attachmentOpener() = keep;
    mail->close();
}
