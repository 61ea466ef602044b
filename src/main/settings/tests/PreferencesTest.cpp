// The preferences: every page read from and written to settings.ini and the
// monitoring settings, the checks before saving, the amplifier-link and GSM
// port choices, the parallel-port panel, the test SMS and the signal level
// against a scripted modem.
#include "PreferencesFixture.h"
#include "CodePageNames.h"
#include "TypeText.h"

#include "GroupAdministrator.h"
#include "Screenshot.h"
#include "ctlGSM.h"
#include "app/frmGeneralText.h"
#include "ocxTeranox.h"
#include "LocaleNumber.h"
#include "ProgramLocale.h"
#include "app/SettingsFile.h"
#include "SafeFile.h"

#include <Timer.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

namespace {

// The GSM modem's sections as the preferences write them, with receivers.
const QByteArray kModemSections = "[Communication]\r\nPort=7\r\nBaudRate=9600\r\nParity=N\r\nDataBit=8\r\n"
                                  "StopBit=1\r\nFlowControl=0\r\n[General]\r\nAutoAnswerRings=0\r\nPIN=\r\n"
                                  "[Phone]\r\nReceiveGain=64\r\nTransmitGain=192\r\n[Numbers]\r\nSmsCenterNumber=\r\n"
                                  "[SMS]\r\nRECEIVER_NUMBER1=+391112223\r\nRECEIVER_NUMBER2=+394445556\r\n";

// Helpers for driving the dialog as an operator would, on top of the fixture's fresh folder and
// its two pseudo-terminals. The tests share one pattern: writeSettings() first, then open(),
// because the main window reads the file while it loads; after that they change widgets, call a
// click handler and compare settings.ini, Monitoring and the recorded messages.
class PreferencesTest : public PreferencesFixture
{
protected:
    // Finds a widget by its object name and type. Widgets that share one name are told apart by
    // their "Index" property: control<QLineEdit>(p, "txtEMailReceiver", 2) skips the boxes whose
    // Index is not 2. Index 0 means the first match, whatever its Index is.
    template <typename T = QWidget>
    static T *control(frmPreferences *p, const char *name, int index = 0)
    {
        for (T *w : p->findChildren<T *>(QLatin1String(name)))
            if (index == 0 || w->property("Index").toInt() == index)
                return w;
        // Most callers use the result without testing it, so a renamed widget shows up as a crash
        // of the test, not as a failed expectation. Keep the names here in step with the object
        // names in the dialog.
        return nullptr;
    }

    // Picks a port from a port list as the operator does.
    static void pick(QComboBox *list, const QString &port)
    {
        // Looks the port up by its exact item text, so "COM3" is found but the shown text "COM3: "
        // is not. The ASSERT leaves this helper alone; the calling test runs on after a miss.
        const int index = list->findText(port);
        ASSERT_GE(index, 0) << port.toStdString();
        list->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user. The dialog's reaction to a pick would not run without this line.
        emit list->activated(index);
    }

    // Sends real key events, so key filters and validators see each character. setText() goes
    // round them, and the tests use that difference on purpose.
    static void type(QWidget *field, const QString &text) { QTest::keyClicks(field, text); }

    // A fresh dialog: the open one is cancelled first.
    frmPreferences *reopen()
    {
        // Needs main from an earlier open(). A dialog left open by a refused OK is cancelled here,
        // while one closed by a successful OK is no longer found and the step is skipped.
        if (frmPreferences *p = preferences())
            p->cmdCancel_Click();
        // Deferred deletions normally wait for the event loop to get control again. Running them
        // now makes sure the old dialog is destroyed before the menu opens the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->mnuPreferences_Click();
        return preferences();
    }

