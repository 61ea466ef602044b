/*
 * Builds the preferences window, fills it from settings.ini and from the running Monitoring
 * values, and stores the operator's choices when OK is pressed. Controls are created first and
 * loaded afterwards; on OK each page is checked in turn and added to one batch of writes. Modem
 * starts and SMS tests wait in a queue, and the signal poll skips its turn while the modem is
 * busy, because an exchange waits with events still running and another could begin inside it. The
 * window can be deleted during such waits, hence the QPointer checks after them. Picking a serial
 * port acts at once, without OK. Closing stops the timers, closes the modem port and turns the
 * network timer back on.
 */
#include "frmPreferences.h"

#include "app/Artwork.h"
#include "app/Globals.h"
#include "app/SettingsFile.h"
#include "ctlGSM.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

#include <AnsiGuard.h>
#include <LocaleNumber.h>
#include <OpenWindows.h>
#include <SerialControl.h>
#include <Timer.h>
#include <Ui.h>
#include <Wait.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSet>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

// Highest COM number tried when looking for ports; a port mapped to a higher number is not offered
// in the lists.
constexpr int kLastProbedPort = 100;
// Pause before a queued modem action looks again whether the modem is free.
constexpr int kModemRetryMs = 100;
constexpr int kMinuteFieldWidth = 56;
// Top of the signal bar's scale. A reading above it is not drawn, which is how the modem's 99 is
// kept out.
constexpr int kSignalMaximum = 31;

const QString kWarning = QStringLiteral("Warning!");

struct Named
{
    const char *name;
    const char *caption;
};

// Index 0 is Sunday. The same index goes to periodicDaySetting() on load and on save, so the order
// here decides which stored day each box stands for.
constexpr Named kWeekDays[7] = {{"chkSun", "Sun"}, {"chkMon", "Mon"}, {"chkTue", "Tue"}, {"chkWed", "Wed"},
                                {"chkThu", "Thur"}, {"chkFri", "Fri"}, {"chkSat", "Sat"}};

// One row of a fault-conditions frame: the box, the minute field, the caption.
struct FaultRow
{
    const char *check;
    const char *field;
    const char *caption;
};

// The row number is the fault kind itself: faultKind() casts it to FaultNotice, so the rows must
// stay in the order of that enum. Swapping two rows would still compile, but each caption would
// then stand beside the other fault's settings. Row 2, the voltage fault, uses the settings of the
// FaultNotice with value 2.
constexpr FaultRow kEMailFaultRows[frmPreferences::FaultKinds] = {
    {"chkProtection", "txtEMAILTimeProt", "Amplifier protection from:(min.)"},
    {"chkHighTemperature", "txtEMAILTimeTemp", "High temperature from:(min.)"},
    {"chkVoltage", "txtEMAILTimeVoltage", "Internal voltage fault from:(min.)"},
    {"chkClock", "txtEMAILTimeClock", "Internal clock fault from:(min.)"},
    {"chkMainsLost", "txtEMAILTimeMains", "Mains lost from:(min)"},
    {"chkLoadFault", "txtEmailTimeLoadFault", "Load fault from: (min.)"},
};

// Rows follow the same order of kinds as the e-mail table, since createFaultConditions() indexes
// either table with the same loop variable.
constexpr FaultRow kSmsFaultRows[frmPreferences::FaultKinds] = {
    {"chkSMSProtection", "txtSMSTimeProt", "Amplifier protection from (min.)"},
    {"chkSMSHighTemperature", "txtSMSTimeTemp", "High temperature from (min.)"},
    {"chkSMSVoltage", "txtSMSTimeVoltage", "Internal voltage fault from (min.)"},
    {"chkSMSClock", "txtSMSTimeClock", "Internal clock fault from (min.)"},
    {"chkSMSMainsLost", "txtSMSTimeMains", "Mains lost from (min.)"},
    {"chkSmsLoadFault", "txtSMSTimeLoadFault", "Load fault from (min.)"},
};

