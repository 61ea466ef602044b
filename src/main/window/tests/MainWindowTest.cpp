// The main window: its load sequence, caption and change mark, resizing,
// status tick, settings, closing sequence, menus and toolbar, and the system
// file commands it carries.
#include "app/tests/FaceFixture.h"

#include "GroupAdministrator.h"
#include "app/ProgramVersion.h"
#include "PseudoTerminal.h"
#include "Screenshot.h"
#include "app/SettingsFile.h"
#include "TransPicBox.h"
#include "Twips.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"
#include "app/tests/TeranoxProbe.h"
#include "ProgramLocale.h"
#include "SerialControl.h"

#include <ProfileIni.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

namespace {

// The name and version are written out here, so a change of either must be made in this literal as
// well. The tests put " - (new)" behind it or "plant.grp - " before it to build the caption they
// expect.
const QString kApp = QStringLiteral("Corvanta rel. 0.1.0");

// A window that records how the closing sequence treats it.
class StandIn : public QWidget
{
    Q_OBJECT
public:
    // The log is borrowed, not owned: it must outlive the window, because both the close event and
    // ShutDown append to it.
    StandIn(const QString &name, QStringList *log) : m_log(log)
    {
        // The name is set before the window is registered, so whoever goes through OpenWindows
        // finds it already named.
        setObjectName(name);
        platform::OpenWindows::add(this);
    }
    // Taking itself off the list lets a test delete a survivor by hand without leaving a dead
    // pointer in OpenWindows.
    ~StandIn() override { platform::OpenWindows::remove(this); }
    // Being invokable, this can be called by name through the meta-object, by a caller that knows
    // only a QWidget. Its own log text tells a window that was asked to shut down from one that
    // was closed.
    Q_INVOKABLE void ShutDown() { m_log->append(objectName() + QStringLiteral(" ShutDown")); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_log->append(objectName() + QStringLiteral(" closed"));
        QWidget::closeEvent(event);
    }

private:
    QStringList *m_log;
};

// The base fixture supplies what the tests use undeclared: the clock they move by hand instead of
// waiting, the ui that takes queued answers and records what was shown, the list of exit codes in
// ended, and the working folder behind path, writeFile and readFile. An answer has to be queued
// before the action that asks for it.
class MainWindowTest : public FaceTest
{
protected:
    // Runs the whole load, so settings files and environment variables a test relies on must be in
    // place before this call. It can return null, which is why the tests assert the result before
    // using it.
    frmGroup *open()
    {
        frmGroup *w = StartUp::ShowMainWindow();
        if (w)
            w->resize(900, 620);
        return w;
    }

    // Works on a copy of the file's bytes, so the file must be read again after each change. A
    // missing key gives a null string and a blank value an empty one; the two compare equal, so an
    // expected QString() is met by either.
    static QString iniValue(const QByteArray &contents, const char *section, const char *key)
    {
        QByteArray value;
        if (!platform::ProfileIni::findValue(contents, section, key, &value))
            return QString();
        // Latin-1 turns every byte into exactly one character, so the decoding cannot fail or drop
        // anything, whatever the file holds.
        return QString::fromLatin1(value);
    }

    // The names come out in the fixed order of the loop. Comparing with a list of one name
    // therefore checks two things: that item is checked, and the other three are not.
    static QStringList checkedLogItems(frmGroup *w)
    {
        QStringList out;
        for (const char *name : {"mnuLogNone", "mnuLogErrors", "mnuLogAll", "mnuLogDebug"}) {
            if (w->menuItem(QLatin1String(name))->isChecked())
                out << QLatin1String(name);
        }
        return out;
    }

    // A plant of two groups and four amplifiers of every family.
    static void buildPlant(GroupAdministrator *g)
    {
        // NewAmp is given no group, so the order of the calls carries the membership. The test
        // that saves and reloads this plant expects ids 1 and 2 under "Main stage" and 3 and 4
        // under "Delay line".
        g->NewFolder(QStringLiteral("Main stage"));
        g->NewAmp(1, QStringLiteral("Front left"), false, false, false, true, 4, QStringLiteral("V Amplifier"));
        g->NewAmp(2, QStringLiteral("Front right"), false, false, false, true, 2, QStringLiteral("R3 Amplifier"));
        g->NewFolder(QStringLiteral("Delay line"));
        g->NewAmp(3, QStringLiteral("Delay 1"), false, false, false, true, 2, QStringLiteral("R3 DSP Amplifier"));
        g->NewAmp(4, QStringLiteral("Sub array"), false, false, false, true, 1, QStringLiteral("TAVO"));
    }