    // Brings a page forward and saves its picture. mailTab picks the inner tab of the e-mail page,
    // so it shows in the picture only when tab is 0.
    void shoot(frmPreferences *p, int tab, const QString &name, int mailTab = 0)
    {
        p->sstPreferences->setCurrentIndex(tab);
        p->sstE_Mail->setCurrentIndex(mailTab);
        EXPECT_FALSE(testenv::saveScreenshot(p, name).isEmpty());
    }
};

TEST_F(PreferencesTest, OpensOnTheStoredSettingsAndTheirRules)
{
    // The expectations below are literal texts such as "12.5" and "4". The C locale fixes the
    // decimal point and the digits, whatever locale the machine uses.
    testenv::ProgramLocale locale("C");
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n"
                  "[E-MAIL]\r\nSENDER_ADDRESS=plant@example.org\r\nSMTP=smtp.example.org\r\n"
                  "RECEIVER_ADDRESS1=ops@example.org\r\nPERIODICALLY=1\r\nMONDAY=1\r\nFRIDAY=True\r\n"
                  "TIME=08:30:00\r\nSEND_ON_FAULT=0\r\nSEND_ON_MAINS_LOST=1\r\nTIME_PROTECTION=3\r\n"
                  "TIME_MAINS_LOST=0\r\n"
                  "[SMS]\r\nRECEIVER_NUMBER1=+391112223\r\nSEND_ON_FAULT=1\r\nSEND_ON_PROTECTION=1\r\n"
                  "TIME_TEMPERATURE=12\r\n"
                  "[Communication]\r\nPort=7\r\n[General]\r\nPIN=0000\r\n[Numbers]\r\nSmsCenterNumber=+390001\r\n"
                  "[Fault]\r\nUseAlert=0\r\nAlertOnTemp=1\r\nMinuteAttivation=3\r\n"
                  "[Load]\r\nLimitPercentage=12.5\r\nLearningTime=4\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(p->windowTitle(), "Preferences");
    EXPECT_EQ(p->sstPreferences->currentIndex(), 0);
    EXPECT_EQ(p->sstE_Mail->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < p->sstPreferences->count(); ++i)
        tabs << p->sstPreferences->tabText(i);
    // The order of the tabs matters to the other tests, which address pages by number: 1 is SMS, 3
    // is ALERT and 4 is IMPEDANCE.
    EXPECT_EQ(tabs, (QStringList{"E-MAIL", "SMS", "HUB CONN", "ALERT", "IMPEDANCE"}));

    // E-mail: flags only when exactly "1"; a fault kind shows its own key even
    // with fault e-mails off; minute fields show 1 for 0 and their design
    // value when missing.
    EXPECT_EQ(control<QLineEdit>(p, "txtEMailSender")->text(), "plant@example.org");
    EXPECT_EQ(control<QLineEdit>(p, "txtEMailReceiver", 1)->text(), "ops@example.org");
    EXPECT_EQ(control<QLineEdit>(p, "txtEMailReceiver", 2)->text(), "");
    EXPECT_TRUE(control<QCheckBox>(p, "chkEmailPeriodically")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(p, "chkMon")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(p, "chkFri")->isChecked());
    EXPECT_TRUE(control<QGroupBox>(p, "frmWeekly")->isEnabled());
    EXPECT_EQ(control<QTimeEdit>(p, "DTPicker1")->time(), QTime(8, 30));
    EXPECT_FALSE(control<QCheckBox>(p, "chkEmailOnFault")->isChecked());
    // Fault e-mails are off, so the whole group is locked. Its contents still load: mains lost is
    // ticked and the protection delay shows 3 while neither can be changed.
    EXPECT_FALSE(control<QGroupBox>(p, "frmFaultConditions")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(p, "txtEMAILTimeProt")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(p, "chkMainsLost")->isChecked());
    EXPECT_EQ(control<QLineEdit>(p, "txtEMAILTimeProt")->text(), "3");
    EXPECT_EQ(control<QLineEdit>(p, "txtEMAILTimeMains")->text(), "1");
    // The two fields reach 1 by different ways. TIME_MAINS_LOST is stored as 0 and is raised to 1;
    // TIME_TEMPERATURE is missing from [E-MAIL] and takes its design value, which is 1.
    EXPECT_EQ(control<QLineEdit>(p, "txtEMAILTimeTemp")->text(), "1");

    // SMS.
    EXPECT_EQ(control<QComboBox>(p, "cmbSMSSerial")->currentText(), "COM7");
    EXPECT_EQ(control<QLineEdit>(p, "txtSMSPin")->text(), "0000");
    EXPECT_EQ(control<QLineEdit>(p, "txtSMSServiceCenter")->text(), "+390001");
    EXPECT_EQ(control<QLineEdit>(p, "txtSMSReceiverNumber", 1)->text(), "+391112223");
    EXPECT_TRUE(control<QCheckBox>(p, "chkSMSOnFault")->isChecked());
    EXPECT_TRUE(control<QGroupBox>(p, "frmSMSFaultConditions")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(p, "chkSMSProtection")->isChecked());
    EXPECT_EQ(control<QLineEdit>(p, "txtSMSTimeTemp")->text(), "12");
    // TIME_MAINS_LOST is missing from [SMS], and the design value here is 5. The design values
    // therefore differ from field to field and cannot be replaced by one common default.
    EXPECT_EQ(control<QLineEdit>(p, "txtSMSTimeMains")->text(), "5");
    EXPECT_EQ(control<QGroupBox>(p, "frmSMSFaultConditions")->title(), "Send E-Mail conditions");

    // The ports of this machine: the two pseudo-terminals mapped to COM3 and
    // COM7; the link's port is shown, not chosen.
    auto *links = control<QComboBox>(p, "cmbSeriali");
    QStringList items;
    for (int i = 0; i < links->count(); ++i)
        items << links->itemText(i);
    EXPECT_EQ(items, (QStringList{"COM3", "COM7"}));
    EXPECT_EQ(links->currentText(), "COM3: ");
    // "COM3: " is text put into the box, not one of the two items, so no item is current. That
    // keeps the port in use apart from a port the operator picks.
    EXPECT_EQ(links->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(p, "cmbSMSSerial")->count(), 2);
    EXPECT_FALSE(control<QCheckBox>(p, "chkUseSocket")->isChecked());

    // Alarms off: every kind opens unchecked and locked, whatever is stored.
    EXPECT_FALSE(control<QCheckBox>(p, "chkEnableAlert")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(p, "chkAlertTemp")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(p, "chkAlertTemp")->isEnabled());
    EXPECT_FALSE(control<QWidget>(p, "fraAlertType")->isEnabled());
    EXPECT_FALSE(control<QWidget>(p, "cmdSetParallel")->isEnabled());
    EXPECT_TRUE(control<QWidget>(p, "fraParallelSettings")->isHidden());
    EXPECT_EQ(control<QLineEdit>(p, "txtAlertMinActivation")->text(), "3");
    EXPECT_EQ(control<QLineEdit>(p, "txtPercentage")->text(), "12.5");
    EXPECT_EQ(control<QLineEdit>(p, "txtLoadLearningTime")->text(), "4");

    // Centred on the main window.
    EXPECT_LE((p->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 40);
}

// Changes something on each of the five pages, presses OK once and follows the values to three
// places: settings.ini, the global Monitoring, and the main window's link control and plant tree.
TEST_F(PreferencesTest, OkSavesEveryPageAndTheMainWindowAppliesThem)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    // A default-constructed QLocale is a copy of the current default, kept so that it can be put
    // back after OK. The Italian default makes "100,4" below a valid number with a decimal comma.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    // The plant tree needs amplifiers 7 and 8 before OK, since the end of the test looks at how
    // their items took over the parallel-port choice.
    main->GroupAdministrator1->NewFolder(QStringLiteral("Stage"));
    main->GroupAdministrator1->NewAmp(7, QStringLiteral("Left"), false, false, false, true, 2, QStringLiteral("R3 Amplifier"));
    main->GroupAdministrator1->NewAmp(8, QStringLiteral("Right"), false, false, false, true, 2, QStringLiteral("R3 Amplifier"));

    p->txtEMailSender->setText(QStringLiteral("plant@example.org"));
    p->txtSMTPserver->setText(QStringLiteral("smtp.example.org"));
    // The second receiver is filled and the first left empty. The check for receivers has to
    // accept that, and the file has to keep the gap: RECEIVER_ADDRESS1 is stored empty and the
    // address stays under RECEIVER_ADDRESS2.
    p->txtEMailReceiver[2]->setText(QStringLiteral("ops@example.org"));
    p->chkEmailPeriodically->setChecked(true);
    control<QCheckBox>(p, "chkSun")->setChecked(true);
    control<QCheckBox>(p, "chkWed")->setChecked(true);
    p->DTPicker1->setTime(QTime(7, 15));
    p->emailFaults.onFault->setChecked(true);
    control<QCheckBox>(p, "chkProtection")->setChecked(true);
    control<QCheckBox>(p, "chkLoadFault")->setChecked(true);
    control<QLineEdit>(p, "txtEMAILTimeProt")->setText(QStringLiteral("2"));
    control<QLineEdit>(p, "txtSMSTimeLoadFault")->setText(QStringLiteral("9"));
    p->txtSMSReceiverNumber[1]->setText(QStringLiteral("+391112223"));
    p->txtSMSPin->setText(QStringLiteral("1234"));
    p->txtSMSServiceCenter->setText(QStringLiteral("+390001"));
    // Both steps are needed to leave the GSM port blank: the first drops the chosen item, the
    // second the text in the edit part. An empty port passes the checks here because fault SMS are
    // off.
    p->cmbSMSSerial->setCurrentIndex(-1);
    p->cmbSMSSerial->setEditText(QString());
    p->chkEnableAlert->setChecked(true);
    p->txtAlertMinActivation->setText(QStringLiteral("4"));
    p->chkAlertTemp->setChecked(true);
    p->chkAlertLink->setChecked(true);
    p->chkAlertEnableParallel->setChecked(true);
    p->chkUseSocket->setChecked(true);
    p->txtPercentage->setText(QStringLiteral("100,4"));
    p->txtLoadLearningTime->setText(QStringLiteral("3"));
    p->cmdSetParallel_Click();
    // Rows count from 0 and device ids from 1, so row 6 is device 7. The panel's own OK then hands
    // the choice to the dialog, and the dialog's OK below stores it as Amp7=0.
    p->lvwParallelPort->item(6)->setCheckState(Qt::Unchecked);
    p->cmdOkParallelPort_Click();

    // A QPointer turns null when its object is destroyed. After the deferred deletions have run,
    // it shows that a successful OK destroys the dialog and does not merely hide it.
    const QPointer<frmPreferences> guard(p);
    p->cmdOk_Click();
    QLocale::setDefault(locale);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    struct Key
    {
        const char *section;
        const char *key;
        const char *value;
    };
    // The table mixes changed values with untouched ones, because OK writes a page in full.
    // TIME_MAINS_LOST=5 and Amp8=1 were never set here and come from the design values; MONDAY=0
    // is a box left unticked. LimitPercentage keeps the comma of the Italian locale.
    const Key stored[] = {
        {"E-MAIL", "SENDER_ADDRESS", "plant@example.org"}, {"E-MAIL", "RECEIVER_ADDRESS1", ""},
        {"E-MAIL", "RECEIVER_ADDRESS2", "ops@example.org"}, {"E-MAIL", "PERIODICALLY", "1"},
        {"E-MAIL", "SUNDAY", "1"},                          {"E-MAIL", "MONDAY", "0"},
        {"E-MAIL", "WEDNESDAY", "1"},                       {"E-MAIL", "TIME", "07:15:00"},
        {"E-MAIL", "SEND_ON_FAULT", "1"},                   {"E-MAIL", "SEND_ON_PROTECTION", "1"},
        {"E-MAIL", "SEND_ON_HIGH_TEMPERATURE", "0"},        {"E-MAIL", "SEND_ON_LOAD_FAULT", "1"},
        {"E-MAIL", "TIME_PROTECTION", "2"},                 {"E-MAIL", "TIME_MAINS_LOST", "5"},
        {"Communication", "Port", ""},                      {"Communication", "BaudRate", "9600"},
        {"Communication", "Parity", "N"},                   {"Communication", "DataBit", "8"},
        {"Communication", "StopBit", "1"},                  {"Communication", "FlowControl", "1"},
        {"General", "PIN", "1234"},                         {"General", "AutoAnswerRings", "0"},
        {"Phone", "ReceiveGain", "64"},                     {"Phone", "TransmitGain", "192"},
        {"Numbers", "SmsCenterNumber", "+390001"},          {"SMS", "RECEIVER_NUMBER1", "+391112223"},
        {"SMS", "RECEIVER_NUMBER2", ""},                    {"SMS", "SEND_ON_FAULT", "0"},
        {"SMS", "TIME_LOAD_FAULT", "9"},                    {"SMS", "TIME_MAINS_LOST", "5"},
        {"Fault", "UseAlert", "1"},                         {"Fault", "MinuteAttivation", "4"},
        {"Fault", "AlertOnTemp", "1"},                      {"Fault", "AlertOnLoad", "0"},
        {"Fault", "AlertOnLinkLost", "1"},                  {"Fault", "UseParallel", "1"},
        {"Socket", "UseSocket", "1"},                       {"Load", "LimitPercentage", "100,4"},
        {"Load", "LearningTime", "3"},                      {"ParallelPort", "Amp7", "0"},
        {"ParallelPort", "Amp8", "1"},                      {"SERIAL PORT", "PORT NUMBER", "3"},
    };
    for (const Key &k : stored)
        EXPECT_EQ(ini(k.section, k.key), QLatin1String(k.value)) << k.section << " " << k.key;

    using K = MonitoringSettings;
    EXPECT_TRUE(Monitoring.UseAlert);
    // 100.4 is accepted and kept with its fraction although it lies above 100, while 101 is
    // refused in the test of the checks. The upper limit is thus not a plain comparison of the
    // typed value with 100.
    EXPECT_FLOAT_EQ(Monitoring.LimitPercentage, 100.4f);
    // The dialog has one box for load alarms, chkAlertLoad, but the settings hold four load kinds.
    // Leaving the box unticked must clear the four together.
    for (int kind : {K::LoadHigh1, K::LoadHigh2, K::LoadLow1, K::LoadLow2})
        EXPECT_FALSE(Monitoring.AlertOn[kind]);
    EXPECT_FALSE(Monitoring.ParallelPortAmp[7]);
    EXPECT_TRUE(Monitoring.ParallelPortAmp[8]);
    EXPECT_TRUE(main->ocxTeranox1->UseSocket());
    // The learning time is entered in minutes and handed to the link control in seconds: 3 * 60 =
    // 180.
    EXPECT_EQ(main->ocxTeranox1->Z_AVERAGE_TIME(), 180);
    // The plant tree knows which amplifiers drive the parallel-port output.
    for (const Albero &item : main->GroupAdministrator1->SystemStructure()) {
        // Amplifiers are referenced in the tree as "A" followed by their id, so A7 is the one
        // switched off in the panel and A8 the one left on.
        if (item.strReference == QLatin1String("A7")) {
            EXPECT_FALSE(item.blnEnableParallel);
        }
        if (item.strReference == QLatin1String("A8")) {
            EXPECT_TRUE(item.blnEnableParallel);
        }
    }
}

// The load percentage shows in the locale's form, OK takes it back as it is
// shown and stores it in a form every locale reads.
TEST_F(PreferencesTest, OkKeepsTheLoadPercentageInEveryLocale)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n[Load]\r\nLimitPercentage=12.5\r\n");
    // The main window is loaded once. In the loop each round works on the file that the round
    // before it saved, so a value written under one locale is also carried on under the next.
    ASSERT_NE(open(), nullptr);
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(testenv::localeLabel(lang).constData());
        testenv::ProgramLocale locale(lang);
        frmPreferences *p = reopen();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->txtPercentage->text(), platform::localeNumber(12.5));
        const QPointer<frmPreferences> guard(p);
        p->cmdOk_Click();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        // The message record grows over the whole test. Clearing it per round keeps the check for
        // no messages tied to the current locale.
        ui.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_FLOAT_EQ(Monitoring.LimitPercentage, 12.5f);
        const QString stored = ini("Load", "LimitPercentage");
        EXPECT_TRUE(stored == QLatin1String("12.5") || stored == QLatin1String("12,5")) << stored.toStdString();
        // Wipes the value in memory, so that the 12.5 below can come only from reading the file
        // again under the current locale.
        Monitoring.LimitPercentage = 0;
        Monitoring = ReadMonitoringSettings(SettingsFile(path(QStringLiteral("settings.ini"))));
        EXPECT_FLOAT_EQ(Monitoring.LimitPercentage, 12.5f);
    }
}