// Makes no range check; the callers loop from 0 to FaultKinds - 1.
FaultNotice faultKind(int index)
{
    return static_cast<FaultNotice>(index);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A box whose text settings.ini keeps and the mail server or the modem gets:
// single-byte text, so a character outside the code page is refused as typed.
QLineEdit *storedTextBox(QWidget *parent, const char *name)
{
    QLineEdit *box = textBox(parent, name);
    platform::AnsiGuard::attach(box);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel *label(QWidget *parent, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

// A page of the tab control with its margins.
QWidget *page(const char *name)
{
    // Created without a parent. Adding the page to a tab control gives it an owner, so a page made
    // here has to end up in an addTab() call.
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    return w;
}

// A page holding one captioned frame, its controls on a grid. The frame
// keeps its own height unless the page gives it the rest (stretch).
struct FramedPage
{
    // The pointers carry no ownership: the grid belongs to the box and the box to the page, so
    // deleting the page frees them together.
    QWidget *page;
    QGroupBox *box;
    QGridLayout *grid;
};

FramedPage framedPage(const char *pageName, const char *frameName, const QString &caption, int rowSpacing,
                      bool stretch)
{
    QWidget *w = page(pageName);
    auto *outer = new QVBoxLayout(w);
    outer->setContentsMargins(14, 14, 14, 14);
    QGroupBox *box = frame(w, frameName, caption);
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(rowSpacing);
    outer->addWidget(box);
    // The spacer takes up the spare height. Without it the frame is the layout's single item and
    // grows with the page.
    if (!stretch)
        outer->addStretch();
    return {w, box, grid};
}

// A port list: it shows a text that need not be one of its items ("COM1: "
// for the port in use), and the operator only picks from it.
QComboBox *portList(QWidget *parent, const char *name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // Only an editable combo box can show a text that matches none of its items. The line edit is
    // therefore made read-only to keep typing out, while setEditText() still works from code.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->lineEdit()->setReadOnly(true);
    list->setMinimumWidth(120);
    return list;
}

// The prefix has to stay three characters long: cmbSeriali_Click() and SaveSMSSettings() cut it
// off again with mid(3), so that "COM12" gives 12.
QString portName(int port)
{
    return QStringLiteral("COM%1").arg(port);
}

// A settings page that could not be saved: the operator is told why.
void reportWriteFailure(const SettingsResult &result)
{
    Ui::msgBox(QStringLiteral("The settings could not be saved in settings.ini.\r\n") + result.reason,
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
}

} // namespace

// ---- creation ---------------------------------------------------------------

frmPreferences::frmPreferences(frmGroup *owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_owner(owner)
    , m_network(owner ? owner->ocxTeranox1 : nullptr)
    , m_gsm(owner ? owner->ctlGSM1 : nullptr)
{
    setObjectName(QStringLiteral("frmPreferences"));
    // Closing destroys the object. Code here that lets events run, such as a message box or a
    // modem call, therefore holds a QPointer to the window and tests it before touching a member
    // again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowIcon(Artwork::programIcon());
    createControls();
    platform::OpenWindows::add(this);
    // Loading ticks boxes and so fires their toggled handlers, which reach for other controls; the
    // pages must have been built by now.
    Form_Load();
}

// closeEvent() removes the entry too, but a window destroyed along with its parent gets no close
// event, and its entry would be left pointing at a dead object.
frmPreferences::~frmPreferences()
{
    platform::OpenWindows::remove(this);
}

void frmPreferences::createControls()
{
    sstPreferences = new QTabWidget(this);
    sstPreferences->setObjectName(QStringLiteral("sstPreferences"));
    sstPreferences->addTab(createEMailPage(), QStringLiteral("E-MAIL"));
    sstPreferences->addTab(createSmsPage(), QStringLiteral("SMS"));
    sstPreferences->addTab(createHubPage(), QStringLiteral("HUB CONN"));
    sstPreferences->addTab(createAlertPage(), QStringLiteral("ALERT"));
    sstPreferences->addTab(createImpedancePage(), QStringLiteral("IMPEDANCE"));

    cmdOk = button(this, "cmdOk", QStringLiteral("OK"));
    cmdOk->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));
    for (QPushButton *b : {cmdOk, cmdCancel})
        b->setMinimumWidth(90);
    connect(cmdOk, &QPushButton::clicked, this, &frmPreferences::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPreferences::cmdCancel_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(sstPreferences);
    layout->addLayout(buttons);

    // Polls as long as the window is open. A tick that falls into another modem exchange is
    // dropped and not queued, since the next tick asks again anyway.
    tmrRefreshSignal = new platform::Timer(this);
    tmrRefreshSignal->setObjectName(QStringLiteral("tmrRefreshSignal"));
    tmrRefreshSignal->setInterval(SignalRefreshMs);
    connect(tmrRefreshSignal, &platform::Timer::timeout, this, &frmPreferences::tmrRefreshSignal_Timer);
    tmrRefreshSignal->setEnabled(true);

    // Single shot, started by runPendingModemActions() when it finds the modem busy, so nothing
    // ticks while the queue is empty.
    m_modemRetry = new platform::Timer(this);
    m_modemRetry->setSingleShot(true);
    m_modemRetry->setInterval(kModemRetryMs);
    connect(m_modemRetry, &platform::Timer::timeout, this, &frmPreferences::runPendingModemActions);

    // Must follow the building of the layouts, because the size comes from their hint, with 640 by
    // 430 as the minimum. A hint of 600 by 500, for example, gives a window of 640 by 500.
    setFixedSize(sizeHint().expandedTo(QSize(640, 430)));
}

// Nests a second tab control with three sub-pages: addresses, weekly schedule and fault
// conditions. The two master boxes are connected to the methods that enable their dependent
// controls, so a tick takes effect on the page at once but reaches settings.ini only through
// SaveEMailSettings().
QWidget *frmPreferences::createEMailPage()
{
    QWidget *mail = page("tabEMail");
    sstE_Mail = new QTabWidget(mail);
    sstE_Mail->setObjectName(QStringLiteral("sstE_Mail"));
    auto *outer = new QVBoxLayout(mail);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(sstE_Mail);

    // Settings
    QWidget *settings = page("tabEMailSettings");
    auto *grid = new QGridLayout(settings);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setVerticalSpacing(8);
    txtEMailSender = storedTextBox(settings, "txtEMailSender");
    txtSMTPserver = storedTextBox(settings, "txtSMTPserver");
    grid->addWidget(label(settings, QStringLiteral("Sender E-Mail Address"), txtEMailSender), 0, 0);
    grid->addWidget(txtEMailSender, 0, 1);
    grid->addWidget(label(settings, QStringLiteral("SMTP Server"), txtSMTPserver), 1, 0);
    grid->addWidget(txtSMTPserver, 1, 1);
    // The receiver array is used from index 1, in step with the captions. Receiver i goes to grid
    // row 1 + i, so the three take rows 2 to 4, below the sender and the server.
    for (int i = 1; i <= 3; ++i) {
        txtEMailReceiver[i] = storedTextBox(settings, "txtEMailReceiver");
        txtEMailReceiver[i]->setProperty("Index", i);
        const QString caption = QStringLiteral("Receiver E-Mail Address (%1)").arg(i);
        grid->addWidget(label(settings, platform::captionInLocaleDigits(caption), txtEMailReceiver[i]), 1 + i, 0);
        grid->addWidget(txtEMailReceiver[i], 1 + i, 1);
    }
    grid->setColumnStretch(1, 1);
    // Row 5 is empty and takes the spare height, which keeps the fields together at the top.
    grid->setRowStretch(5, 1);
    sstE_Mail->addTab(settings, QStringLiteral("Settings"));

    // Periodical Send
    QWidget *periodic = page("tabPeriodicalSend");
    auto *periodicLayout = new QVBoxLayout(periodic);
    periodicLayout->setContentsMargins(14, 14, 14, 14);
    periodicLayout->setSpacing(10);
    chkEmailPeriodically =
        checkBox(periodic, "chkEmailPeriodically", QStringLiteral("Notify plant status periodically by E-Mail "));
    connect(chkEmailPeriodically, &QCheckBox::toggled, this, &frmPreferences::EnablePeriodicEMail);
    periodicLayout->addWidget(chkEmailPeriodically);
    frmWeekly = frame(periodic, "frmWeekly", QString());
    auto *days = new QHBoxLayout(frmWeekly);
    for (int day = 0; day < 7; ++day) {
        weekDays[day] = checkBox(frmWeekly, kWeekDays[day].name, QLatin1String(kWeekDays[day].caption));
        days->addWidget(weekDays[day]);
    }
    periodicLayout->addWidget(frmWeekly);
    frmTime = frame(periodic, "frmTime", QString());
    auto *timeRow = new QHBoxLayout(frmTime);
    DTPicker1 = new QTimeEdit(frmTime);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Stays on show when the file yields no send time, because loadEMailSettings() then leaves the
    // picker alone.
    DTPicker1->setTime(QTime(0, 0, 0));
    Label2 = label(frmTime, QStringLiteral("Send Time"), DTPicker1);
    Label2->setObjectName(QStringLiteral("Label2"));
    timeRow->addWidget(Label2);
    timeRow->addWidget(DTPicker1);
    timeRow->addStretch();
    periodicLayout->addWidget(frmTime);
    periodicLayout->addStretch();
    sstE_Mail->addTab(periodic, QStringLiteral("Periodical Send"));

    // Fault Send
    QWidget *fault = page("tabFaultSend");
    auto *faultLayout = new QVBoxLayout(fault);
    faultLayout->setContentsMargins(14, 14, 14, 14);
    faultLayout->setSpacing(10);
    emailFaults.onFault =
        checkBox(fault, "chkEmailOnFault", QStringLiteral("Notify plant status by E-Mail on fault"));
    connect(emailFaults.onFault, &QCheckBox::toggled, this, &frmPreferences::EnableEMailFaultConditions);
    faultLayout->addWidget(emailFaults.onFault);
    createFaultConditions(emailFaults, fault, static_cast<int>(NoticeChannel::EMail));
    faultLayout->addWidget(emailFaults.frame);
    faultLayout->addStretch();
    sstE_Mail->addTab(fault, QStringLiteral("Fault Send"));
    return mail;
}

// Builds the same frame for either channel. The channel selects the table of names and captions,
// and the loop index serves as grid row, array index and fault kind at once. Each minute field
// starts with the default text of its setting; the load methods replace it only where readRaw()
// returns a value, so a kind with nothing stored shows its default.
void frmPreferences::createFaultConditions(FaultConditions &page, QWidget *parent, int channel)
{
    const bool email = channel == static_cast<int>(NoticeChannel::EMail);
    const FaultRow *rows = email ? kEMailFaultRows : kSmsFaultRows;
    page.frame = frame(parent, email ? "frmFaultConditions" : "frmSMSFaultConditions",
                       QStringLiteral("Send E-Mail conditions"));
    auto *grid = new QGridLayout(page.frame);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int kind = 0; kind < FaultKinds; ++kind) {
        page.sendOn[kind] = checkBox(page.frame, rows[kind].check, QLatin1String(rows[kind].caption));
        page.minutes[kind] = minuteField(page.frame, QLatin1String(rows[kind].field), true);
        const Setting time = faultTimeSetting(email ? NoticeChannel::EMail : NoticeChannel::Sms, faultKind(kind));
        page.minutes[kind]->setText(platform::localeDigits(SettingsFile::defaultText(time)));
        grid->addWidget(page.sendOn[kind], kind, 0);
        grid->addWidget(page.minutes[kind], kind, 1);
    }
    grid->setColumnStretch(2, 1);
}

// Makes a narrow field for whole minutes that corrects itself on each change of its text, whether
// typed, pasted or set by the load methods. Clearing it or entering 40000 ends at 1, while 32767
// is left as it is. The key filter is an extra for the fault-delay fields; the alert activation
// field does with the correction alone.
QLineEdit *frmPreferences::minuteField(QWidget *parent, const QString &name, bool keyFilter)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFixedWidth(kMinuteFieldWidth);
    field->setAlignment(Qt::AlignRight);
    // Emptied, "0" or beyond 16 bits: the field shows 1 at once.
    connect(field, &QLineEdit::textChanged, this, [field](const QString &text) {
        // Setting the text fires textChanged again from inside this handler. The nested call finds
        // 1 acceptable and changes nothing, so the recursion stops there.
        if (!IsPositiveMinutes(text))
            field->setText(platform::localeWhole(1));
    });
    if (keyFilter)
        field->installEventFilter(this);
    return field;
}

QWidget *frmPreferences::createSmsPage()
{
    QWidget *sms = page("tabSMS");
    auto *outer = new QGridLayout(sms);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setHorizontalSpacing(16);
    outer->setVerticalSpacing(10);

    smsFaults.onFault = checkBox(sms, "chkSMSOnFault", QStringLiteral("Notify plant fault by SMS"));
    connect(smsFaults.onFault, &QCheckBox::toggled, this, &frmPreferences::EnableSMSFaultConditions);
    outer->addWidget(smsFaults.onFault, 0, 0, 1, 2);

    auto *modem = new QGridLayout;
    modem->setHorizontalSpacing(12);
    modem->setVerticalSpacing(8);
    cmbSMSSerial = portList(sms, "cmbSMSSerial");
    // activated is sent for the operator's own choice and not for setCurrentIndex() or
    // setEditText(), so showing the stored port in loadSmsSettings() does not restart the modem.
    connect(cmbSMSSerial, &QComboBox::activated, this, &frmPreferences::cmbSMSSerial_Click);
    txtSMSPin = storedTextBox(sms, "txtSMSPin");
    txtSMSServiceCenter = storedTextBox(sms, "txtSMSServiceCenter");
    modem->addWidget(label(sms, QStringLiteral("GSM Modem Serial Port"), cmbSMSSerial), 0, 0);
    modem->addWidget(cmbSMSSerial, 0, 1);
    modem->addWidget(label(sms, QStringLiteral("PIN"), txtSMSPin), 1, 0);
    modem->addWidget(txtSMSPin, 1, 1);
    modem->addWidget(label(sms, QStringLiteral("SMS Service Center"), txtSMSServiceCenter), 2, 0);
    modem->addWidget(txtSMSServiceCenter, 2, 1);
    // Port, PIN and service center fill rows 0 to 2, so receiver i goes to row 2 + i. The two
    // numbers take rows 3 and 4, and the signal bar follows in row 5.
    for (int i = 1; i <= 2; ++i) {
        txtSMSReceiverNumber[i] = storedTextBox(sms, "txtSMSReceiverNumber");
        txtSMSReceiverNumber[i]->setProperty("Index", i);
        const QString caption = QStringLiteral("Receiver Number (%1)").arg(i);
        modem->addWidget(label(sms, platform::captionInLocaleDigits(caption), txtSMSReceiverNumber[i]), 2 + i, 0);
        modem->addWidget(txtSMSReceiverNumber[i], 2 + i, 1);
    }
    pbSignalLevel = new QProgressBar(sms);
    pbSignalLevel->setObjectName(QStringLiteral("pbSignalLevel"));
    pbSignalLevel->setRange(0, kSignalMaximum);
    pbSignalLevel->setFormat(QStringLiteral("%v / 31"));
    // A reset bar shows no value, where 0 would look like a measured level.
    // tmrRefreshSignal_Timer() returns to this state when the modem port is closed.
    pbSignalLevel->reset();
    modem->addWidget(label(sms, QStringLiteral("Signal Level"), pbSignalLevel), 5, 0);
    modem->addWidget(pbSignalLevel, 5, 1);
    cmdTestSMS = button(sms, "cmdTestSMS", QStringLiteral("Test SMS"));
    connect(cmdTestSMS, &QPushButton::clicked, this, &frmPreferences::cmdTestSMS_Click);
    modem->addWidget(cmdTestSMS, 6, 1, Qt::AlignRight);
    modem->setColumnStretch(1, 1);
    outer->addLayout(modem, 1, 0, Qt::AlignTop);

    createFaultConditions(smsFaults, sms, static_cast<int>(NoticeChannel::Sms));
    outer->addWidget(smsFaults.frame, 1, 1, Qt::AlignTop);
    outer->setColumnStretch(0, 1);
    outer->setRowStretch(2, 1);
    return sms;
}

// The two controls act at different times: the serial port is switched the moment one is picked,
// while the socket box has no handler and reaches the network control through SaveAlertSettings()
// on OK.
QWidget *frmPreferences::createHubPage()
{
    const auto [hub, box, grid] =
        framedPage("tabHubConn", "fraHubConnection", QStringLiteral("Hub Connection"), 10, false);
    chkUseSocket = checkBox(box, "chkUseSocket", QStringLiteral("Use socket communication"));
    cmbSeriali = portList(box, "cmbSeriali");
    // Every key is discarded: the port changes only when one is picked.
    cmbSeriali->installEventFilter(this);
    // The editable list is made of two widgets that can be handed a key press, so both carry the
    // filter.
    cmbSeriali->lineEdit()->installEventFilter(this);
    connect(cmbSeriali, &QComboBox::activated, this, &frmPreferences::cmbSeriali_Click);
    grid->addWidget(chkUseSocket, 0, 0, 1, 3);
    grid->addWidget(label(box, QStringLiteral("Serial port"), cmbSeriali), 1, 0);
    grid->addWidget(cmbSeriali, 1, 1);
    grid->setColumnStretch(2, 1);
    return hub;
}

// Lays the fault kinds and the parallel-port panel in one grid cell and relies on one of them
// being hidden. Form_Load() hides the panel, cmdSetParallel_Click() swaps it in and
// cmdCancelParallelPort_Click() swaps it out; showing one without hiding the other would draw them
// on top of each other.
QWidget *frmPreferences::createAlertPage()
{
    // The parallel-port panel takes the page's height.
    const auto [alert, box, grid] =
        framedPage("tabAlert", "fraAlertSettings", QStringLiteral("Alert settings"), 8, true);
    chkEnableAlert = checkBox(box, "chkEnableAlert", QStringLiteral("Enable alert on fault"));
    connect(chkEnableAlert, &QCheckBox::toggled, this, &frmPreferences::chkEnableAlert_Click);
    grid->addWidget(chkEnableAlert, 0, 0, 1, 3);
    // No key filter here, so a letter or a minus sign can be typed, but the field's own correction
    // then turns the text into 1.
    txtAlertMinActivation = minuteField(box, QStringLiteral("txtAlertMinActivation"), false);
    lblAlertAttivation = label(box, QStringLiteral("Alert attivation time (min.)"), txtAlertMinActivation);
    lblAlertAttivation->setObjectName(QStringLiteral("lblAlertAttivation"));
    grid->addWidget(lblAlertAttivation, 1, 0);
    grid->addWidget(txtAlertMinActivation, 1, 1, Qt::AlignLeft);

    fraAlertType = frame(box, "fraAlertType", QStringLiteral("Fault to alert "));
    auto *kinds = new QGridLayout(fraAlertType);
    // Pointers to members let one loop create the boxes and store each in its named field. Box n
    // lands in row n / 3 and column n % 3, so Mains, with n = 4, stands in row 1, column 1.
    const struct
    {
        QCheckBox *frmPreferences::*box;
        const char *name;
        const char *caption;
    } alertBoxes[] = {
        {&frmPreferences::chkAlertProtection, "chkAlertProtection", "Protection"},
        {&frmPreferences::chkAlertReady, "chkAlertReady", "Ready"},
        {&frmPreferences::chkAlertTemp, "chkAlertTemp", "Temperature"},
        {&frmPreferences::chkAlertLoad, "chkAlertLoad", "Impedance"},
        {&frmPreferences::chkAlertMains, "chkAlertMains", "Mains"},
        {&frmPreferences::chkAlertLink, "chkAlertLink", "Link"},
    };
    int n = 0;
    for (const auto &a : alertBoxes) {
        this->*a.box = checkBox(fraAlertType, a.name, QLatin1String(a.caption));
        kinds->addWidget(this->*a.box, n / 3, n % 3);
        ++n;
    }

    fraParallelSettings = frame(box, "fraParallelSettings", QStringLiteral("Amplifier parallel port settings"));
    auto *panel = new QGridLayout(fraParallelSettings);
    lvwParallelPort = new QListWidget(fraParallelSettings);
    lvwParallelPort->setObjectName(QStringLiteral("lvwParallelPort"));
    lvwParallelPort->setFlow(QListView::TopToBottom);
    lvwParallelPort->setWrapping(true);
    lvwParallelPort->setResizeMode(QListView::Adjust);
    lvwParallelPort->setUniformItemSizes(true);
    lvwParallelPort->setSpacing(1);
    // The 99 devices run on in columns to the right.
    lvwParallelPort->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdOkParallelPort = button(fraParallelSettings, "cmdOkParallelPort", QStringLiteral("OK"));
    cmdCancelParallelPort = button(fraParallelSettings, "cmdCancelParallelPort", QStringLiteral("Cancel"));
    connect(cmdOkParallelPort, &QPushButton::clicked, this, &frmPreferences::cmdOkParallelPort_Click);
    connect(cmdCancelParallelPort, &QPushButton::clicked, this, &frmPreferences::cmdCancelParallelPort_Click);
    panel->addWidget(lvwParallelPort, 0, 0, 1, 3);
    panel->setColumnStretch(0, 1);
    panel->addWidget(cmdOkParallelPort, 1, 1);
    panel->addWidget(cmdCancelParallelPort, 1, 2);
    // The panel lies over the fault kinds, in the same place.
    grid->addWidget(fraAlertType, 2, 0, 1, 3, Qt::AlignTop);
    grid->addWidget(fraParallelSettings, 2, 0, 1, 3);
    // Row 2 is the one the two frames share; its stretch is what lets the panel use the height
    // left on the page.
    grid->setRowStretch(2, 1);

    chkAlertEnableParallel = checkBox(box, "chkAlertEnableParallel", QStringLiteral("Enable parallel port output"));
    cmdSetParallel = button(box, "cmdSetParallel", QStringLiteral("Set amp. settings..."));
    // The button follows later changes of the box through this connection; its starting state is
    // set in Form_Load().
    connect(chkAlertEnableParallel, &QCheckBox::toggled, cmdSetParallel, &QWidget::setEnabled);
    connect(cmdSetParallel, &QPushButton::clicked, this, &frmPreferences::cmdSetParallel_Click);
    grid->addWidget(chkAlertEnableParallel, 3, 0, 1, 2);
    grid->addWidget(cmdSetParallel, 3, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    return alert;
}

// The two fields take any text while it is typed and are checked in SaveAlertSettings() on OK. The
// Restart button is different: it clears the learned averages as soon as it is clicked.
QWidget *frmPreferences::createImpedancePage()
{
    const auto [impedance, box, grid] =
        framedPage("tabImpedance", "fraImpedanceSettings", QStringLiteral("Impedance settings"), 10, false);
    txtPercentage = textBox(box, "txtPercentage");
    txtLoadLearningTime = textBox(box, "txtLoadLearningTime");
    for (QLineEdit *field : {txtPercentage, txtLoadLearningTime}) {
        field->setFixedWidth(90);
        field->setAlignment(Qt::AlignRight);
    }
    cmdRestartLearningTime = button(box, "cmdRestartLearningTime", QStringLiteral("Restart"));
    connect(cmdRestartLearningTime, &QPushButton::clicked, this, &frmPreferences::cmdRestartLearningTime_Click);
    grid->addWidget(label(box, QStringLiteral("Impedance limit percentage"), txtPercentage), 0, 0);
    grid->addWidget(txtPercentage, 0, 1);
    grid->addWidget(label(box, QStringLiteral("Impedance learning time (min.)"), txtLoadLearningTime), 1, 0);
    grid->addWidget(txtLoadLearningTime, 1, 1);
    grid->addWidget(cmdRestartLearningTime, 1, 2);
    grid->setColumnStretch(3, 1);
    return impedance;
}

// ---- opening ----------------------------------------------------------------

void frmPreferences::Form_Load()
{
    sstPreferences->setCurrentIndex(0);
    sstE_Mail->setCurrentIndex(0);
    fraParallelSettings->hide();
    chkUseSocket->setChecked(m_network && m_network->UseSocket());
    // The lists are filled before the ports in use are shown. Filling clears the combo boxes and
    // would wipe out the texts that showSerialPortState() and loadSmsSettings() put there.
    ListSerialPorts();
    showSerialPortState();

    loadEMailSettings();
    // Called directly because toggled is sent on a change only. A flag stored as off leaves the
    // new box unticked, no signal comes, and the dependent controls would stay enabled. The same
    // holds for the two fault pages below.
    EnablePeriodicEMail(chkEmailPeriodically->isChecked());
    EnableEMailFaultConditions(emailFaults.onFault->isChecked());
    loadSmsSettings();
    EnableSMSFaultConditions(smsFaults.onFault->isChecked());

    // Centred on the main window.
    if (m_owner) {
        // The top left corner is the main window's centre less half of this window's size: a
        // centre at 800, 500 and a size of 640 by 430 put it at 480, 285.
        const QRect main = m_owner->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    if (m_gsm)
        m_gsm->setIniFile(SettingsFile::defaultPath());
    ShowAlertSettings();
    // A working copy. Ticks accepted in the panel change this copy, and Monitoring receives it in
    // SaveAlertSettings(), so cancelling the window leaves the assignment in force untouched.
    m_parallelPortSelection = Monitoring.ParallelPortAmp;
    cmdSetParallel->setEnabled(chkAlertEnableParallel->isChecked());
    // The modem starts once the window is on screen (showEvent): its start
    // takes seconds, and the operator sees the settings meanwhile.
}

// A window can be shown more than once, for example after being hidden, so m_modemStarted limits
// the automatic start to the first time. The zero-length timer defers the start until control is
// back in the event loop, so the modem's wait does not run inside the show event.
void frmPreferences::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_modemStarted)
        return;
    m_modemStarted = true;
    QTimer::singleShot(0, this, &frmPreferences::startModem);
}

// The modem pointer is tested when the action runs and not when it is queued, because another
// exchange can lie between the two.
void frmPreferences::startModem()
{
    runWhenModemFree([this] {
        if (m_gsm)
            m_gsm->openPort();
    });
}

// An open port appears as "COM3: " and a closed one as an empty box. Without a network control the
// starting values 0 and false stand, which gives the empty box too.
void frmPreferences::showSerialPortState()
{
    qint16 port = 0;
    bool open = false;
    if (m_network)
        m_network->ComStatus(port, open);
    // The index is set before the text, because changing the index of an editable list rewrites
    // its text. The other way round the port name would be lost.
    cmbSeriali->setCurrentIndex(-1);
    cmbSeriali->setEditText(open ? portName(port) + QStringLiteral(": ") : QString());
}

void frmPreferences::loadEMailSettings()
{
    const SettingsFile file;
    txtEMailSender->setText(file.readText(Setting::EMailSenderAddress));
    txtSMTPserver->setText(file.readText(Setting::EMailSmtp));
    // This table starts at 0 and the boxes at 1, hence receivers[i - 1]: box 1 takes
    // EMailReceiverAddress1 and box 3 takes EMailReceiverAddress3.
    const Setting receivers[] = {Setting::EMailReceiverAddress1, Setting::EMailReceiverAddress2,
                                 Setting::EMailReceiverAddress3};
    for (int i = 1; i <= 3; ++i)
        txtEMailReceiver[i]->setText(file.readText(receivers[i - 1]));
    chkEmailPeriodically->setChecked(file.readFlag(Setting::EMailPeriodically));
    for (int day = 0; day < 7; ++day)
        weekDays[day]->setChecked(file.readFlag(periodicDaySetting(day)));
    if (const auto time = file.readTimeOfDay(Setting::EMailTime))
        DTPicker1->setTime(*time);
    emailFaults.onFault->setChecked(file.readFlag(Setting::EMailSendOnFault));
    for (int kind = 0; kind < FaultKinds; ++kind)
        emailFaults.sendOn[kind]->setChecked(file.readFlag(sendOnSetting(NoticeChannel::EMail, faultKind(kind))));
    // Where readRaw() returns nothing, the default from createFaultConditions() stays. A stored
    // text that is no whole number from 1 to 32767 is replaced by 1 through the field's own
    // handler.
    for (int kind = 0; kind < FaultKinds; ++kind)
        if (const auto text = file.readRaw(faultTimeSetting(NoticeChannel::EMail, faultKind(kind))))
            emailFaults.minutes[kind]->setText(platform::localeDigits(*text));
}

void frmPreferences::loadSmsSettings()
{
    const SettingsFile file;
    txtSMSServiceCenter->setText(file.readText(Setting::GsmSmsCenterNumber));
    txtSMSPin->setText(file.readText(Setting::GsmPin));
    const std::optional<QString> port = file.readRaw(Setting::GsmPort);
    // A stored 7 becomes "COM7", the form the list items have, so that findText() can match it.
    // Without a match the index is -1 and the text alone carries the port.
    const QString shown = port ? QStringLiteral("COM") + *port : QString();
    const int index = cmbSMSSerial->findText(shown);
    cmbSMSSerial->setCurrentIndex(index);
    // A stored port that is not on this machine now is still shown, so that the
    // next save keeps it.
    cmbSMSSerial->setEditText(shown);
    txtSMSReceiverNumber[1]->setText(file.readText(Setting::SmsReceiverNumber1));
    txtSMSReceiverNumber[2]->setText(file.readText(Setting::SmsReceiverNumber2));
    smsFaults.onFault->setChecked(file.readFlag(Setting::SmsSendOnFault));
    for (int kind = 0; kind < FaultKinds; ++kind)
        smsFaults.sendOn[kind]->setChecked(file.readFlag(sendOnSetting(NoticeChannel::Sms, faultKind(kind))));
    for (int kind = 0; kind < FaultKinds; ++kind)
        if (const auto text = file.readRaw(faultTimeSetting(NoticeChannel::Sms, faultKind(kind))))
            smsFaults.minutes[kind]->setText(platform::localeDigits(*text));
}

// Takes the values from the running Monitoring structure and not from the file, so the page shows
// what the program is working with at this moment.
void frmPreferences::ShowAlertSettings()
{
    using K = MonitoringSettings;
    const MonitoringSettings &m = Monitoring;
    chkEnableAlert->setChecked(m.UseAlert);
    txtAlertMinActivation->setText(platform::localeWhole(m.MinuteAttivation));
    chkAlertProtection->setChecked(m.AlertOn[K::Protection]);
    chkAlertReady->setChecked(m.AlertOn[K::Ready]);
    chkAlertTemp->setChecked(m.AlertOn[K::Temp]);
    // One box stands for the four load kinds. It shows LoadHigh1 as their representative, because
    // SaveAlertSettings() gives the four the same value.
    chkAlertLoad->setChecked(m.AlertOn[K::LoadHigh1]);
    chkAlertMains->setChecked(m.AlertOn[K::Mains]);
    chkAlertLink->setChecked(m.AlertOn[K::LinkLost]);
    chkAlertEnableParallel->setChecked(m.UseParallel);
    txtPercentage->setText(SettingsFile::displayDecimal(m.LimitPercentage));
    txtLoadLearningTime->setText(platform::localeWhole(m.LearningTime));
    // Comes last so that it overrides the ticks just loaded: with alerts off, the fault kinds and
    // the parallel output are cleared whatever Monitoring holds. An unticked box that stays
    // unticked sends no signal, so the call is needed.
    chkEnableAlert_Click();
}

// ---- enabling rules -----------------------------------------------------------

void frmPreferences::EnablePeriodicEMail(bool enabled)
{
    // The controls inside the frames are switched as well as the frames. Once a child has been
    // disabled by its own call, enabling its frame no longer brings it back, so a control has to
    // be handled in both directions or in neither.
    for (QWidget *w : std::initializer_list<QWidget *>{frmWeekly, frmTime, Label2, DTPicker1})
        w->setEnabled(enabled);
    for (QCheckBox *day : weekDays)
        day->setEnabled(enabled);
}

// Each channel has a slot of its own because toggled carries the new state but not the page it
// belongs to.
void frmPreferences::EnableEMailFaultConditions(bool enabled)
{
    enableFaultConditions(emailFaults, enabled);
}

void frmPreferences::EnableSMSFaultConditions(bool enabled)
{
    enableFaultConditions(smsFaults, enabled);
}

// Frame and rows are switched together for the same reason as in EnablePeriodicEMail(): a row
// disabled by its own call does not come back with the frame.
void frmPreferences::enableFaultConditions(FaultConditions &page, bool enabled)
{
    page.frame->setEnabled(enabled);
    for (int kind = 0; kind < FaultKinds; ++kind) {
        page.sendOn[kind]->setEnabled(enabled);
        page.minutes[kind]->setEnabled(enabled);
    }
}

// Switching alerts off does more than grey out the page: it unticks the fault kinds and the
// parallel output, so saving in that state stores them as off. Switching alerts on again enables
// the controls but does not bring the ticks back. Unticking the parallel box also disables
// cmdSetParallel through that box's own connection.
void frmPreferences::chkEnableAlert_Click()
{
    const bool enabled = chkEnableAlert->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{txtAlertMinActivation, lblAlertAttivation,
                                                        chkAlertEnableParallel, fraAlertType, chkAlertLoad,
                                                        chkAlertMains, chkAlertTemp, chkAlertLink,
                                                        chkAlertProtection, chkAlertReady})
        w->setEnabled(enabled);
    if (enabled)
        return;
    for (QCheckBox *box : {chkAlertEnableParallel, chkAlertLoad, chkAlertMains, chkAlertTemp, chkAlertProtection,
                           chkAlertReady, chkAlertLink})
        box->setChecked(false);
}

