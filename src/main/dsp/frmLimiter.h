#pragma once
// The limiter window of one channel of an R-series amplifier with DSP: the
// peak limiter (on/off, automatic time, maximum output in volts peak, attack
// and release), the power limiter (on/off, maximum output in watts, attack and
// release), the release-to-attack links, and the channel's live gain
// reduction, headroom and output power.
//
// The window keeps no settings of its own: it is filled from a copy of the
// amplifier's record and sends every change at once through the network
// control's setters, which transmit it and keep it in the stored
// configuration. It ignores their results; a failed send is not reported.
//
// The main window finds an open limiter window by its name and the Qt
// properties AmplifierId and Channel (LimiterWindows.h opens and feeds them).
#include "CommonEnums.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class GraduedVScale;
class PicToggle;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class VexaSlider;
class ocxTeranox;
class vexalevmon;
struct Amplifiers;

class frmLimiter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    // The window sends through control (the main window's network control);
    // owner is the window that owns it (it stays above its owner).
    explicit frmLimiter(ocxTeranox *control, QWidget *owner = nullptr);
    ~frmLimiter() override;

    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }
    QString AmplifierName() const { return m_amplifierName; }
    void setAmplifierName(const QString &v) { m_amplifierName = v; }
    QString AmplifierModel() const { return m_amplifierModel; }
    void setAmplifierModel(const QString &v) { m_amplifierModel = v; }
    // While false, user changes only update the window's own controls (the
    // arrow-key steps of the two power boxes excepted).
    bool Initialized() const { return m_initialized; }
    void setInitialized(bool v) { m_initialized = v; }

    // Chooses the range of the peak maximum output; set before the window
    // loads (its first fill or show). A family without a peak range keeps
    // the range it had (10 to 250 V in a new window).
    void setAmplifierType(Device_Model model);

    // Fills the window from the record's stored DSP configuration and its
    // limiter-link fields. A record without that configuration or channel
    // leaves the window as it is.
    void SetDspSettings(const Amplifiers &udtAmp);
    // Live readings of the channel.
    void SetGainReduction(double dblValue);
    void SetLimiterParameters(double dblGainReduction, double dblOutPower, double dblOverHead);

    // The peak maximum-output range in volts peak.
    double peakMinOut() const { return m_dblPeakMinOut; }
    double peakMaxOut() const { return m_dblPeakMaxOut; }

    // What a key refused in a time box sounds like (the platform's beep; tests
    // count it).
    static std::function<void()> &beeper();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The two maximum-output faders and their boxes.
    struct MaxOut
    {
        VexaSlider *fader = nullptr;
        QLineEdit *box = nullptr;
        bool power = false;
    };
    // The four time boxes: range, rounding to tens, setter and link.
    struct TimeBox
    {
        QLineEdit *box = nullptr;
        qint32 low = 0;
        qint32 high = 0;
        bool tens = true;
        bool (ocxTeranox::*setter)(qint16, qint16, qint32) = nullptr;
        bool power = false;
        bool attack = false;
    };
    enum Box { PeakAttack, PeakRelease, PowerAttack, PowerRelease };

    void build();
    void ensureLoaded();
    void Form_Load();
    void updateCaption();

    // Fader mapping.
    double low(const MaxOut &m) const;
    double high(const MaxOut &m) const;
    qint16 steps(const MaxOut &m) const;
    double faderValue(const MaxOut &m) const;
    void setFaderFromValue(const MaxOut &m, double value);

    void faderChange(const MaxOut &m);
    void maxOutLeave(const MaxOut &m);
    void SendPeakMaxOut() { sendMaxOut(m_peak); }
    void SendPowerMaxOut() { sendMaxOut(m_power); }
    void sendMaxOut(const MaxOut &m);

    void timeLeave(Box b);
    void SendPeakAttackTime() { sendTime(PeakAttack); }
    void SendPeakReleaseTime() { sendTime(PeakRelease); }
    void SendPowerAttackTime() { sendTime(PowerAttack); }
    void SendPowerReleaseTime() { sendTime(PowerRelease); }
    void sendTime(Box b);

    void linkClick(bool power);
    void factorClick(bool power);
    qint16 linkFactor(bool power) const;
    void toggleClick(PicToggle *toggle);
    void EnableEditing(bool blnEnable);

    // Keys of the six edit boxes; true when the key is taken.
    bool editKey(QLineEdit *box, QKeyEvent *key);
    void arrowStep(QLineEdit *box, bool up);
    // The leave behaviour of a box (focus leaving it, Enter).
    void leave(QLineEdit *box);
    void optModeClick();

    // Runs a call that may wait (a setter): true when the window is still
    // there afterwards.
    template <typename Call>
    bool survives(Call &&call);

    QPointer<ocxTeranox> m_control;
    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
    QString m_amplifierName;
    QString m_amplifierModel;
    bool m_initialized = false;
    bool m_loaded = false;

    double m_dblPeakMinOut = 10.0;
    double m_dblPeakMaxOut = 250.0;
    bool m_blnUpdating = false;
    // An arrow-key step moves the focus about; no leave behaviour meanwhile.
    bool m_stepping = false;

    PicToggle *m_chkEnablePeakLimiter = nullptr;
    PicToggle *m_chkEnablePowerLimiter = nullptr;
    PicToggle *m_chkAutoTime = nullptr;
    GraduedVScale *m_sclPeak = nullptr;
    GraduedVScale *m_sclPower = nullptr;
    MaxOut m_peak;
    MaxOut m_power;
    std::array<TimeBox, 4> m_times{};
    QCheckBox *m_chkPeakLink = nullptr;
    QCheckBox *m_chkPowerLink = nullptr;
    QComboBox *m_cmbPeakLinkFactor = nullptr;
    QComboBox *m_cmbPowerLinkFactor = nullptr;
    QLineEdit *m_txtGainReduction = nullptr;
    QLineEdit *m_txtOverHead = nullptr;
    QLineEdit *m_txtPowerOut = nullptr;
    vexalevmon *m_lvlGainReduction = nullptr;
    std::array<QRadioButton *, 2> m_optMode{};
    QLabel *m_lblWarning = nullptr;
    QLabel *m_lblWarningMessage = nullptr;
    VexaSlider *m_sldROut = nullptr;
    QLabel *m_lblROut = nullptr;
};