// A load percentage or a learned load beyond what a single holds (a file
// edited by hand) is no number: it reads as its default, the start saves the
// settings without complaint, and so does OK.
TEST_F(PreferencesTest, DecimalsBeyondASingleReadAsTheirDefaultsAndTheSettingsSave)
{
    // A single holds values up to about 3.4e38, so 1e39 and -1e39 are too large for it. 1e400 is
    // even beyond a double, whose limit is about 1.8e308, and so covers a conversion that fails
    // one step earlier.
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n[Load]\r\nLimitPercentage=1e39\r\nCh1Average1=-1e39\r\n"
                  "Ch2Average1=1e400\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(Monitoring.LimitPercentage, 20.0f);
    // The number at the end of the key is the index: Ch1Average1 is read into Ch1Average[1]. The
    // default for a learned load is -1, which stays distinct from a load of 0.
    EXPECT_EQ(Monitoring.Ch1Average[1], -1.0f);
    EXPECT_EQ(Monitoring.Ch2Average[1], -1.0f);
    EXPECT_EQ(ini("Load", "LimitPercentage"), "20") << "the start saved the settings";
    EXPECT_EQ(p->txtPercentage->text(), platform::localeNumber(20));
    // The file already holds 20 from the start. OK is pressed as well to show that the replaced
    // value passes the dialog's own check and is written back unchanged.
    p->cmdOk_Click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(preferences(), nullptr);
    EXPECT_EQ(ini("Load", "LimitPercentage"), "20");
}