    // Finishes a closing that has already been accepted: the clock runs over the shut-down delay,
    // then the end state is checked. The assertion leaves only this helper when it fails; the
    // calling test carries on.
    void shutDown(frmGroup *w)
    {
        clock.advance(frmGroup::ShutDownMs);
        // Objects given to deleteLater go only when their event is delivered, and no event loop is
        // running here to do it. Without this line the pointers checked afterwards would still be
        // set. The main window is read on the next line, so it must not be among the deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(w->closingState(), frmGroup::Closing::Ended);
    }
};

TEST_F(MainWindowTest, AFirstStartLoadsInTheOrderOfTheLoadSequence)
{
    // Leftovers of an earlier run are planted on purpose: the checks below want both files gone
    // after the load, while the stores still carry their names.
    writeFile(QStringLiteral("Scheduled.schd"), "[Amp1]\r\nDays=1\r\n");
    writeFile(QStringLiteral("layout.lyt"), "[frmGroup-0-0]\r\nLeft=2400\r\nTop=1800\r\n");
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(w->windowTitle(), kApp + QStringLiteral(" - (new)"));
    EXPECT_EQ(w->AppName(), kApp);
    EXPECT_FALSE(w->ocxTeranox1->EnableAutoSearch());
    EXPECT_FALSE(w->ocxTeranox1->UseSocket());
    EXPECT_EQ(w->ocxTeranox1->LogLevel(), 1);
    EXPECT_EQ(w->ocxTeranox1->Z_AVERAGE_TIME(), 120);
    // Both working stores start empty and point at the working files.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Scheduled.schd"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("layout.lyt"))));
    EXPECT_EQ(w->m_objIni.FileName(), path(QStringLiteral("Scheduled.schd")));
    EXPECT_EQ(LayoutIni.FileName(), path(QStringLiteral("layout.lyt")));
    EXPECT_EQ(DampingTable[7][2].dblSize, 9);
    EXPECT_TRUE(DampingTable[99][1].blnMetric);
    EXPECT_EQ(checkedLogItems(w), QStringList{"mnuLogErrors"});
    // Every monitoring key exists after the first start, with its default.
    const QByteArray settings = readFile(QStringLiteral("settings.ini"));
    EXPECT_EQ(iniValue(settings, "Load", "LimitPercentage"), QStringLiteral("20"));
    EXPECT_EQ(iniValue(settings, "Fault", "MinuteAttivation"), QStringLiteral("2"));
    EXPECT_EQ(iniValue(settings, "Socket", "UseSocket"), QStringLiteral("0"));
    EXPECT_EQ(iniValue(settings, "Log", "Level"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(settings, "ParallelPort", "Amp99"), QStringLiteral("1"));
    // The commands enabled at the end of the load.
    for (const char *name : {"mnuGroupSave", "mnuGroupSaveAs", "mnuItem", "mnuAmplifier", "mnuSavePresets",
                             "mnuLoadPresets"})
        EXPECT_TRUE(w->ruleEnabled(w->menuItem(QLatin1String(name)))) << name;
    // The rule is not demanded of buttons 1 and 2; their real enabled state is checked just below
    // instead. The index counts the separators too, so the loop passes over them as well.
    for (int index = 1; index <= frmGroup::ToolbarButtons; ++index)
        EXPECT_TRUE(w->ruleEnabled(w->toolbarButton(index)) || index < 3) << index;
    EXPECT_TRUE(w->toolbarButton(1)->isEnabled());
    EXPECT_TRUE(w->toolbarButton(2)->isEnabled());
    EXPECT_TRUE(w->toolbarButton(3)->isEnabled());
    EXPECT_EQ(w->ocxTeranox1->objectName(), QStringLiteral("ocxTeranox1"));
    EXPECT_EQ(w->GroupAdministrator1->objectName(), QStringLiteral("GroupAdministrator1"));
    EXPECT_TRUE(platform::OpenWindows::contains(w));
}

TEST_F(MainWindowTest, TheSerialPortOfTheSettingsIsOpenedOrReported)
{
    testenv::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    // The variable maps COM3 to the pseudo terminal and must be set before the window opens, since
    // the load itself opens the port. It belongs to the whole process, so it is removed again at
    // the end.
    qputenv("CORVANTA_COM3", pty.slavePath().toLocal8Bit());
    struct Case
    {
        const char *what;
        QByteArray settings;
        QString message;   // empty: none
        qint16 comUsed;
    };
    // The control keeps the number it was asked for even when the port fails: 7 gives both the
    // message and a ComUsed of 7. The text "COM2" counts as 0, yet the message quotes it as it was
    // stored.
    const Case cases[] = {
        {"no key", "[SERIAL PORT]\r\n", QString(), 0},
        {"empty value", "[SERIAL PORT]\r\nPORT NUMBER=\r\n", QString(), 0},
        {"a port that opens", "[SERIAL PORT]\r\nPORT NUMBER=3\r\n", QString(), 3},
        {"a port that does not open", "[SERIAL PORT]\r\nPORT NUMBER=7\r\n", "Error!|Can not open Serial port 7", 7},
        {"a value that is no number", "[SERIAL PORT]\r\nPORT NUMBER=COM2\r\n", "Error!|Can not open Serial port COM2", 0},
        {"a file in another case", "", QString(), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A start writes settings.ini itself, so the file of the previous case has to go first.
        // Otherwise the last case would find it and never look for SETTINGS.INI.
        QFile::remove(path(QStringLiteral("settings.ini")));
        // Empty contents mark the case in which only the upper-case file exists. It asks for port
        // 3, so a ComUsed of 3 proves that this file was read.
        if (c.settings.isEmpty())
            writeFile(QStringLiteral("SETTINGS.INI"), "[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
        else
            writeFile(QStringLiteral("settings.ini"), c.settings);
        ui.clear();
        frmGroup *w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.shown().at(0).icon, platform::MsgIcon::Critical);
        }
        EXPECT_EQ(w->ocxTeranox1->ComUsed(), c.comUsed);
        // Each case needs a start of its own. The hook is set again after the reset, so the end of
        // the next window is still recorded in ended.
        StartUp::reset();
        StartUp::setEndProgramHook([this](int code) { ended.append(code); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(path(QStringLiteral("SETTINGS.INI")));
    }
    qunsetenv("CORVANTA_COM3");
}

TEST_F(MainWindowTest, APortHeldThroughAnotherNameIsReportedByItsNumber)
{
    // The adapter is held through its by-id link; the settings name it by
    // its node.
    testenv::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    QTemporaryDir dir;
    const QString byId = dir.filePath(QStringLiteral("usb-Adapter-if00-port0"));
    // One device now has two paths that differ as text. Comparing the names alone would not show
    // that ports 3 and 5 are the same line.
    ASSERT_TRUE(QFile::link(pty.slavePath(), byId));
    qputenv("CORVANTA_COM5", byId.toLocal8Bit());
    qputenv("CORVANTA_COM3", pty.slavePath().toLocal8Bit());
    platform::SerialControl holder;
    // The line must be taken before the window opens, because the load is what tries to open port
    // 3. The && keeps the port from being opened if its number was refused.
    ASSERT_TRUE(holder.setCommPort(5) && holder.setPortOpen(true)) << holder.lastErrorString().toStdString();

    writeFile(QStringLiteral("settings.ini"), "[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(messages(), QStringList{"Error!|Can not open Serial port 3"});
    qint16 port = 0;
    // Starts as true, so the check below fails if ComStatus leaves the value untouched.
    bool isOpen = true;
    w->ocxTeranox1->ComStatus(port, isOpen);
    EXPECT_FALSE(isOpen);
    // The four bytes of "ours" must still arrive at the other end: the failed attempt on port 3
    // may neither close nor take over the line of its holder.
    EXPECT_TRUE(holder.Output("ours"));
    EXPECT_TRUE(pty.waitForBytes(4)) << "the line stays with its holder";
    qunsetenv("CORVANTA_COM3");
    qunsetenv("CORVANTA_COM5");
}

TEST_F(MainWindowTest, StoredSettingsAreAppliedAndWrittenBack)
{
    // Fixes the decimal sign, so that 8.5 is expected back with a point whatever the locale of the
    // machine.
    testenv::ProgramLocale locale("C");
    writeFile(QStringLiteral("settings.ini"),
              "[SERIAL PORT]\r\nPORT NUMBER=\r\n[Socket]\r\nUseSocket=1\r\n[Log]\r\nLevel=3\r\n"
              "[Load]\r\nLearningTime=5\r\nCh1Average4=8.5\r\n");
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ocxTeranox1->UseSocket());
    EXPECT_EQ(w->ocxTeranox1->LogLevel(), 3);
    // The stored learning time reaches the control multiplied by 60: 5 × 60 = 300, in place of the
    // 120 of a start without settings.
    EXPECT_EQ(w->ocxTeranox1->Z_AVERAGE_TIME(), 300);
    EXPECT_EQ(checkedLogItems(w), QStringList{"mnuLogDebug"});
    EXPECT_FLOAT_EQ(Monitoring.Ch1Average[4], 8.5f);
    const QByteArray settings = readFile(QStringLiteral("settings.ini"));
    EXPECT_EQ(iniValue(settings, "Socket", "UseSocket"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(settings, "Log", "Level"), QStringLiteral("3"));
    EXPECT_EQ(iniValue(settings, "Load", "Ch1Average4"), QStringLiteral("8.5"));

    // The log items: one check mark, the level to the control and the file.
    struct Step
    {
        const char *item;
        qint16 level;
    };
    // Starting from level 3, the steps run 0, 2, 1, 3. Each differs from the one before, so none
    // can pass because an old value was left standing.
    for (const Step &s : {Step{"mnuLogNone", 0}, Step{"mnuLogAll", 2}, Step{"mnuLogErrors", 1}, Step{"mnuLogDebug", 3}}) {
        SCOPED_TRACE(s.item);
        w->menuItem(QLatin1String(s.item))->trigger();
        EXPECT_EQ(checkedLogItems(w), QStringList{QLatin1String(s.item)});
        EXPECT_EQ(w->ocxTeranox1->LogLevel(), s.level);
        // Read anew in each step, since the level has to be in the file as soon as the item is
        // triggered, not only when the program closes.
        EXPECT_EQ(iniValue(readFile(QStringLiteral("settings.ini")), "Log", "Level"), QString::number(s.level));
    }
}

// Each start reads the decimals the previous one wrote under another locale
// (the first those of a file written under C and it_IT), writes them back at
// once and the measured loads when it closes: every start finds the same
// numbers, and the file never holds what a single-byte file cannot carry.
TEST_F(MainWindowTest, SettingsDecimalsReadBackTheSameUnderEveryLocale)
{
    // Two values carry a point and one a comma, so the first start must accept both signs,
    // whichever of them its own locale uses.
    writeFile(QStringLiteral("settings.ini"),
              "[Load]\r\nLimitPercentage=12.5\r\nCh1Average4=8,2\r\nCh2Average4=16.5\r\n");
    std::vector<const char *> chain = testenv::numberLocales();
    // Ending on C adds a last pass that reads under C what the final locale of the list wrote, so
    // the output of each listed locale is read back at least once.
    chain.push_back("C");
    const char *previous = "C";
    for (const char *lang : chain) {
        SCOPED_TRACE(testing::Message() << "written under " << testenv::localeLabel(previous).constData()
                                        << ", read under " << testenv::localeLabel(lang).constData());
        testenv::ProgramLocale locale(lang);
        // The settings are global and would survive from the previous pass. Emptied here, they can
        // hold 12.5, 8.2 and 16.5 only if the load read them from the file.
        Monitoring = MonitoringSettings();
        frmGroup *w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(Monitoring.LimitPercentage, 12.5f);
        EXPECT_FLOAT_EQ(Monitoring.Ch1Average[4], 8.2f);
        EXPECT_FLOAT_EQ(Monitoring.Ch2Average[4], 16.5f);
        const QByteArray started = readFile(QStringLiteral("settings.ini"));
        // Either decimal sign will do, but nothing else: a grouping mark, other digits or a longer
        // fraction fails the match.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^12[.,]5$")).match(iniValue(started, "Load", "LimitPercentage")).hasMatch())
            << iniValue(started, "Load", "LimitPercentage").toStdString();

        w->ocxTeranox1->AddDevice(4);
        ocxTeranoxProbe probe(*w->ocxTeranox1);
        // The loads measured are the same numbers the file already holds, because the closing
        // writes them over Ch1Average4 and Ch2Average4 and the next pass expects 8.2 and 16.5
        // again.
        probe.record(4).dblZOut[0] = 8.2;
        probe.record(4).dblZOut[1] = 16.5;
        ui.answer(platform::MsgResult::Yes);
        w->close();
        shutDown(w);
        const QByteArray closed = readFile(QStringLiteral("settings.ini"));
        // The short form is part of the check. The float nearest to 8.2, printed with the
        // precision of a double, would read 8.1999998 and so on, and would not match.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^8[.,]2$")).match(iniValue(closed, "Load", "Ch1Average4")).hasMatch())
            << iniValue(closed, "Load", "Ch1Average4").toStdString();
        // A character that Latin-1 lacks is replaced by '?' when converted, and bytes from 0x80 up
        // are negative where char is signed. Either would show that a locale's own digits or signs
        // had reached the file.
        for (const QByteArray &line : closed.split('\n'))
            EXPECT_FALSE(line.contains('?') || std::any_of(line.begin(), line.end(), [](char c) { return c < 0; }))
                << "a character the file cannot carry: " << line.constData();
        EXPECT_EQ(messages().size(), 1) << messages().join('\n').toStdString(); // the exit question

        StartUp::reset();
        StartUp::setEndProgramHook([this](int code) { ended.append(code); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui.clear();
        previous = lang;
    }
}

TEST_F(MainWindowTest, ALogLevelOutsideTheItemsChecksNoneAndStillReachesTheControl)
{
    writeFile(QStringLiteral("settings.ini"), "[Log]\r\nLevel=7\r\n");
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    // The four items stand for levels 0 to 3, so 7 fits none of them. It is neither clamped nor
    // replaced by the default on its way to the control.
    EXPECT_TRUE(checkedLogItems(w).isEmpty());
    EXPECT_EQ(w->ocxTeranox1->LogLevel(), 7);
}

TEST_F(MainWindowTest, ASettingsWriteThatFailsIsReported)
{
    // A folder where the file should be: nothing can be written there.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("settings.ini")));
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    // One message for the whole load, although the load writes many keys.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("Error!|The settings could not be saved")));
    ui.clear();
    w->menuItem(QStringLiteral("mnuLogAll"))->trigger();
    // A later write that fails is reported again, once. The chosen level still reaches the
    // control, so it holds for this run even though it was not stored.
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(w->ocxTeranox1->LogLevel(), 2);
}

TEST_F(MainWindowTest, TheChangeMarkIsOneStarThatASaveTakesAway)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    // Marked twice in a row, because the second call must not add a second star to the caption.
    w->SetAsToSave();
    w->SetAsToSave();
    EXPECT_EQ(w->windowTitle(), kApp + QStringLiteral(" - (new)*"));
    EXPECT_TRUE(w->m_blnDaSalvare);
    w->SetAsSaved();
    EXPECT_EQ(w->windowTitle(), kApp + QStringLiteral(" - (new)"));
    EXPECT_FALSE(w->m_blnDaSalvare);
    // A caption set meanwhile without the mark loses nothing.
    w->SetAsToSave();
    w->setWindowTitle(QStringLiteral("plant.grp - ") + kApp);
    w->SetAsSaved();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("plant.grp - ") + kApp);
    EXPECT_FALSE(w->m_blnDaSalvare);
    // A change of the plant's structure in the group control marks it.
    emit w->GroupAdministrator1->StructureChanged();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("plant.grp - ") + kApp + QLatin1Char('*'));
    // The right button opens the pop-up menu, the others nothing.
    emit w->GroupAdministrator1->MouseDown(1);
    EXPECT_FALSE(w->mnuPopup()->isVisible());
    emit w->GroupAdministrator1->MouseDown(2);
    EXPECT_TRUE(w->mnuPopup()->isVisible());
    w->mnuPopup()->hide();
}

TEST_F(MainWindowTest, TheGroupControlFillsTheWindowExceptWhenMinimised)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    QWidget *client = w->centralWidget();
    // Differs from the 900 by 620 that open() sets, so the window really changes size and the
    // control has to follow.
    w->resize(1000, 700);
    platform::processPendingEvents();
    EXPECT_EQ(w->GroupAdministrator1->geometry(), QRect(0, 0, client->width(), client->height()));
    EXPECT_LT(client->height(), w->height());   // the menu bar and toolbar stay above it
    const QRect before = w->GroupAdministrator1->geometry();
    w->showMinimized();
    platform::processPendingEvents();
    // Minimising must leave the control at its last geometry. The different size set after
    // showNormal then proves that it follows the window again.
    EXPECT_EQ(w->GroupAdministrator1->geometry(), before);
    w->showNormal();
    w->resize(820, 560);
    platform::processPendingEvents();
    EXPECT_EQ(w->GroupAdministrator1->size(), client->size());
}

TEST_F(MainWindowTest, TheStatusTickShowsTheTransmissionState)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    auto *picture = w->GroupAdministrator1->findChild<TransPicBox *>(QStringLiteral("picTxStatus"));
    const auto *none = w->GroupAdministrator1->findChild<QLabel *>(QStringLiteral("picTxNo"));
    const auto *failed = w->GroupAdministrator1->findChild<QLabel *>(QStringLiteral("picTxFailed"));
    const auto *answered = w->GroupAdministrator1->findChild<QLabel *>(QStringLiteral("picTxOk"));
    ASSERT_TRUE(picture && none && failed && answered);
    // The picture is emptied first, so the match after the tick can come only from the tick
    // itself.
    picture->setPicture(QImage());
    clock.advance(frmGroup::StatusTickMs);
    EXPECT_EQ(picture->Picture(), none->pixmap().toImage());
    // After a command the state is that of its outcome.
    w->ocxTeranox1->AddDevice(5, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    w->ocxTeranox1->SetOnOff(5, true);
    const qint16 state = w->ocxTeranox1->TrasmissionStatus();
    // Either outcome of the command is accepted, and the picture is checked against the one that
    // occurred: state 1 must show picTxOk, state 2 picTxFailed.
    ASSERT_TRUE(state == 1 || state == 2) << state;
    clock.advance(frmGroup::StatusTickMs);
    EXPECT_EQ(picture->Picture(), (state == 1 ? answered : failed)->pixmap().toImage());
}

TEST_F(MainWindowTest, TheShowGainChoiceIsKeptPerAmplifierAndChannel)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    w->SetDspChShowGain(5, 2, true);
    // A choice set for channel 2 also reads back for 3 but not for 1, and one set for 0 reads back
    // for 1.
    EXPECT_TRUE(w->GetDspChShowGain(5, 2));
    EXPECT_TRUE(w->GetDspChShowGain(5, 3));
    EXPECT_FALSE(w->GetDspChShowGain(5, 1));
    w->SetDspChShowGain(5, 0, true);
    EXPECT_TRUE(w->GetDspChShowGain(5, 1));
    // An amplifier number outside the range is ignored when set and reads as false, with no
    // message or failure.
    w->SetDspChShowGain(-101, 1, true);
    EXPECT_FALSE(w->GetDspChShowGain(-101, 1));
}

TEST_F(MainWindowTest, NoToTheExitQuestionChangesNothing)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    ui.answer(platform::MsgResult::No);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(messages(), QStringList{"Exit application?|Are you sure you want to exit application?"});
    EXPECT_EQ(ui.shown().at(0).icon, platform::MsgIcon::Question);
    EXPECT_EQ(w->closingState(), frmGroup::Closing::Running);
    EXPECT_FALSE(w->tmrShutDown->enabled());
    // Runs well past the shut-down delay, so a timer started in spite of the No would show up in
    // ended.
    clock.advance(5000);
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(MainWindowTest, ExitAsksOnceForAnUnchangedSystemAndEndsTwoSecondsLater)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    // Moves the window to a place of its own, so the stored position cannot be right by chance.
    // The checks below use the position the window reports, since a window system may not grant
    // exactly 160 and 120.
    w->move(160, 120);
    ui.answer(platform::MsgResult::Yes);
    w->menuItem(QStringLiteral("mnuExit"))->trigger();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(w->closingState(), frmGroup::Closing::ShuttingDown);
    EXPECT_TRUE(platform::Ui::busyCursor());
    // A further request while it shuts down is only cancelled.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(messages().size(), 1);
    // Pins the delay to the millisecond: one short of it nothing has ended, and the next one
    // brings exit code 0.
    clock.advance(frmGroup::ShutDownMs - 1);
    EXPECT_TRUE(ended.isEmpty());
    clock.advance(1);
    EXPECT_EQ(ended, QList<int>{0});
    EXPECT_FALSE(platform::Ui::busyCursor());
    EXPECT_FALSE(w->ruleEnabled(w->menuItem(QStringLiteral("mnuGroupSave"))));
    EXPECT_FALSE(w->ruleEnabled(w->toolbarButton(12)));
    EXPECT_TRUE(w->ruleEnabled(w->toolbarButton(1)));
    const QByteArray layout = readFile(QStringLiteral("layout.lyt"));
    // The layout file holds twips, not pixels. At 96 dpi a pixel is 15 twips, so a left edge of
    // 160 is stored as 2400.
    EXPECT_EQ(iniValue(layout, "frmGroup-0-0", "Left"), QString::number(qRound(twips::fromPixelsX(w->x()))));
    EXPECT_EQ(iniValue(layout, "frmGroup-0-0", "Top"), QString::number(qRound(twips::fromPixelsY(w->y()))));
}

TEST_F(MainWindowTest, ExitWithAChangedSystemOffersASaveAndNoStillCloses)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    w->SetAsToSave();
    // Answers are used up in the order they are queued: Yes to the exit question, then No to the
    // offer to save.
    ui.answer(platform::MsgResult::Yes);
    ui.answer(platform::MsgResult::No);
    w->close();
    EXPECT_EQ(messages(), (QStringList{"Exit application?|Are you sure you want to exit application?",
                                       "Save current system?|Do you want to save current system configuration?"}));
    // Declining the save drops the change mark, so the changes are given up and the closing goes
    // on.
    EXPECT_FALSE(w->m_blnDaSalvare);
    shutDown(w);
    EXPECT_EQ(ended, QList<int>{0});
}