// Serves two kinds of widget: the hub port list, told by its address, and anything else the filter
// is installed on, which is treated as a minute field. Installing it on another sort of control
// would limit that control to digits. Returning true swallows the key; false lets the widget have
// it.
bool frmPreferences::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == cmbSeriali || watched == cmbSeriali->lineEdit()) {
        // Moving the focus on and opening the list stay possible.
        const bool keep = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_F4
                          || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
        return !keep;
    }
    // The fault-delay fields take digits and Backspace; other characters are
    // dropped (editing and moving keys carry no character and pass).
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false;
    const QChar c = text.at(0);
    // Control characters, such as those of Enter or Ctrl+V, are not printable and pass; pasted
    // text is then judged by the field's textChanged handler. A typed 7 goes through, a minus sign
    // or a letter does not.
    if (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return true;
    return false;
}

// ---- serial ports -----------------------------------------------------------

QList<int> frmPreferences::machineSerialPorts()
{
    // Devices are compared by canonical path on both sides, so a COM number mapped through a
    // symbolic link still matches. If the link leads to /dev/ttyUSB0 and the system lists
    // /dev/ttyUSB0, the number is offered.
    QSet<QString> present;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        present.insert(QFileInfo(info.systemLocation()).canonicalFilePath());
    QList<int> ports;
    for (int port = 1; port <= kLastProbedPort; ++port) {
        const QString path = platform::SerialControl::devicePathFor(port);
        if (path.isEmpty())
            continue;
        const QString device = QFileInfo(path).canonicalFilePath();
        // canonicalFilePath() returns an empty string for a path that does not exist, so a number
        // mapped to a device that is not plugged in drops out here.
        if (device.isEmpty())
            continue;
        // The system does not list pseudo-terminals as serial ports; one that a
        // port is mapped to stands in for a real line.
        if (present.contains(device) || device.startsWith(QLatin1String("/dev/pts/")))
            ports.append(port);
    }
    return ports;
}

