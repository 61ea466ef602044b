#pragma once
// The network statistics window: from a moment the operator chooses, how many
// packets the program sends to one amplifier (or to all of them), how many of
// those requests time out, the share that timed out and the packet rate; the
// figures can be saved as a small text report (".sta"). It reads the protocol's
// counters through the network control and sends nothing itself.
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class ocxTeranox;

namespace platform {
class Timer;
}

class frmNetworkStat : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshMs = 100;
    // The counters' row that holds the totals of all amplifiers.
    static constexpr qint16 AllDevices = 100;

    explicit frmNetworkStat(ocxTeranox *control, QWidget *parent = nullptr);
    ~frmNetworkStat() override;

    QComboBox *cmbIdToMonitor = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdStop = nullptr;
    QPushButton *cmdSave = nullptr;
    QLabel *lblStartedAt = nullptr;
    QLabel *lblPacketSent = nullptr;
    QLabel *lblTimeout = nullptr;
    QLabel *lblPercentage = nullptr;
    QLabel *lblFreq = nullptr;
    platform::Timer *tmrRefresh = nullptr;

    // Handlers (the controls and the timer run them; tests call them).
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdSave_Click();
    void tmrRefresh_Timer();

    // The id being measured (AllDevices for all amplifiers).
    qint16 monitoredId() const { return m_intIdToMonitor; }

    // "dd/mm/yy hh:nn:ss" in the user's digits with the date and time
    // separators the locale shows (the report turns the digits to ASCII).
    static QString statDateTime(const QDateTime &dt);
    // The eleven lines of the report, each ended by CR LF, saved at `savedOn`.
    QString reportText(const QDateTime &savedOn) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();

    QPointer<ocxTeranox> m_control;
    qint16 m_intIdToMonitor = AllDevices;
    qint64 m_lngPacketStart = 0;
    qint64 m_lngTimeoutStart = 0;
    QDateTime m_dtStart;
};