TEST_F(MainWindowTest, ASaveThatDoesNotHappenKeepsTheProgramOpen)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    w->SetAsToSave();
    // Three answers are needed here: Yes to the exit, Yes to the save, and an empty file name that
    // cancels the dialog. Agreeing to save is not enough; without a file written, the exit is
    // called off and the mark stays.
    ui.answer(platform::MsgResult::Yes);
    ui.answer(platform::MsgResult::Yes);
    ui.answerFileName(QString()); // the save dialog is cancelled
    w->close();
    EXPECT_EQ(w->closingState(), frmGroup::Closing::Running);
    EXPECT_TRUE(w->m_blnDaSalvare);
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    clock.advance(5000);
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(MainWindowTest, ShutdownClosesAmplifierWindowsFirstAndSparesTheAssistant)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    QStringList log;
    // A window of another kind is created before the amplifier windows on purpose, so closing
    // simply in order of creation would give a different log.
    auto *other = new StandIn(QStringLiteral("frmPlantInfo"), &log);
    auto *amp1 = new StandIn(QStringLiteral("frmAmplifier"), &log);
    auto *assistant = new StandIn(QStringLiteral("frmAssistant_R"), &log);
    auto *amp2 = new StandIn(QStringLiteral("frmAmp_R"), &log);
    auto *notAmp = new StandIn(QStringLiteral("frmamp"), &log);
    // These pointers turn null only when the object is destroyed, so they tell a deleted window
    // from one that was merely closed and hidden.
    const QPointer<QWidget> gone[] = {other, amp1, amp2, notAmp};
    ui.answer(platform::MsgResult::Yes);
    w->close();
    shutDown(w);
    // Two passes show in the log: first frmAmplifier and frmAmp_R, then the rest in order of
    // creation. The lower-case "frmamp" comes in the second pass, so the match on the name heeds
    // case. The assistant gets ShutDown instead of a close event.
    EXPECT_EQ(log, (QStringList{"frmAmplifier closed", "frmAmp_R closed", "frmPlantInfo closed",
                                "frmAssistant_R ShutDown", "frmamp closed"}));
    for (const QPointer<QWidget> &p : gone)
        EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(platform::OpenWindows::contains(assistant));
    // The closing sequence leaves this window alive, so the test has to delete it, while the log
    // it points to still exists.
    delete assistant;
}