// Both lists offer the same ports; one already in use by the other control is not left out.
void frmPreferences::ListSerialPorts()
{
    cmbSeriali->clear();
    cmbSMSSerial->clear();
    for (int port : machineSerialPorts()) {
        cmbSeriali->addItem(portName(port));
        cmbSMSSerial->addItem(portName(port));
    }
}

// Moves the network link to the picked port straight away and stores the number only after
// CommPort() has reported success, so a failed attempt leaves the stored port as it was. The state
// before the attempt is read first, because going back needs to know which port was open, if one
// was.
void frmPreferences::cmbSeriali_Click()
{
    const QString text = cmbSeriali->currentText();
    if (text.isEmpty() || !m_network)
        return;
    qint16 previous = 0;
    bool wasOpen = false;
    m_network->ComStatus(previous, wasOpen);
    bool numeric = false;
    const int port = text.mid(3).toInt(&numeric);
    // The range is tested before the cast, and && keeps CommPort() from being called at all for a
    // number that a qint16 cannot hold.
    if (numeric && port >= 1 && port <= std::numeric_limits<qint16>::max()
        && m_network->CommPort(static_cast<qint16>(port))) {
        // The link is on the new port by now. If the write fails the operator is told, and the
        // link stays where it is.
        SettingsFile file;
        if (const SettingsResult written = file.writeWholeNumber(Setting::PortNumber, port); !written)
            reportWriteFailure(written);
        return;
    }
    // The link goes back on the port it was on before the message is shown, so
    // that the plant is not left unreachable while the operator reads it.
    QString message = QStringLiteral("Can not open Serial port ") + text + QStringLiteral(".");
    // Stays false when no port was open before, so the box ends up empty, in line with the closed
    // link.
    bool restored = false;
    if (wasOpen) {
        restored = m_network->CommPort(previous);
        if (!restored)
            message += QStringLiteral("\r\nThe link could not be opened again on ") + portName(previous)
                       + QStringLiteral(" either.");
    }
    cmbSeriali->setCurrentIndex(-1);
    cmbSeriali->setEditText(restored ? portName(previous) + QStringLiteral(": ") : QString());
    Ui::msgBox(message, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
}

// Queued, since the operator can pick a port while a signal query is still waiting for its answer.
void frmPreferences::cmbSMSSerial_Click()
{
    runWhenModemFree([this] { RestartGSMModem(); });
}

// Saves the SMS page before starting the modem, because the control is given the path of
// settings.ini and not the contents of the boxes. The page is read back afterwards so that the
// boxes agree with the file.
void frmPreferences::RestartGSMModem()
{
    // Saving can open a message box and the start can wait for the modem. Events run during both,
    // and the window may be closed and deleted meanwhile.
    const QPointer<frmPreferences> self(this);
    platform::BusyCursor busy;
    SaveSMSSettings();
    if (!self || !m_gsm)
        return;
    m_gsm->setIniFile(SettingsFile::defaultPath());
    m_gsm->openPort();
    if (!self)
        return;
    // The modem's start may have filled in the centre number or changed the PIN.
    const SettingsFile file;
    txtSMSServiceCenter->setText(file.readText(Setting::GsmSmsCenterNumber));
    txtSMSPin->setText(file.readText(Setting::GsmPin));
}

// ---- the modem ----------------------------------------------------------------

bool frmPreferences::modemFree() const
{
    // The control's own flag covers exchanges started elsewhere, such as a fault SMS from the main
    // window. The window's two flags cover the rest of an action, for instance the saving that
    // precedes opening the port, when no exchange is under way yet. Without a modem control the
    // last test is skipped, and the actions meet the null pointer in their own checks.
    return !m_modemActionRunning && !m_signalQueryRunning && !(m_gsm && m_gsm->exchangeInProgress());
}

// An action goes through the list even when the modem is idle, so a new one cannot overtake one
// that is waiting. With a free modem and an empty list it has run by the time this returns. Once
// the window is closed, nothing more is accepted.
void frmPreferences::runWhenModemFree(std::function<void()> action)
{
    if (m_closed)
        return;
    m_pendingModem.append(std::move(action));
    runPendingModemActions();
}

// Runs the queued actions one at a time, oldest first. An action can let events run and so lead
// back here; that inner call finds m_modemActionRunning set, starts the retry timer and returns,
// and the outer loop then picks up what was added. Closing the window ends the loop through
// m_closed and the emptied list.
void frmPreferences::runPendingModemActions()
{
    const QPointer<frmPreferences> self(this);
    while (!m_closed && !m_pendingModem.isEmpty()) {
        if (!modemFree()) {
            // Asked for inside another exchange's wait: it runs once that
            // exchange is over, not nested in it (the modem would refuse it).
            if (!m_modemRetry->isActive())
                m_modemRetry->start();
            return;
        }
        // Taken out into a local before it is called. The action may end with the window deleted,
        // and the list with it, and the function being executed has to outlive both.
        const std::function<void()> action = m_pendingModem.takeFirst();
        m_modemActionRunning = true;
        action();
        // From here on members may be gone. The flag is reset only if the window still exists.
        if (!self)
            return;
        m_modemActionRunning = false;
    }
}

// Asks for the level only while the port is open and nothing else uses the modem. The query waits
// for its answer with events running, so m_signalQueryRunning is set around it: a further tick
// then leaves early, and a click on the test button or the port list goes into the queue.
void frmPreferences::tmrRefreshSignal_Timer()
{
    if (!m_gsm || m_closed)
        return;
    // Another exchange is under way: the level shown stays.
    if (!modemFree())
        return;
    if (!m_gsm->comState()) {
        pbSignalLevel->reset();
        return;
    }
    const QPointer<frmPreferences> self(this);
    m_signalQueryRunning = true;
    const quint8 level = m_gsm->signalLevel();
    if (!self)
        return;
    m_signalQueryRunning = false;
    // 99 is the modem's "not known": the bar stays as it was.
    if (level <= kSignalMaximum)
        pbSignalLevel->setValue(level);
    // Actions that arrived during the query need not wait for the retry timer; the modem has just
    // become free.
    if (!m_pendingModem.isEmpty())
        runPendingModemActions();
}

void frmPreferences::cmdTestSMS_Click()
{
    runWhenModemFree([this] { testSms(); });
}

// The page is saved first because SendSMS() reads the receiver numbers from settings.ini and not
// from the boxes. SendSMS() looks at the control's exchangeInProgress() and not at this window's
// flags, so it is not held up by the action it runs in. It closes the port when it has finished,
// which would leave the signal bar without a modem, hence the start at the end.
void frmPreferences::testSms()
{
    const QPointer<frmPreferences> self(this);
    platform::BusyCursor busy;
    SaveSMSSettings();
    if (!self || !m_owner)
        return;
    // A text that is not empty keeps sendSmsTo() from composing its plant-fault message instead.
    // SendSMS() takes a non-const reference, so a named variable is needed.
    QString text = QStringLiteral("Test SMS OK.");
    m_owner->SendSMS(text);
    if (!self || !m_gsm)
        return;
    // Opened again for the signal level.
    m_gsm->setIniFile(SettingsFile::defaultPath());
    m_gsm->openPort();
}

// ---- the parallel-port panel -------------------------------------------------

void frmPreferences::cmdSetParallel_Click()
{
    fraParallelSettings->show();
    fraParallelSettings->raise();
    fraAlertType->hide();
    cmdSetParallel->hide();
    // Filled anew from the working copy on each opening, so ticks abandoned with the panel's
    // Cancel do not reappear.
    FillParallelPortList();
}

void frmPreferences::FillParallelPortList()
{
    lvwParallelPort->clear();
    for (int id = 1; id <= ParallelItems; ++id) {
        // Device id sits in row id - 1, and cmdOkParallelPort_Click() reads it back by that
        // position. The items must therefore be added in ascending order without gaps, and the
        // list must not be sorted.
        auto *item = new QListWidgetItem(QStringLiteral("Dev. Id.") + platform::localeWhole(id, 2));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(m_parallelPortSelection[id] ? Qt::Checked : Qt::Unchecked);
        lvwParallelPort->addItem(item);
    }
}

void frmPreferences::cmdOkParallelPort_Click()
{
    // Device 5 is read from row 4. The test against count() guards against a list with fewer rows,
    // where item() would return null.
    for (int id = 1; id <= ParallelItems && id <= lvwParallelPort->count(); ++id)
        m_parallelPortSelection[id] = lvwParallelPort->item(id - 1)->checkState() == Qt::Checked;
    // The Cancel handler just swaps the frames back and undoes nothing, so it can close the panel
    // here too, after the ticks have been copied.
    cmdCancelParallelPort_Click();
}

void frmPreferences::cmdCancelParallelPort_Click()
{
    fraAlertType->show();
    fraParallelSettings->hide();
    cmdSetParallel->show();
}

// ---- load learning ------------------------------------------------------------

void frmPreferences::cmdRestartLearningTime_Click()
{
    // Works on the shared Monitoring data at once, so cancelling the window does not bring the
    // averages back. Both channels are reset for each device before the network control is told to
    // start learning again.
    for (int id = SettingsFile::FirstDeviceId; id <= SettingsFile::LastDeviceId; ++id) {
        Monitoring.Ch1Average[id] = -1;
        Monitoring.Ch2Average[id] = -1;
    }
    if (m_network)
        m_network->RestartLearning();
}

// ---- saving -------------------------------------------------------------------

bool frmPreferences::IsPositiveMinutes(const QString &text)
{
    // Accepts 1 to 32767, the positive range of a qint16: 0, 32768 and text that does not convert
    // are refused. The value is looked at only after the conversion has succeeded.
    qint32 value = 0;
    return platform::numericToInt32(text, &value) && value > 0 && value <= std::numeric_limits<qint16>::max();
}

// Makes its checks before the first write, so a refused page adds nothing to the batch. Sender,
// server and a receiver are demanded only when the periodic or the fault notice is on; with both
// off, empty fields are accepted and stored. Opening and committing the batch is the caller's
// business.
bool frmPreferences::SaveEMailSettings(SettingsFile &file)
{
    const bool notify = chkEmailPeriodically->isChecked() || emailFaults.onFault->isChecked();
    const bool anyReceiver = !txtEMailReceiver[1]->text().isEmpty() || !txtEMailReceiver[2]->text().isEmpty()
                             || !txtEMailReceiver[3]->text().isEmpty();
    if (notify && (txtEMailSender->text().isEmpty() || txtSMTPserver->text().isEmpty() || !anyReceiver)) {
        Ui::msgBox(QStringLiteral("To proceed 'Sender E-Mail address', 'SMTP Server' and at least one 'Receiver "
                                  "E-Mail address' must be provided."),
                   MsgButtons::Ok, MsgIcon::Exclamation, kWarning);
        return false;
    }
    if (!platform::AnsiGuard::accepts({txtEMailSender, txtSMTPserver, txtEMailReceiver[1], txtEMailReceiver[2],
                                       txtEMailReceiver[3]}))
        return false;
    file.writeText(Setting::EMailSenderAddress, txtEMailSender->text());
    file.writeText(Setting::EMailSmtp, txtSMTPserver->text());
    file.writeText(Setting::EMailReceiverAddress1, txtEMailReceiver[1]->text());
    file.writeText(Setting::EMailReceiverAddress2, txtEMailReceiver[2]->text());
    file.writeText(Setting::EMailReceiverAddress3, txtEMailReceiver[3]->text());
    file.writeFlag(Setting::EMailPeriodically, chkEmailPeriodically->isChecked());
    for (int day = 0; day < 7; ++day)
        file.writeFlag(periodicDaySetting(day), weekDays[day]->isChecked());
    file.writeTimeOfDay(Setting::EMailTime, DTPicker1->time());
    file.writeFlag(Setting::EMailSendOnFault, emailFaults.onFault->isChecked());
    for (int kind = 0; kind < FaultKinds; ++kind)
        file.writeFlag(sendOnSetting(NoticeChannel::EMail, faultKind(kind)), emailFaults.sendOn[kind]->isChecked());
    for (int kind = 0; kind < FaultKinds; ++kind) {
        // The conversion's result is not tested here, because the field's textChanged handler has
        // already replaced anything outside 1 to 32767.
        qint32 minutes = 1;
        platform::numericToInt32(emailFaults.minutes[kind]->text(), &minutes);
        file.writeMinutes(faultTimeSetting(NoticeChannel::EMail, faultKind(kind)), minutes);
    }
    return true;
}

// Saves the SMS page in a batch of its own, for the modem restart and the SMS test, which need the
// file up to date before OK is pressed. A refused page returns before commitBatch().
bool frmPreferences::SaveSMSSettings()
{
    SettingsFile file;
    file.beginBatch();
    if (!SaveSMSSettings(file))
        return false;
    const SettingsResult result = file.commitBatch();
    if (!result)
        reportWriteFailure(result);
    return result.ok;
}

// Adds the page to a batch that the caller has opened and will commit, either the overload above
// or cmdOk_Click(). A receiver number and a port are demanded only while the fault notice is on,
// so the page can be saved half filled when it is off.
bool frmPreferences::SaveSMSSettings(SettingsFile &file)
{
    if (smsFaults.onFault->isChecked()) {
        QString problem;
        if (txtSMSReceiverNumber[1]->text().isEmpty() && txtSMSReceiverNumber[2]->text().isEmpty())
            problem = QStringLiteral("To proceed 'Receiver Number(1)' or 'Receiver Number(2)' must be filled.");
        else if (cmbSMSSerial->currentText().isEmpty())
            problem = QStringLiteral("Incorrect GSM Modem Serial Port selection.");
        if (!problem.isEmpty()) {
            Ui::msgBox(problem, MsgButtons::Ok, MsgIcon::Exclamation, kWarning);
            return false;
        }
    }
    if (!platform::AnsiGuard::accepts({txtSMSPin, txtSMSServiceCenter, txtSMSReceiverNumber[1],
                                       txtSMSReceiverNumber[2]}))
        return false;
    // "COM7" stores 7; no port stores an empty value.
    const QString port = cmbSMSSerial->currentText().mid(3);
    bool numeric = false;
    const int number = port.toInt(&numeric);
    if (numeric)
        file.writeWholeNumber(Setting::GsmPort, number);
    else
        file.writeEmpty(Setting::GsmPort);
    // The modem's fixed parameters, as the GSM control requires them.
    for (Setting fixed : {Setting::GsmBaudRate, Setting::GsmParity, Setting::GsmDataBit, Setting::GsmStopBit,
                          Setting::GsmFlowControl})
        file.writeDefault(fixed);
    file.writeText(Setting::GsmPin, txtSMSPin->text());
    file.writeDefault(Setting::GsmAutoAnswerRings);
    file.writeDefault(Setting::GsmReceiveGain);
    file.writeDefault(Setting::GsmTransmitGain);
    file.writeText(Setting::GsmSmsCenterNumber, txtSMSServiceCenter->text());
    file.writeText(Setting::SmsReceiverNumber1, txtSMSReceiverNumber[1]->text());
    file.writeText(Setting::SmsReceiverNumber2, txtSMSReceiverNumber[2]->text());
    file.writeFlag(Setting::SmsSendOnFault, smsFaults.onFault->isChecked());
    for (int kind = 0; kind < FaultKinds; ++kind) {
        file.writeFlag(sendOnSetting(NoticeChannel::Sms, faultKind(kind)), smsFaults.sendOn[kind]->isChecked());
        qint32 minutes = 1;
        platform::numericToInt32(smsFaults.minutes[kind]->text(), &minutes);
        file.writeMinutes(faultTimeSetting(NoticeChannel::Sms, faultKind(kind)), minutes);
    }
    return true;
}

// Tells the operator what is wrong and leads to the field: it climbs from the field through its
// parents until it meets a page of the outer tab control, then selects that page. The result is
// false in each case, so a caller can refuse and leave in a single return statement.
bool frmPreferences::refuseField(QLineEdit *field, const QString &message)
{
    const QPointer<frmPreferences> self(this);
    Ui::msgBox(message, MsgButtons::Ok, MsgIcon::Exclamation, kWarning);
    if (!self)
        return false;
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        // indexOf() gives -1 for a widget that is not a page, so frames on the way up are passed
        // over. From txtPercentage the climb passes fraImpedanceSettings and stops at
        // tabImpedance, index 4.
        const int index = sstPreferences->indexOf(w);
        if (index >= 0) {
            sstPreferences->setCurrentIndex(index);
            break;
        }
    }
    // Comes after the change of page, since a field on a hidden page cannot take the focus.
    field->setFocus();
    return false;
}