TEST_F(PreferencesTest, WithNothingStoredOkWritesTheDesignValuesAndEmptyTexts)
{
    // A send time that is no time leaves the picker at midnight.
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n[E-MAIL]\r\nTIME=half past eight\r\n");
    // Apart from the link port and the unreadable time the file is empty, so what the dialog shows
    // and OK writes has to come from the design values.
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->DTPicker1->time(), QTime(0, 0, 0));
    EXPECT_EQ(p->cmbSMSSerial->currentText(), "");
    p->cmdOk_Click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(preferences(), nullptr);

    struct Key
    {
        const char *section;
        const char *key;
        const char *value;
    };
    // Nothing is required with both notify boxes and fault SMS off: the
    // addresses and the GSM port are written empty, not left out.
    const Key stored[] = {
        {"E-MAIL", "SENDER_ADDRESS", ""},     {"E-MAIL", "SMTP", ""},          {"E-MAIL", "RECEIVER_ADDRESS3", ""},
        {"E-MAIL", "TIME", "00:00:00"},       {"E-MAIL", "PERIODICALLY", "0"}, {"E-MAIL", "TIME_MAINS_LOST", "5"},
        {"E-MAIL", "TIME_CLOCK_FAULT", "1"},  {"Communication", "Port", ""},   {"SMS", "TIME_MAINS_LOST", "5"},
        {"SMS", "SEND_ON_LOAD_FAULT", "0"},   {"Fault", "UseAlert", "0"},      {"Fault", "MinuteAttivation", "2"},
        {"Load", "LimitPercentage", "20"},    {"Load", "LearningTime", "2"},   {"Log", "Level", "1"},
        {"ParallelPort", "Amp99", "1"},
    };
    for (const Key &k : stored)
        EXPECT_EQ(ini(k.section, k.key), QLatin1String(k.value)) << k.section << " " << k.key;
    // Periodic e-mail is off, so no sending time may lie ahead. The condition is written as "not
    // after the start of 2000", which accepts an unset time as well as an old date.
    EXPECT_FALSE(NextPeriodicEMailTime > QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

// Each case spoils one thing and expects one message. The pages are checked in tab order, and
// those that pass before the refusal are still saved; emailSaved and smsSaved say which of the
// first two were reached and passed.
TEST_F(PreferencesTest, OkChecksEachPageAndStopsAtTheFirstThatFails)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    ASSERT_NE(open(), nullptr);
    struct Case
    {
        const char *what;
        std::function<void(frmPreferences *)> set;
        const char *message;
        const char *focus;   // the field that gets the focus, if any
        bool emailSaved;
        bool smsSaved;
    };
    const Case cases[] = {
        {"periodic e-mail without sender",
         [](frmPreferences *p) {
             // The sender is the one entry left out; the server and a receiver are given, so the
             // refusal can be due to nothing else. The case after this one leaves out the
             // receivers in the same way.
             p->chkEmailPeriodically->setChecked(true);
             p->txtSMTPserver->setText("smtp.example.org");
             p->txtEMailReceiver[3]->setText("ops@example.org");
         },
         "To proceed 'Sender E-Mail address', 'SMTP Server' and at least one 'Receiver E-Mail address' must be provided.",
         nullptr, false, false},
        {"fault e-mail without receivers",
         [](frmPreferences *p) {
             p->emailFaults.onFault->setChecked(true);
             p->txtSMTPserver->setText("smtp.example.org");
             p->txtEMailSender->setText("plant@example.org");
         },
         "To proceed 'Sender E-Mail address', 'SMTP Server' and at least one 'Receiver E-Mail address' must be provided.",
         nullptr, false, false},
        {"fault SMS without receivers", [](frmPreferences *p) { p->smsFaults.onFault->setChecked(true); },
         "To proceed 'Receiver Number(1)' or 'Receiver Number(2)' must be filled.", nullptr, true, false},
        {"fault SMS without a port",
         [](frmPreferences *p) {
             p->smsFaults.onFault->setChecked(true);
             // The receiver check comes before the port check, so a number has to be there for the
             // port message to appear at all.
             p->txtSMSReceiverNumber[2]->setText("+394445556");
             p->cmbSMSSerial->setEditText(QString());
         },
         "Incorrect GSM Modem Serial Port selection.", nullptr, true, false},
        {"percentage not a number", [](frmPreferences *p) { p->txtPercentage->setText("abc"); },
         "Please, specify the load percentage correctly.", "txtPercentage", true, true},
        {"percentage 101", [](frmPreferences *p) { p->txtPercentage->setText("101"); },
         "Please, specify the load percentage correctly.", "txtPercentage", true, true},
        {"negative percentage", [](frmPreferences *p) { p->txtPercentage->setText("-1"); },
         "Please, specify the load percentage correctly.", "txtPercentage", true, true},
        {"percentage beyond 16 bits", [](frmPreferences *p) { p->txtPercentage->setText("40000"); },
         "Please, specify the load percentage correctly.", "txtPercentage", true, true},
        {"learning time not a number", [](frmPreferences *p) { p->txtLoadLearningTime->setText("x"); },
         "Please, specify the load learning time correctly.", "txtLoadLearningTime", true, true},
        {"learning time 0", [](frmPreferences *p) { p->txtLoadLearningTime->setText("0"); },
         "The minimum learning time is one minute!", "txtLoadLearningTime", true, true},
        {"learning time beyond 16 bits", [](frmPreferences *p) { p->txtLoadLearningTime->setText("40000"); },
         "Please, specify the load learning time correctly.", "txtLoadLearningTime", true, true},
    };
    for (const Case &c : cases) {
        // The start of the main window itself writes settings, among them UseAlert. Putting the
        // short file back removes those keys, and a key found after OK was then written by this
        // case's dialog.
        writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
        frmPreferences *p = reopen();
        ASSERT_NE(p, nullptr) << c.what;
        // The dialog is shown and made active so that the focus set by a refused OK lands as it
        // does for the operator.
        p->show();
        p->activateWindow();
        ui.clear();
        const MonitoringSettings before = Monitoring;
        c.set(p);
        p->cmdOk_Click();
        // Comparing the whole list also proves that checking stopped: a second message from a
        // later page would make the lists differ.
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Warning!|") + QLatin1String(c.message)}) << c.what;
        EXPECT_EQ(ui.shown().value(0).icon, platform::MsgIcon::Exclamation) << c.what;
        EXPECT_EQ(preferences(), p) << c.what << ": the dialog stays open";
        // The presence of one key stands for its page. SENDER_ADDRESS is written even when it is
        // empty, so "<missing>" means the e-mail page was not saved; BaudRate does the same for
        // the SMS page.
        EXPECT_EQ(ini("E-MAIL", "SENDER_ADDRESS") != "<missing>", c.emailSaved) << c.what;
        EXPECT_EQ(ini("Communication", "BaudRate") != "<missing>", c.smsSaved) << c.what;
        EXPECT_EQ(ini("Fault", "UseAlert"), "<missing>") << c.what << ": the alarm page is not saved";
        // A refused OK must leave the running program alone too, so the learning time in memory is
        // compared with the one from before the click.
        EXPECT_EQ(Monitoring.LearningTime, before.LearningTime) << c.what;
        if (c.focus) {
            EXPECT_EQ(p->sstPreferences->currentIndex(), 4) << c.what;
            EXPECT_EQ(p->focusWidget(), control<QWidget>(p, c.focus)) << c.what;
        }
    }
}