TEST_F(MainWindowTest, TheMeasuredLoadsAreSavedWhenTheProgramCloses)
{
    testenv::ProgramLocale locale("C");
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    w->ocxTeranox1->AddDevice(4);
    w->ocxTeranox1->AddDevice(9);
    ocxTeranoxProbe probe(*w->ocxTeranox1);
    probe.record(4).dblZOut[0] = 7.25;
    // Given as a float and widened, because the double 655.35 is a slightly different number.
    // Neither this value nor 655.34 may be written to the file, while 7.25 and 16.5 are.
    probe.record(4).dblZOut[1] = static_cast<double>(655.35f);
    probe.record(9).dblZOut[0] = static_cast<double>(655.34f);
    probe.record(9).dblZOut[1] = 16.5;
    ui.answer(platform::MsgResult::Yes);
    w->close();
    // Read before the shut-down delay has run: the loads must be in the file as soon as the
    // closing is accepted.
    const QByteArray settings = readFile(QStringLiteral("settings.ini"));
    EXPECT_EQ(iniValue(settings, "Load", "Ch1Average4"), QStringLiteral("7.25"));
    EXPECT_EQ(iniValue(settings, "Load", "Ch2Average4"), QString());
    EXPECT_EQ(iniValue(settings, "Load", "Ch1Average9"), QString());
    EXPECT_EQ(iniValue(settings, "Load", "Ch2Average9"), QStringLiteral("16.5"));
    shutDown(w);
}