// Checks its three numeric fields before it assigns anything, so a refused entry leaves Monitoring
// as it was. After that the page is copied into Monitoring, the socket choice goes to the network
// control, and the main window adds its settings to the caller's batch. The new values are in
// force from that moment, before cmdOk_Click() commits.
bool frmPreferences::SaveAlertSettings(SettingsFile &file)
{
    const QString activation = QStringLiteral("Please, specify the activation minute correctly.");
    const QString percentage = QStringLiteral("Please, specify the load percentage correctly.");
    const QString learning = QStringLiteral("Please, specify the load learning time correctly.");
    // Both limits belong to the qint16 members assigned further down; with them tested first, the
    // casts cannot cut a value off.
    constexpr qint32 Max16 = std::numeric_limits<qint16>::max();
    constexpr qint32 Min16 = std::numeric_limits<qint16>::min();

    qint32 minutes = 0;
    if (!platform::numericToInt32(txtAlertMinActivation->text(), &minutes) || minutes < Min16 || minutes > Max16)
        return refuseField(txtAlertMinActivation, activation);
    // Serves the check for 0 to 100 only. What is stored comes from numericValue() as a double, so
    // that a fraction in the text is not lost.
    qint32 wholePercent = 0;
    if (!platform::isNumeric(txtPercentage->text()))
        return refuseField(txtPercentage, percentage);
    // A text beyond what a 16-bit whole number holds is refused like any other
    // out of range.
    if (!platform::numericToInt32(txtPercentage->text(), &wholePercent) || wholePercent < 0 || wholePercent > 100)
        return refuseField(txtPercentage, percentage);
    qint32 learningTime = 0;
    if (!platform::isNumeric(txtLoadLearningTime->text())
        || !platform::numericToInt32(txtLoadLearningTime->text(), &learningTime) || learningTime > Max16)
        return refuseField(txtLoadLearningTime, learning);
    // Kept apart from the test above to give its own message: 40000 is answered with the general
    // text, 0 with the one that names the minimum.
    if (learningTime <= 0)
        return refuseField(txtLoadLearningTime, QStringLiteral("The minimum learning time is one minute!"));
    double percent = 0;
    platform::numericValue(txtPercentage->text(), &percent);

    using K = MonitoringSettings;
    MonitoringSettings &m = Monitoring;
    m.UseParallel = chkAlertEnableParallel->isChecked();
    m.UseAlert = chkEnableAlert->isChecked();
    m.LimitPercentage = static_cast<float>(percent);
    m.MinuteAttivation = static_cast<qint16>(minutes);
    m.LearningTime = static_cast<qint16>(learningTime);
    m.AlertOn[K::Temp] = chkAlertTemp->isChecked();
    m.AlertOn[K::Ready] = chkAlertReady->isChecked();
    m.AlertOn[K::Protection] = chkAlertProtection->isChecked();
    m.AlertOn[K::Mains] = chkAlertMains->isChecked();
    // The single Impedance box governs the high and low load kinds together, which is why
    // ShowAlertSettings() can read back just one of them.
    for (int kind : {K::LoadHigh1, K::LoadHigh2, K::LoadLow1, K::LoadLow2})
        m.AlertOn[kind] = chkAlertLoad->isChecked();
    m.AlertOn[K::LinkLost] = chkAlertLink->isChecked();
    if (m_network)
        m_network->setUseSocket(chkUseSocket->isChecked());
    // Here the panel's working copy takes effect. It runs from device 1, as the panel does, and
    // leaves entry 0 alone.
    for (int id = 1; id <= ParallelItems; ++id)
        m.ParallelPortAmp[id] = m_parallelPortSelection[id];
    if (!m_owner)
        return false;
    const QPointer<frmPreferences> self(this);
    m_owner->WriteSettings(file);
    if (!self || !m_owner)
        return false;
    // Has to follow the assignments above, because it reads ParallelPortAmp and UseParallel from
    // Monitoring to mark the devices in the plant tree.
    m_owner->UpdateParallelSettings();
    return true;
}