// settings.ini is single-byte text, and the mail server and the modem get
// these texts as such: what the code page cannot hold is refused as it is
// typed, and at OK when it got into a box otherwise; nothing is saved as '?'.
TEST_F(PreferencesTest, TextsTheSettingsFileCannotHoldAreRefusedAndNeverSaved)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    ui.clear();
    // The clipboard text mixes fitting and unfitting characters. The paste is refused as a whole
    // and the box stays empty, whereas typing drops single characters: "+39Ц" leaves "+39".
    QApplication::clipboard()->setText(QStringLiteral("smtp.σκηνή.example"));
    p->txtSMTPserver->paste();
    testenv::typeText(p->txtEMailReceiver[1], QStringLiteral("bühne@scène.example"));
    testenv::typeText(p->txtSMSServiceCenter, QStringLiteral("+39Ц"));
    QCoreApplication::processEvents();
    // One warning per refused entry, in the order of entry. The pasted text has several Greek
    // letters but the warning names the first, σ. The receiver address causes none, because ü and
    // è exist in the code page.
    EXPECT_EQ(messages(), (QStringList{testenv::codePageWarning("\"σ\" (U+03C3)"),
                                       testenv::codePageWarning("\"Ц\" (U+0426)")}));
    EXPECT_TRUE(p->txtSMTPserver->text().isEmpty());
    EXPECT_EQ(p->txtEMailReceiver[1]->text(), QStringLiteral("bühne@scène.example"));
    EXPECT_EQ(p->txtSMSServiceCenter->text(), QStringLiteral("+39"));

    // A receiver number in the locale's own digits got in without typing.
    ui.clear();
    // setText() passes by the check made while typing, so the digits stay in the box until OK
    // looks at them. The plus sign fits, which makes ٣ the first character to be reported.
    p->txtSMSReceiverNumber[2]->setText(QStringLiteral("+٣٩٠٦"));
    p->cmdOk_Click();
    EXPECT_EQ(messages(), QStringList{testenv::codePageWarning("\"٣\" (U+0663)")});
    EXPECT_EQ(preferences(), p) << "the dialog stays open";
    EXPECT_EQ(p->sstPreferences->currentIndex(), 1) << "its page comes forward";
    EXPECT_EQ(p->focusWidget(), p->txtSMSReceiverNumber[2]);
    EXPECT_EQ(ini("E-MAIL", "RECEIVER_ADDRESS1"), QStringLiteral("bühne@scène.example")) << "the page before is saved";
    EXPECT_EQ(ini("SMS", "RECEIVER_NUMBER2"), "<missing>");
    // A conversion to a single-byte code page commonly puts '?' for what it cannot hold. The
    // settings written here contain no '?' of their own, so one in the file would mean a text was
    // damaged.
    EXPECT_FALSE(settingsText().contains('?'));
}

TEST_F(PreferencesTest, TheEdgesOfTheAlarmAndImpedancePagesAreAccepted)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    ASSERT_NE(open(), nullptr);
    struct Case
    {
        const char *percentage;
        const char *learning;
        float storedPercentage;
        qint16 storedLearning;
    };
    // The limits themselves must pass: 0 and 100 percent, 1 minute, and 32767 minutes, the largest
    // signed 16-bit number. The middle case shows the fractions: the percentage keeps 100.4, while
    // a learning time of 2.5 is stored as the whole number 2.
    const Case cases[] = {{"100", "1", 100.0f, 1}, {"100.4", "2.5", 100.4f, 2}, {"0", "32767", 0.0f, 32767}};
    for (const Case &c : cases) {
        frmPreferences *p = reopen();
        ASSERT_NE(p, nullptr);
        ui.clear();
        p->txtPercentage->setText(QLatin1String(c.percentage));
        p->txtLoadLearningTime->setText(QLatin1String(c.learning));
        p->cmdOk_Click();
        EXPECT_TRUE(messages().isEmpty()) << c.percentage << " " << messages().join('\n').toStdString();
        EXPECT_FLOAT_EQ(Monitoring.LimitPercentage, c.storedPercentage) << c.percentage;
        EXPECT_EQ(Monitoring.LearningTime, c.storedLearning) << c.learning;
    }
}

TEST_F(PreferencesTest, MinuteFieldsTakeOnlyPositiveWholeMinutes)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    struct Case
    {
        const char *typed;
        const char *shown;
    };
    // Empty, 0, -3 and 70000, which is too large for 16 bits, turn into 1. "12" stays, and so does
    // "2.5": the field accepts a fraction as typed and does not round it on screen.
    const Case cases[] = {{"", "1"}, {"0", "1"}, {"70000", "1"}, {"-3", "1"}, {"12", "12"}, {"2.5", "2.5"}};
    QStringList fields;
    for (const char *name : {"txtEMAILTimeProt", "txtEMAILTimeTemp", "txtEMAILTimeVoltage", "txtEMAILTimeClock",
                             "txtEMAILTimeMains", "txtEmailTimeLoadFault", "txtSMSTimeProt", "txtSMSTimeTemp",
                             "txtSMSTimeVoltage", "txtSMSTimeClock", "txtSMSTimeMains", "txtSMSTimeLoadFault",
                             "txtAlertMinActivation"})
        fields << QLatin1String(name);
    for (const QString &name : fields) {
        auto *field = control<QLineEdit>(p, name.toLatin1().constData());
        ASSERT_NE(field, nullptr) << name.toStdString();
        for (const Case &c : cases) {
            // The correction happens at once on the change of text, without leaving the field or
            // pressing OK. Each field goes through the cases in turn, so a value corrected before
            // must not hinder the next one.
            field->setText(QLatin1String(c.typed));
            // What the field puts in itself is in the locale's digits; what
            // was typed and kept stays as typed.
            const QString shown = qstrcmp(c.typed, c.shown) == 0 ? QString::fromLatin1(c.shown)
                                                                 : platform::localeDigits(QString::fromLatin1(c.shown));
            EXPECT_EQ(field->text(), shown) << name.toStdString() << " " << c.typed;
        }
    }
    // Typing: the fault delays drop letters; the activation field takes them
    // and then shows 1.
    p->smsFaults.onFault->setChecked(true);
    // Fault SMS are switched on just before, because a disabled field ignores key events and the
    // typing below would prove nothing.
    auto *delay = control<QLineEdit>(p, "txtSMSTimeMains");
    delay->setText(QStringLiteral("5"));
    // The cursor stands after the 5, so the keys are added at the end: a is dropped, 7 is taken
    // and the minus is dropped, which gives 57.
    type(delay, QStringLiteral("a7-"));
    EXPECT_EQ(delay->text(), "57");
    p->chkEnableAlert->setChecked(true);
    auto *activation = p->txtAlertMinActivation;
    activation->setText(QStringLiteral("2"));
    // Typing x after the 2 makes "2x", which is no number, and the field's rule replaces the whole
    // text with 1.
    type(activation, QStringLiteral("x"));
    EXPECT_EQ(activation->text(), platform::localeWhole(1));
    // The link's port list takes no typing at all.
    auto *links = p->cmbSeriali;
    const QString before = links->currentText();
    type(links, QStringLiteral("COM9"));
    EXPECT_EQ(links->currentText(), before);
}