TEST_F(MainWindowTest, CloseModalFormUnloadsTheSmallDialogs)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    QStringList log;
    const QPointer<QWidget> about = new StandIn(QStringLiteral("frmAbout"), &log);
    const QPointer<QWidget> info = new StandIn(QStringLiteral("frmPlantInfo"), &log);
    auto *amp = new StandIn(QStringLiteral("frmAmp_R"), &log);
    w->CloseModalForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, (QStringList{"frmAbout closed", "frmPlantInfo closed"}));
    EXPECT_TRUE(about.isNull() && info.isNull());
    // The amplifier window was left open, as its absence from the log shows, so it is deleted by
    // hand.
    delete amp;
}

TEST_F(MainWindowTest, MenusAndToolbarAreThoseOfTheDesign)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    QStringList titles;
    for (QAction *a : w->menuBar()->actions()) {
        if (a->isVisible())
            titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"System", "Items", "Tools", "Users", "?"}));
    for (const char *hidden : {"mnuSimulator", "mnuWindow", "mnuHelp", "mnuEqualizer", "mnuPresets",
                               "mnuLoadPresets", "mnuSavePresets"})
        EXPECT_FALSE(w->menuItem(QLatin1String(hidden))->isVisible()) << hidden;
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuUpdateFw"))->text(), QStringLiteral("&UpdateFirmware"));
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuSearch"))->text(), QStringLiteral("Find amplifiers"));
    QStringList tips;
    for (int index = 1; index <= frmGroup::ToolbarButtons; ++index) {
        QAction *b = w->toolbarButton(index);
        ASSERT_NE(b, nullptr) << index;
        // A tool tip may carry an addition after a spaced dash, and only the part before it is
        // compared. A tip without the dash is taken whole.
        tips << (b->isSeparator() ? QStringLiteral("|") : b->toolTip().section(QStringLiteral(" \u2014 "), 0, 0));
        if (!b->isSeparator()) {
            EXPECT_FALSE(b->icon().isNull()) << index;
        }
    }
    // The separators count in the numbering: they are buttons 4 and 9, which makes "New Amplifier"
    // button 5 and "Assistant" button 12.
    EXPECT_EQ(tips, (QStringList{"Load a System", "New system", "Save Plant", "|", "New Amplifier", "Create Group",
                                 "Edit", "Delete", "|", "Amplifiers Test", "Scheduler", "Assistant"}));
    // The pop-up menu is never on the menu bar.
    EXPECT_FALSE(w->menuBar()->actions().contains(w->mnuPopup()->menuAction()));
    EXPECT_EQ(w->mnuPopup()->actions().size(), 10);
}