// ---- closing ------------------------------------------------------------------

void frmPreferences::cmdOk_Click()
{
    const QPointer<frmPreferences> self(this);
    // Each page is checked in turn and kept once it passes; a refused page
    // stops the rest. What was kept is one write of settings.ini, so a kill
    // or a full disk leaves every key of the click or none, and a failed
    // save is reported once. The window then stays open, for another try.
    SettingsFile file;
    file.beginBatch();
    // && stops at the first page that is refused. self is tested between the pages because a
    // message box may have outlived the window, and the next save is a member call.
    const bool checked = SaveEMailSettings(file) && self && SaveSMSSettings(file) && self
                         && SaveAlertSettings(file) && self && m_owner;
    // Also reached after a refusal: if the SMS page is turned down, the mail page that passed
    // before it is still written. The batch lives in a local variable, so this works even if the
    // window is gone.
    const SettingsResult result = file.commitBatch();
    if (!result)
        reportWriteFailure(result);
    if (!checked || !result || !self || !m_owner)
        return;
    // The main window takes over the new schedule and fault settings only once the batch has been
    // written; after a refusal or a failed save it keeps working with the old ones.
    NextPeriodicEMailTime = m_owner->GetNextPeriodicEMail();
    m_owner->GetFaultEMailSettings();
    m_owner->GetFaultSMSSettings();
    close();
}

// Drops the edits not yet saved. What took effect before stays: a port already picked, the SMS
// page saved by a test, a restarted learning period.
void frmPreferences::cmdCancel_Click()
{
    close();
}

// Does its work once, however many close events arrive. m_closed is set before anything else is
// taken down, so a timer handler or a modem action that runs late finds it and leaves.
void frmPreferences::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    tmrRefreshSignal->setEnabled(false);
    m_modemRetry->setEnabled(false);
    // Emptied before the port is closed below, so that no waiting action opens the modem again
    // behind the closed window.
    m_pendingModem.clear();
    platform::OpenWindows::remove(this);
    // Counterpart of setTimerEnable(false) in mnuPreferences_Click(): the network timer rests
    // while the window is open, and without this call it would stay off.
    if (m_network)
        m_network->setTimerEnable(true);
    // Also ends a modem start or query still waiting: it finds the port closed.
    if (m_gsm)
        m_gsm->closePort();
}