TEST_F(PreferencesTest, AChosenLinkPortActsAtOnceAndAPortThatFailsPutsTheLinkBack)
{
    testenv::PseudoTerminal second;
    // The port is mapped before the dialog opens, so COM4 is in its list from the start and can be
    // picked without adding an item.
    qputenv("CORVANTA_COM4", second.slavePath().toLocal8Bit());
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    // Gives the link's port only while it is open and -1 otherwise, so one comparison checks both
    // the number and the open state.
    const auto linkPort = [this] {
        qint16 port = 0;
        bool open = false;
        main->ocxTeranox1->ComStatus(port, open);
        return open ? port : qint16(-1);
    };
    ASSERT_EQ(linkPort(), 3);

    pick(p->cmbSeriali, QStringLiteral("COM4"));
    EXPECT_EQ(linkPort(), 4);
    EXPECT_EQ(ini("SERIAL PORT", "PORT NUMBER"), "4");
    EXPECT_TRUE(messages().isEmpty());

    // A port gone since the list was made.
    p->cmbSeriali->addItem(QStringLiteral("COM9"));
    // Nothing is mapped to COM9, so opening it fails after the list has accepted the pick. Link,
    // shown text and stored number must then all be back at COM4, the port in use just before, not
    // at the COM3 of the start.
    pick(p->cmbSeriali, QStringLiteral("COM9"));
    EXPECT_EQ(messages(), QStringList{"Error!|Can not open Serial port COM9."});
    EXPECT_EQ(ui.shown().value(0).icon, platform::MsgIcon::Critical);
    EXPECT_EQ(linkPort(), 4);
    EXPECT_EQ(p->cmbSeriali->currentText(), "COM4: ");
    EXPECT_EQ(ini("SERIAL PORT", "PORT NUMBER"), "4");

    // Cancel keeps what acted at once.
    p->cmdCancel_Click();
    EXPECT_EQ(ini("SERIAL PORT", "PORT NUMBER"), "4");
    EXPECT_EQ(linkPort(), 4);
    // The fixture's destructor removes the mappings of COM3 and COM7 only, so a test that adds
    // COM4 takes it away itself. Otherwise later tests would find a third port in their lists.
    qunsetenv("CORVANTA_COM4");
}

TEST_F(PreferencesTest, AlarmSwitchAndParallelPanel)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n[Fault]\r\nUseAlert=1\r\nUseParallel=1\r\n"
                  "[ParallelPort]\r\nAmp7=0\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    // No AlertOnTemp is stored, so with the alarms on a kind without a key opens ticked.
    EXPECT_TRUE(p->chkAlertTemp->isChecked());
    EXPECT_TRUE(p->cmdSetParallel->isEnabled());

    // The panel: 99 devices, Dev. Id.07 for id 7; Cancel drops its changes.
    p->cmdSetParallel_Click();
    EXPECT_FALSE(p->fraParallelSettings->isHidden());
    EXPECT_TRUE(p->cmdSetParallel->isHidden());
    ASSERT_EQ(p->lvwParallelPort->count(), 99);
    EXPECT_EQ(p->lvwParallelPort->item(0)->text(), platform::localeDigits(u"Dev. Id.01"));
    EXPECT_EQ(p->lvwParallelPort->item(98)->text(), platform::localeDigits(u"Dev. Id.99"));
    // Amp7=0 is stored and unticks row 6. Row 7 is device 8, which has no key and therefore starts
    // ticked.
    EXPECT_EQ(p->lvwParallelPort->item(6)->checkState(), Qt::Unchecked);
    EXPECT_EQ(p->lvwParallelPort->item(7)->checkState(), Qt::Checked);
    p->sstPreferences->setCurrentIndex(3);
    EXPECT_FALSE(testenv::saveScreenshot(p, "frmPreferences_alert_parallel").isEmpty());
    p->lvwParallelPort->item(6)->setCheckState(Qt::Checked);
    p->cmdCancelParallelPort_Click();
    // The selection is indexed by device id, not by row: [7] belongs to row 6. It still holds the
    // stored choice, since the panel's Cancel threw the tick away.
    EXPECT_FALSE(p->ParallelPortSelection()[7]);
    EXPECT_TRUE(p->fraParallelSettings->isHidden());
    EXPECT_FALSE(p->cmdSetParallel->isHidden());
    p->cmdSetParallel_Click();
    p->lvwParallelPort->item(6)->setCheckState(Qt::Checked);
    p->cmdOkParallelPort_Click();
    EXPECT_TRUE(p->ParallelPortSelection()[7]);
    EXPECT_FALSE(Monitoring.ParallelPortAmp[7]) << "only OK of the dialog stores the panel's choice";

    // Alarms off unchecks every kind and the parallel output; on again leaves
    // them unchecked.
    p->chkEnableAlert->setChecked(false);
    for (QCheckBox *box : {p->chkAlertEnableParallel, p->chkAlertLoad, p->chkAlertMains, p->chkAlertTemp,
                           p->chkAlertProtection, p->chkAlertReady, p->chkAlertLink})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(p->cmdSetParallel->isEnabled());
    p->chkEnableAlert->setChecked(true);
    // The stored settings had this kind on. Switching the alarms off and on again does not bring
    // that back, so the operator has to tick the kinds anew.
    EXPECT_FALSE(p->chkAlertTemp->isChecked());
    EXPECT_TRUE(p->chkAlertTemp->isEnabled());

    // Cancel drops the panel's accepted choice too.
    p->cmdCancel_Click();
    // The boxes now read differently from the settings in memory: the temperature kind is unticked
    // and device 7 is accepted in the panel. After Cancel Monitoring must still hold what was
    // loaded at the start.
    EXPECT_FALSE(Monitoring.ParallelPortAmp[7]);
    EXPECT_TRUE(Monitoring.UseAlert);
    EXPECT_TRUE(Monitoring.AlertOn[MonitoringSettings::Temp]);
}

TEST_F(PreferencesTest, RestartingTheLearningActsAtOnce)
{
    // One learned load per channel is enough to show the reset. The assertion on 8.2 makes sure it
    // was really loaded, as the loop below would otherwise pass on untouched defaults.
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n[Load]\r\nCh1Average5=8.2\r\nCh2Average99=4\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_FLOAT_EQ(Monitoring.Ch1Average[5], 8.2f);
    p->cmdRestartLearningTime_Click();
    // Leaving by Cancel shows that the reset does not wait for OK. Each of the 99 devices is back
    // at -1, the same value an unreadable average gets.
    p->cmdCancel_Click();
    for (int id = 1; id <= 99; ++id) {
        EXPECT_EQ(Monitoring.Ch1Average[id], -1.0f) << id;
        EXPECT_EQ(Monitoring.Ch2Average[id], -1.0f) << id;
    }
}