TEST_F(MainWindowTest, EveryItemIsPartOfThisVersionAndTheToolbarRunsTheAmplifierTest)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    for (QAction *a : w->findChildren<QAction *>()) {
        // Qt adds actions of its own that have no object name, and separators stand for no
        // command, so neither has an entry to check.
        if (a->objectName().isEmpty() || a->isSeparator())
            continue;
        EXPECT_TRUE(frmGroup::availableInThisBuild(a->objectName())) << a->objectName().toStdString();
        EXPECT_FALSE(a->toolTip().contains(QStringLiteral("not part of this version"))) << a->objectName().toStdString();
    }
    // A plant without amplifiers: the report window opens without rows.
    w->Toolbar1_ButtonClick(QStringLiteral("TestAmps"));
    EXPECT_NE(window(QStringLiteral("frmReport")), nullptr);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_EQ(w->windowTitle(), kApp + QStringLiteral(" - (new)"));
}

TEST_F(MainWindowTest, ToolbarKeysMatchWithoutRegardToCaseAndSeparatorsDoNothing)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    w->Toolbar1_ButtonClick(QString());
    w->Toolbar1_ButtonClick(QStringLiteral("separator4"));
    EXPECT_TRUE(ui.shown().isEmpty());
    // An empty name cancels the file dialog, so the key in capitals is proved by the dialog having
    // opened, without loading anything.
    ui.answerFileName(QString());
    w->Toolbar1_ButtonClick(QStringLiteral("LOADSYSTEM"));
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).kind, platform::UiRecord::OpenFile);
    // The button runs the handler even with the menu item disabled.
    w->SetAsToSave();
    ui.answer(platform::MsgResult::No);   // no save of the changed system
    // Button 2 is "New system". Without amplifiers it asks only about the unsaved changes; the
    // question whether to close the system does not come.
    w->toolbarButton(2)->trigger();
    EXPECT_EQ(messages(), QStringList{"Save current system?|Do you want to save current system configuration?"});
    EXPECT_EQ(w->windowTitle(), kApp + QStringLiteral(" - (new)"));
}

