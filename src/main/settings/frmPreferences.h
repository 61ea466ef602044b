#pragma once
// The preferences: how the system reports faults (e-mail, SMS, on-screen and
// parallel-port alarms) and how it reaches the amplifiers (serial port or
// network, load-impedance learning).
//
// The e-mail and SMS pages live in settings.ini: read when the window opens,
// written on OK. The alarm, socket, learning and parallel-port pages edit the
// main program's monitoring settings, which the main window then writes. Four
// actions take effect at once and Cancel does not undo them: choosing the
// amplifier-link port, choosing the GSM modem port (saves the SMS page and
// restarts the modem), a test SMS (saves the SMS page) and restarting the load
// learning.
//
// While the window is open the GSM modem's port stays open and the signal
// level is asked for every 2 s. Every exchange with the modem waits with the
// event loop running, so the window never calls the modem while another
// exchange is under way: a signal query then keeps the level shown, and a
// modem action the operator asks for runs as soon as the modem is free.
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class ctlGSM;
class frmGroup;
class SettingsFile;
class ocxTeranox;

namespace platform {
class Timer;
}

class frmPreferences : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SignalRefreshMs = 2000;
    static constexpr int FaultKinds = 6;
    static constexpr int ParallelItems = 99;

    // Opens on the main window's controls and settings; the window loads at once.
    explicit frmPreferences(frmGroup *owner);
    ~frmPreferences() override;

    // The serial ports 1 to 100 whose device is on this machine: a device the
    // system lists as a serial port, or a pseudo-terminal a port is mapped to.
    // A port this program holds open is listed too.
    static QList<int> machineSerialPorts();
    // Numeric, and rounded to a whole 16-bit number greater than 0.
    static bool IsPositiveMinutes(const QString &text);

    // ---- controls -------------------------------------------------------------
    QTabWidget *sstPreferences = nullptr;
    QTabWidget *sstE_Mail = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    platform::Timer *tmrRefreshSignal = nullptr;

    // E-MAIL / Settings
    QLineEdit *txtEMailSender = nullptr;
    QLineEdit *txtSMTPserver = nullptr;
    std::array<QLineEdit *, 4> txtEMailReceiver{};   // indexes 1 to 3
    // E-MAIL / Periodical Send
    QCheckBox *chkEmailPeriodically = nullptr;
    QGroupBox *frmWeekly = nullptr;
    std::array<QCheckBox *, 7> weekDays{};           // chkSun to chkSat
    QGroupBox *frmTime = nullptr;
    QLabel *Label2 = nullptr;
    QTimeEdit *DTPicker1 = nullptr;
    // E-MAIL / Fault Send and the SMS page's fault conditions
    struct FaultConditions
    {
        QCheckBox *onFault = nullptr;                // chkEmailOnFault, chkSMSOnFault
        QGroupBox *frame = nullptr;
        std::array<QCheckBox *, FaultKinds> sendOn{};
        std::array<QLineEdit *, FaultKinds> minutes{};
    };
    FaultConditions emailFaults;
    FaultConditions smsFaults;
    // SMS
    QComboBox *cmbSMSSerial = nullptr;
    std::array<QLineEdit *, 3> txtSMSReceiverNumber{}; // indexes 1 and 2
    QLineEdit *txtSMSServiceCenter = nullptr;
    QLineEdit *txtSMSPin = nullptr;
    QPushButton *cmdTestSMS = nullptr;
    QProgressBar *pbSignalLevel = nullptr;
    // HUB CONN
    QCheckBox *chkUseSocket = nullptr;
    QComboBox *cmbSeriali = nullptr;
    // ALERT
    QCheckBox *chkEnableAlert = nullptr;
    QLabel *lblAlertAttivation = nullptr;
    QLineEdit *txtAlertMinActivation = nullptr;
    QGroupBox *fraAlertType = nullptr;
    QCheckBox *chkAlertProtection = nullptr;
    QCheckBox *chkAlertReady = nullptr;
    QCheckBox *chkAlertTemp = nullptr;
    QCheckBox *chkAlertLoad = nullptr;
    QCheckBox *chkAlertMains = nullptr;
    QCheckBox *chkAlertLink = nullptr;
    QCheckBox *chkAlertEnableParallel = nullptr;
    QPushButton *cmdSetParallel = nullptr;
    QGroupBox *fraParallelSettings = nullptr;
    QListWidget *lvwParallelPort = nullptr;
    QPushButton *cmdOkParallelPort = nullptr;
    QPushButton *cmdCancelParallelPort = nullptr;
    // IMPEDANCE
    QLineEdit *txtPercentage = nullptr;
    QLineEdit *txtLoadLearningTime = nullptr;
    QPushButton *cmdRestartLearningTime = nullptr;

    // ---- the operator's actions (tests call them as clicks) ---------------------
    void cmdOk_Click();
    void cmdCancel_Click();
    // A port picked from the list.
    void cmbSeriali_Click();
    void cmbSMSSerial_Click();
    void cmdSetParallel_Click();
    void cmdOkParallelPort_Click();
    void cmdCancelParallelPort_Click();
    void cmdRestartLearningTime_Click();
    void cmdTestSMS_Click();
    void tmrRefreshSignal_Timer();

    // The parallel-port assignment being edited, by device id 1 to 99.
    const std::array<bool, 100> &ParallelPortSelection() const { return m_parallelPortSelection; }
    // Modem actions waiting for the modem to be free.
    int pendingModemActions() const { return static_cast<int>(m_pendingModem.size()); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    QWidget *createEMailPage();
    QWidget *createSmsPage();
    QWidget *createHubPage();
    QWidget *createAlertPage();
    QWidget *createImpedancePage();
    void createFaultConditions(FaultConditions &page, QWidget *parent, int channel);
    QLineEdit *minuteField(QWidget *parent, const QString &name, bool keyFilter);

    void Form_Load();
    void startModem();

    void EnablePeriodicEMail(bool enabled);
    void EnableEMailFaultConditions(bool enabled);
    void EnableSMSFaultConditions(bool enabled);
    void enableFaultConditions(FaultConditions &page, bool enabled);
    void chkEnableAlert_Click();
    void ListSerialPorts();
    void ShowAlertSettings();
    void FillParallelPortList();
    void RestartGSMModem();
    void testSms();
    // Each page checks its fields (a refused one is shown, and false) and
    // writes them into the caller's batch of settings.ini.
    bool SaveEMailSettings(SettingsFile &file);
    bool SaveSMSSettings(SettingsFile &file);
    bool SaveAlertSettings(SettingsFile &file);
    // The SMS page alone, saved at once; a failed save is reported.
    bool SaveSMSSettings();

    void loadEMailSettings();
    void loadSmsSettings();
    // A failed check of the alarm and impedance pages: the warning, then the
    // field's page and the focus on it.
    bool refuseField(QLineEdit *field, const QString &message);
    void showSerialPortState();

    // Runs a modem action now when the modem is free, else once it is.
    void runWhenModemFree(std::function<void()> action);
    void runPendingModemActions();
    bool modemFree() const;

    QPointer<frmGroup> m_owner;
    QPointer<ocxTeranox> m_network;
    QPointer<ctlGSM> m_gsm;
    std::array<bool, 100> m_parallelPortSelection{};
    QList<std::function<void()>> m_pendingModem;
    platform::Timer *m_modemRetry = nullptr;
    bool m_modemActionRunning = false;
    bool m_signalQueryRunning = false;
    bool m_modemStarted = false;
    bool m_closed = false;
};