// OK writes settings.ini once: the pages checked before a refused one in one
// save (the refused page and those after it not), and every page in one
// save when all pass.
TEST_F(PreferencesTest, OkSavesItsPagesInOneWrite)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    int saves = 0;
    // The hook is called with the path of a file being saved. It counts those ending in
    // settings.ini, so other files do not disturb the count. It holds a reference to the local
    // counter and therefore has to be removed before the test returns.
    platform::setSaveInterruptionForTests(
        [&saves](const QString &saved) { saves += saved.endsWith(QLatin1String("settings.ini")) ? 1 : 0; });
    p->txtSMTPserver->setText(QStringLiteral("mail.example.org"));
    p->txtSMSPin->setText(QStringLiteral("4321"));
    // The start already stored UseAlert=0. This fixes the starting point, so that the 0 found
    // after the refused OK means "not overwritten" and not "never written".
    ASSERT_EQ(ini("Fault", "UseAlert"), "0");
    p->chkEnableAlert->setChecked(true);
    p->txtLoadLearningTime->setText(QStringLiteral("0"));
    ui.clear();
    p->cmdOk_Click();
    EXPECT_EQ(messages(), QStringList{"Warning!|The minimum learning time is one minute!"});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ini("E-MAIL", "SMTP"), "mail.example.org");
    EXPECT_EQ(ini("General", "PIN"), "4321");
    // The switch is on the ALERT page and the refused learning time on the IMPEDANCE page.
    // UseAlert still stays 0, so these two pages are saved together or not at all.
    EXPECT_EQ(ini("Fault", "UseAlert"), "0") << "the refused page is not saved";

    // A new server name tells the second save from the first; with the old one the check below
    // would pass even if the e-mail page were not written again.
    p->txtSMTPserver->setText(QStringLiteral("other.example.org"));
    p->txtLoadLearningTime->setText(QStringLiteral("3"));
    ui.clear();
    saves = 0;
    p->cmdOk_Click();
    platform::setSaveInterruptionForTests(nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ini("E-MAIL", "SMTP"), "other.example.org");
    EXPECT_EQ(ini("Load", "LearningTime"), "3");
    EXPECT_EQ(ini("Fault", "UseAlert"), "1");
    EXPECT_EQ(ini("ParallelPort", "Amp99"), "1");
    EXPECT_EQ(ini("SERIAL PORT", "PORT NUMBER"), "3");
}

TEST_F(PreferencesTest, EveryFailedWriteIsReported)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    // From now on settings.ini cannot be replaced: a folder holds its name.
    ASSERT_TRUE(QFile::remove(path("settings.ini")));
    // A folder under the file's name blocks the write for any user. Taking away write permission
    // would not stop a test run as root.
    ASSERT_TRUE(QDir(folder.path()).mkdir("settings.ini"));
    ui.clear();

    p->cmdOk_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith("Error!|The settings could not be saved in settings.ini.")) << messages().at(0).toStdString();
    // The dialog stays open after a failed save, so the operator's entries are not lost.
    EXPECT_EQ(preferences(), p);

    ui.clear();
    testenv::PseudoTerminal second;
    qputenv("CORVANTA_COM4", second.slavePath().toLocal8Bit());
    // COM4 was mapped after the list had been filled, so the item is added by hand. The port
    // itself can be opened; what fails is storing its number.
    p->cmbSeriali->addItem(QStringLiteral("COM4"));
    pick(p->cmbSeriali, QStringLiteral("COM4"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith("Error!|The settings could not be saved")) << messages().at(0).toStdString();

    ui.clear();
    p->cmdTestSMS_Click();
    // The test SMS saves the settings before it uses the modem, hence the same error. Only the
    // first message is looked at, as later steps of the test may report something as well.
    EXPECT_TRUE(messages().value(0).startsWith("Error!|The settings could not be saved")) << messages().join('\n').toStdString();
    qunsetenv("CORVANTA_COM4");
}

// ---- against the scripted modem ----------------------------------------------------

TEST_F(PreferencesTest, TheModemStartsWithTheWindowAndShowsItsSignalLevel)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n" + kModemSections);
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(main->ctlGSM1->IniFile(), path("settings.ini"));
    ASSERT_TRUE(waitForModemStart());
    EXPECT_TRUE(main->ctlGSM1->comState());
    // 23 is the level the scripted modem reports until setSignal() changes it. It appears through
    // the periodic query, so the test waits for it.
    ASSERT_TRUE(platform::waitUntil([&] { return p->pbSignalLevel->value() == 23; }, 10000));
    p->sstPreferences->setCurrentIndex(1);
    EXPECT_FALSE(testenv::saveScreenshot(p, "frmPreferences_sms").isEmpty());

    // 99: the modem knows no level; the bar stays.
    modem.setSignal(99);
    modem.clearRecords();
    // Two queries are awaited after the records were cleared. The second one goes out only when
    // the first exchange is over, so by then the reply of 99 has been dealt with.
    ASSERT_TRUE(platform::waitUntil([&] { return modem.count("AT+CSQ") >= 2; }, 10000));
    EXPECT_EQ(p->pbSignalLevel->value(), 23);
    EXPECT_TRUE(messages().isEmpty());

    // Closing releases the modem.
    p->close();
    // The signal level is the dialog's need, so the port is closed with it and the GSM control no
    // longer holds it.
    EXPECT_FALSE(main->ctlGSM1->comState());
}

TEST_F(PreferencesTest, AGsmPortChoiceSavesTheSmsPageAndTheSignalQueryNeverTalksOverTheRestart)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n" + kModemSections);
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(waitForModemStart());
    ASSERT_TRUE(platform::waitUntil([&] { return p->pbSignalLevel->value() == 23; }, 10000));
    // The modem filled in the centre number the file lacked.
    EXPECT_EQ(ini("Numbers", "SmsCenterNumber"), "+393359609600");
    // The centre number reached the file after the dialog had read its fields, so the box is still
    // empty. Choosing the port below brings the number into the box and does not overwrite it with
    // the empty text.
    EXPECT_EQ(p->txtSMSServiceCenter->text(), "");

    modem.setSignal(10);
    modem.clearRecords();
    p->txtSMSPin->setText(QString());
    pick(p->cmbSMSSerial, QStringLiteral("COM7"));
    // The restart ran its whole dialogue (seconds, with the 2 s signal timer
    // due several times meanwhile) without a signal query in between.
    const QList<QByteArray> during = modem.commands();
    ASSERT_FALSE(during.isEmpty());
    EXPECT_EQ(during.first(), "AT");
    EXPECT_EQ(during.last(), "AT+CMEE=1");
    EXPECT_EQ(modem.count("AT+CSQ"), 0);
    // The modem already reports 10, and the bar still shows 23. This confirms from the dialog's
    // side that no query ran during the restart.
    EXPECT_EQ(p->pbSignalLevel->value(), 23);
    EXPECT_EQ(p->txtSMSServiceCenter->text(), "+393359609600");
    EXPECT_EQ(ini("Communication", "Port"), "7");
    // The file began with FlowControl=0. The 1 shows that the whole SMS page was written by the
    // choice, not just the port number.
    EXPECT_EQ(ini("Communication", "FlowControl"), "1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_FALSE(platform::Ui::busyCursor());
    ASSERT_TRUE(platform::waitUntil([&] { return p->pbSignalLevel->value() == 10; }, 10000));

    // Cancel keeps the SMS page the choice saved.
    p->cmdCancel_Click();
    EXPECT_EQ(ini("Communication", "Port"), "7");
}