TEST_F(MainWindowTest, RevisionHistoryAndHelpOpenOnlyFilesThatExist)
{
    QList<QUrl> opened;
    // The opener is shared by all windows and outlives the test. The replacement refers to the
    // local list, so the former one must be put back before that list goes.
    const auto before = frmGroup::documentOpener();
    frmGroup::documentOpener() = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    w->menuItem(QStringLiteral("mnuRevision"))->trigger();
    // Called directly, because the help menu item is hidden.
    w->mnuHelp_Click();
    EXPECT_TRUE(opened.isEmpty());
    // The files appear only after the window is open, so the second round succeeds only if their
    // existence is looked up at each click.
    writeFile(QStringLiteral("RevisionHistory.txt"), "0.1.0 first release\r\n");
    writeFile(QStringLiteral("corvanta.chm"), "help");
    w->menuItem(QStringLiteral("mnuRevision"))->trigger();
    w->mnuHelp_Click();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("RevisionHistory.txt"))),
                                   QUrl::fromLocalFile(path(QStringLiteral("corvanta.chm")))}));
    EXPECT_TRUE(ui.shown().isEmpty());
    frmGroup::documentOpener() = before;
}

TEST_F(MainWindowTest, ASystemIsSavedLoadedAndStartedAfresh)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    buildPlant(w->GroupAdministrator1);
    w->SetAsToSave();
    const QString file = path(QStringLiteral("plant.grp"));
    // "Save" of a system without a name asks for one.
    ui.answerFileName(file);
    w->menuItem(QStringLiteral("mnuGroupSave"))->trigger();
    EXPECT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("plant.grp - ") + kApp);
    EXPECT_FALSE(w->m_blnDaSalvare);
    EXPECT_TRUE(QFile::exists(file));

    // "New" asks first when the system holds amplifiers; No keeps it.
    ui.clear();
    ui.answer(platform::MsgResult::No);
    w->mnuNewGroup_Click();
    EXPECT_EQ(messages(), QStringList{"Close system?|Are you sure to close the system?"});
    EXPECT_FALSE(w->IsSystemEmpty());
    ui.clear();
    ui.answer(platform::MsgResult::Yes);
    w->mnuNewGroup_Click();
    EXPECT_TRUE(w->IsSystemEmpty());
    EXPECT_EQ(w->windowTitle(), kApp + QStringLiteral(" - (new)"));
    // The file name must go with the old system, or the next "Save" would write the new system
    // over plant.grp without asking.
    EXPECT_TRUE(w->GroupAdministrator1->FileName().isEmpty());

    ui.clear();
    ui.answerFileName(file);
    w->menuItem(QStringLiteral("mnuGroupLoad"))->trigger();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("plant.grp - ") + kApp);
    EXPECT_FALSE(w->IsSystemEmpty());
    EXPECT_FALSE(w->ocxTeranox1->OnLine());
    // The records are read from the control, not from the tree, so the load must have passed each
    // amplifier on together with its group.
    for (qint16 id : {1, 2, 3, 4}) {
        Amplifiers record;
        w->ocxTeranox1->ReadStatus(id, record);
        EXPECT_EQ(record.intIdDevice, id);
        EXPECT_EQ(record.strGroupName, id <= 2 ? QStringLiteral("Main stage") : QStringLiteral("Delay line"));
    }
    EXPECT_FALSE(platform::Ui::busyCursor());
}

TEST_F(MainWindowTest, FilesThatCannotBeUsedAreReportedAndChangeNothing)
{
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    buildPlant(w->GroupAdministrator1);
    w->SetAsToSave();
    writeFile(QStringLiteral("broken.grp"), "[PLANT INFORMATIONS]\r\nthis is no plant\r\n");
    ui.answer(platform::MsgResult::No);   // no save of the current system
    ui.answerFileName(path(QStringLiteral("broken.grp")));
    w->mnuGroupLoad_Click();
    // The first message is the offer to save the changed system, the second the error. The size is
    // asserted because the next check reads entry 1.
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages().at(1).startsWith(QStringLiteral("Error!|Can't open ") + path(QStringLiteral("broken.grp"))
                                            + QStringLiteral(" file!")));
    EXPECT_FALSE(w->IsSystemEmpty());
    EXPECT_FALSE(platform::Ui::busyCursor());

    // A save into a folder that does not exist.
    ui.clear();
    // Marked again, since the No given above may already have taken the mark away, and the failed
    // save below has to be seen to keep it.
    w->SetAsToSave();
    ui.answerFileName(path(QStringLiteral("no such folder/plant.grp")));
    w->mnuGroupSaveAs_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(
        QStringLiteral("Error!|An error occurred while accessing the specified file.\r\nError: ")));
    EXPECT_TRUE(w->m_blnDaSalvare);
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
}

TEST_F(MainWindowTest, TheDemoPlantOpensAndIsPictured)
{
    const QString demo = QStringLiteral(CORVANTA_SOURCE_DIR "/scripts/demo/Demo.grp");
    ASSERT_TRUE(QFile::exists(demo));
    frmGroup *w = open();
    ASSERT_NE(w, nullptr);
    ui.answerFileName(demo);
    w->mnuGroupLoad_Click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    IdArray ids;
    QVector<QString> groups;
    qint16 last = 0;
    w->GroupAdministrator1->GetGroupElementWithGroup(1, ids, groups, last);
    // Entry 0 is a filler and the ids start at index 1, so four amplifiers give a list of five.
    EXPECT_EQ(ids, (IdArray{0, 1, 2, 3, 4}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Demo.grp - ") + kApp);
    w->resize(1100, 700);
    platform::processPendingEvents();
    // Lets the timed updates run before the picture is taken.
    clock.advance(1500);
    testenv::saveScreenshot(w, QStringLiteral("main_window_demo"));
    // The toolbar's pictures at twice their size, to look at them closely.
    w->Toolbar1->setIconSize(QSize(48, 48));
    platform::processPendingEvents();
    testenv::saveScreenshot(w->Toolbar1, QStringLiteral("main_toolbar_large"));
    w->Toolbar1->setIconSize(QSize(24, 24));
    // popup() returns at once, where exec() would wait for a choice that never comes and the
    // picture could not be taken.
    w->menuItem(QStringLiteral("mnuGroup"))->menu()->popup(w->mapToGlobal(QPoint(0, 0)));
    testenv::saveScreenshot(w->menuItem(QStringLiteral("mnuGroup"))->menu(), QStringLiteral("main_menu_system"));
    w->menuItem(QStringLiteral("mnuGroup"))->menu()->hide();
}

} // namespace

#include "MainWindowTest.moc"