TEST_F(PreferencesTest, ATestSmsGoesToBothReceiversAndTheModemReopens)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n" + kModemSections);
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(waitForModemStart());
    modem.clearRecords();
    p->cmdTestSMS_Click();
    // No waiting is needed: the click handler returns after the sending is done. The receivers are
    // served in the order of their numbers.
    ASSERT_EQ(modem.sent().size(), 2);
    EXPECT_EQ(modem.sent().at(0).number, "+391112223");
    EXPECT_EQ(modem.sent().at(0).text, "Test SMS OK.");
    EXPECT_EQ(modem.sent().at(1).number, "+394445556");
    EXPECT_TRUE(main->ctlGSM1->comState()) << "opened again for the signal level";
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_FALSE(platform::Ui::busyCursor());
    auto *report = main->findChild<frmGeneralText *>();
    ASSERT_NE(report, nullptr);
    // The report window is created in any case and collects the log, but it is not left on screen
    // when the sending succeeded. Compare the failing modem below, where it stays visible.
    EXPECT_FALSE(report->isVisible());
    EXPECT_TRUE(report->txt->toPlainText().contains("SMS sent to number: +394445556"));
}

TEST_F(PreferencesTest, ATestSmsAskedForDuringASignalQueryWaitsForItAndThenGoesOut)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n" + kModemSections);
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(waitForModemStart());
    modem.clearRecords();

    // The operator clicks while the level query waits for the modem's reply.
    int waiting = -1;
    // A timer is needed to click at the right moment, since the test itself is held inside the
    // signal query at that time. The start value of -1 makes the test fail if the click never
    // happens.
    platform::Timer click;
    click.setSingleShot(true);
    QObject::connect(&click, &platform::Timer::timeout, [&] {
        p->cmdTestSMS_Click();
        waiting = p->pendingModemActions();
    });
    click.start(300);
    // The query runs an event loop while it waits for the reply, and the 300 ms click arrives in
    // it. The click must then only queue the SMS, so one action is pending right afterwards.
    p->tmrRefreshSignal_Timer();
    EXPECT_EQ(waiting, 1);
    // Both conditions are awaited: the second SMS may be out while the queued action is still
    // finishing.
    ASSERT_TRUE(platform::waitUntil([&] { return modem.sent().size() == 2 && p->pendingModemActions() == 0; }, 60000));
    EXPECT_EQ(modem.sent().at(0).text, "Test SMS OK.");
    EXPECT_TRUE(messages().isEmpty());
    for (QWidget *w : platform::OpenWindows::list())
        EXPECT_FALSE(w->isVisible() && w->objectName() == QLatin1String("frmGeneralText"));
}

TEST_F(PreferencesTest, ClosingWhileTheModemStartsEndsTheStartAndReleasesThePort)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n" + kModemSections);
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    const QPointer<frmPreferences> guard(p);
    // The operator closes the window while the modem's start dialogue waits.
    ASSERT_TRUE(platform::waitUntil([this] { return modem.received().size() > 0; }, 10000));
    // The close arrives in the middle of a running exchange. The dialog may be destroyed only some
    // time later, so the test waits for its deletion and for the end of the exchange together.
    p->close();
    ASSERT_TRUE(platform::waitUntil([&] { return guard.isNull() && !main->ctlGSM1->exchangeInProgress(); }, 60000));
    EXPECT_FALSE(main->ctlGSM1->comState());
    EXPECT_EQ(preferences(), nullptr);
    // The main window goes on working: the dialog opens again.
    main->mnuPreferences_Click();
    // Opening the dialog again shows that the interrupted start left nothing behind that would
    // block the menu.
    EXPECT_NE(preferences(), nullptr);
}

TEST_F(PreferencesTest, AModemThatDoesNotStartIsReportedAndShowsNoLevel)
{
    // No modem settings: the GSM control cannot start.
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    // Two refresh periods give the signal timer time to fire. With the GSM control not started it
    // must send nothing, which the empty record of the modem confirms.
    platform::waitMs(frmPreferences::SignalRefreshMs * 2);
    EXPECT_FALSE(main->ctlGSM1->comState());
    // QProgressBar returns an empty text while it has no value, so this tells "no level known"
    // from a level of 0.
    EXPECT_TRUE(p->pbSignalLevel->text().isEmpty());
    EXPECT_TRUE(modem.received().isEmpty());

    p->cmdTestSMS_Click();
    auto *report = main->findChild<frmGeneralText *>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->windowTitle(), "Communication Report");
    // The report is visible after a failure but is set to close by itself, so the operator does
    // not have to dismiss it.
    EXPECT_TRUE(report->AutoClose());
    EXPECT_TRUE(report->txt->toPlainText().contains("Can not initialize GSM Modem."));
    EXPECT_TRUE(modem.sent().isEmpty());
}

TEST_F(PreferencesTest, Screenshots)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n"
                  "[E-MAIL]\r\nSENDER_ADDRESS=plant@example.org\r\nSMTP=smtp.example.org\r\n"
                  "RECEIVER_ADDRESS1=ops@example.org\r\nPERIODICALLY=1\r\nMONDAY=1\r\nFRIDAY=1\r\nTIME=08:30:00\r\n"
                  "SEND_ON_FAULT=1\r\nSEND_ON_PROTECTION=1\r\nSEND_ON_MAINS_LOST=1\r\n"
                  "[Fault]\r\nUseAlert=1\r\nUseParallel=1\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    // The three inner tabs of the e-mail page come first. The SMS page is pictured with the
    // running modem and the parallel panel in the alarm test, as both need a state that is not set
    // up here.
    shoot(p, 0, "frmPreferences_email_settings", 0);
    shoot(p, 0, "frmPreferences_email_periodical", 1);
    shoot(p, 0, "frmPreferences_email_fault", 2);
    shoot(p, 2, "frmPreferences_hub");
    shoot(p, 3, "frmPreferences_alert");
    shoot(p, 4, "frmPreferences_impedance");
}

TEST_F(PreferencesTest, TheMenuOpensOneWindowOfEachDialog)
{
    writeSettings("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    frmPreferences *p = open();
    ASSERT_NE(p, nullptr);
    for (const char *item : {"mnuPreferences", "mnuUserManager"}) {
        EXPECT_TRUE(frmGroup::availableInThisBuild(QLatin1String(item))) << item;
        EXPECT_TRUE(main->menuItem(QLatin1String(item))->isEnabled()) << item;
    }
    // The dialog is already open, so this click must lead back to it. The windows are counted
    // because a lookup of the first match would hide a second one.
    main->mnuPreferences_Click();
    int count = 0;
    for (QWidget *w : platform::OpenWindows::list())
        count += qobject_cast<frmPreferences *>(w) ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->parentWidget(), main.data());
    p->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(preferences(), nullptr);

    // The user manager gets two clicks in a row from closed: the first opens the window, the
    // second must find it. It is recognised by its object name, so no header of that class is
    // needed here.
    main->mnuUserManager_Click();
    main->mnuUserManager_Click();
    QList<QWidget *> users;
    for (QWidget *w : platform::OpenWindows::list())
        if (w->objectName() == QLatin1String("frmUsers"))
            users << w;
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(users.at(0)->isVisible());
    EXPECT_EQ(users.at(0)->windowTitle(), "Users Manager");
}

} // namespace
