#pragma once
// The monitor control of one R-series amplifier: the front panel ("Controller"),
// the temperature history and events ("History"), the amplifier settings with
// presets and lock level ("Settings") and the DSP pages ("DSP Common",
// "DSP CH1", "DSP CH2"). It never talks to the amplifier: the host pushes state
// into the members below and turns each signal into a command. Pushes raise
// nothing, except Bridged and SetLink, which run the link box and raise LinkCh12.
//
// Channels are counted from 0 in the members (0 = channel 1), from 1 in the
// Mute signal and the DSP requests; VolumeChange carries a fader index from 0.
// Attenuation is in dB, 0 to 30, one step per dB. Members that can fail (an
// index that names no element, a list that shows no number) return false or
// set *ok to false and keep what they had set so far.
#include <CommonEnums.h>
#include <MonitorTypes.h>
#include <PropertyBag.h>

#include <QHash>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <array>
#include <functional>

class DSPConfig;
class GraduedVScale;
class PicToggle;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TransPicBox;
class VexaSlider;
class vexalevmon;

namespace monitor {
class HistoryPage;
}

class Amp_R : public QWidget
{
    Q_OBJECT
public:
    explicit Amp_R(QWidget *parent = nullptr);
    ~Amp_R() override;

    static constexpr qint16 Valori = 30;
    enum Tab { TabController = 0, TabHistory, TabSettings, TabDspCommon, TabDspCh1, TabDspCh2 };

    // ---- interface, in its order
    qint16 InputGain(qint16 intCanale, bool *ok = nullptr) const;
    bool setInputGain(qint16 intCanale, qint16 v);
    qint16 MaxOutputVoltage(qint16 intCanale, bool *ok = nullptr) const;
    bool setMaxOutputVoltage(qint16 intCanale, qint16 v);
    qint16 MaxMainsCurrent() const;
    void setMaxMainsCurrent(qint16 v);
    bool ClipLimiter(qint16 intCanale, bool *ok = nullptr) const;
    bool setClipLimiter(qint16 intCanale, bool v);
    bool Gate(qint16 intCanale, bool *ok = nullptr) const;
    bool setGate(qint16 intCanale, bool v);
    double Zout(qint16 intCanale, bool *ok = nullptr) const;
    bool setZout(qint16 intCanale, double z);
    bool AutoClose() const;
    void setNumCanali(qint16) {}
    bool Protection(qint16 intCanale, bool *ok = nullptr) const;
    bool setProtection(qint16 intCanale, bool v);
    bool Signal(qint16 intCanale, bool *ok = nullptr) const;
    bool setSignal(qint16 intCanale, bool v);
    bool Mute(qint16 intCanale) const;
    void setMute(qint16 intCanale, bool v);
    void setBridged(qint16 intCanale, bool v);
    bool PowerOn() const;
    void setPowerOn(bool v);
    qint16 TensioneIn(qint16 intCanale, bool *ok = nullptr) const;
    bool setTensioneIn(qint16 intCanale, qint16 v);
    qint16 TensioneOut(qint16 intCanale, bool *ok = nullptr) const;
    bool setTensioneOut(qint16 intCanale, qint16 v);
    qint16 TemperaturaCanale(qint16 intCanale, bool *ok = nullptr) const;
    bool setTemperaturaCanale(qint16 intCanale, qint16 degrees);
    qint16 Volume(qint16 intCanale, bool *ok = nullptr) const;
    bool setVolume(qint16 intCanale, qint16 attenuation);
    bool SetVolume(qint16 intCanale, qint16 attenuation);
    void setSolo(bool v);
    void SetLink(bool blnValue);
    void setSafe(bool v);
    void setShowNick(bool v); // showNick
    bool setReady(qint16 intChannel, bool v);
    void setRemoteCtrl(bool v);
    void setMains(bool v);
    qint32 Sfondo() const { return m_intSfondo; }
    bool setSfondo(qint32 v);
    bool IsLevmonVisible() const;
    qint16 IdDevice() const { return m_intIdDevice; }
    void setIdDevice(qint16 v);
    void setAmpName(const QString &v);
    // Channels 1-2 only; the other rings are taken and not used. Never fails.
    void SetTemperatures(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                         const QVector<quint8> &btArrTemp12, const QVector<quint8> &btArrTemp34,
                         const QVector<quint8> &btArrTemp56, qint16 intPuntTempIn);
    QString ampName() const { return m_strAmpName; }
    QString AmpModel() const { return m_strAmpModel; }
    void setAmpModel(const QString &v);
    QString Group() const { return m_strGroup; }
    void setGroup(const QString &v);
    bool addEvent(const QString &strEventName, const QString &strData, qint32 intType);
    void ClearList();
    bool LockOn() const { return m_blnLinkAll; }
    bool RefreshTemperature();
    double ReverseScaleVal(double value, double minVal, double maxVal, qint16 NDiv) const;
    void SetMainDelay(double dblValue);
    void SetMainAes3Gain(double) {}
    void SetPolarity(bool, qint16) {}
    void SetGain(double, qint16) {}
    void SetEnableEq16(bool, qint16) {}
    void SetEnableLimiter(bool, qint16) {}
    void SetEnableOut(bool, qint16) {}
    void SetSourceMode(qint16) {}
    // Loads the DSP pages; false (after the common values and channel 1)
    // when the configuration lacks a channel.
    bool SetDspSettings(const DSPConfig *objDsp);
    qint32 InputSelection() const { return m_intInputSelection; }
    // -1 selects nothing; a value that is no index of the list is refused.
    bool setInputSelection(qint32 v);
    bool DspEnabled() const { return m_blnDspEnabled; }
    void setDspEnabled(bool v);
    void SetEnableIfFails(bool blnValue);
    QString PresetName() const;
    void setPresetName(const QString &v);
    qint16 Idle() const;
    void setIdle(qint16 minutes);
    void SetActivePreset(const QString &strPreset);
    void SetLockLevel(qint16 enValue);
    Device_Model RModel() const { return m_intRModel; }
    void setRModel(Device_Model m);

    // The host form's stored settings: "Sfondo" only.
    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    qint32 lockLevel() const { return m_intLockLevel; }
    monitor::HistoryPage *historyPage() const { return m_history; }

signals:
    void OnOff();
    void Mute(qint16 intCanale, bool intValue);
    void Reset();
    void Solo(qint16 intIdDevice, bool blnValue);
    void VolumeChange(qint16 intCanale, qint16 intValue);
    void VolumesChange(qint16 intVol1, qint16 intVol2, qint16 intVol3, qint16 intVol4, qint16 intVol5,
                       qint16 intVol6);
    void RSettingsChange(qint16 intInGain1, qint16 intInGain2, qint16 intMaxOutVoltage1, qint16 intMaxOutVoltage2,
                         bool blnClipLimiter1, bool blnClipLimiter2, bool blnGate1, bool blnGate2,
                         qint16 intMaxMainsCurrent, qint16 intIdle);
    void LevmonVisibleChanged(bool blnVisible);
    void EqualizerRequested(qint16 intChannel);
    void LimiterRequested(qint16 intChannel);
    void OutputRequested(qint16 intChannel);
    void OpenAllDSPForms(qint16 intChannel);
    void CloseAllDSPForms(qint16 intChannel);
    void IdleChanged(qint16 intValue);
    void InputSelectChanged(qint16 intMode);
    void DspCommonSourceModeChanged(qint16 intMode);
    void DspCommonInputChanged(qint16 intInput);
    void DspFailActionChanged(qint16 intActionType);
    void DspAes3GainChanged(double dblValue);
    void DspCommonIfFailsChanged(qint32 lngValue);
    void DspAuxDelayChanged(qint16 intChannel, double dblValue);
    void DspMainDelayChanged(double dblValue);
    void NetworkRoleChanged(bool blnMaster, bool blnSlave, qint16 intIdMasterToFollow);
    void DspDelayChanged(double dblValue, qint16 intChannel);
    void DspGainChanged(double dblValue, qint16 intChannel);
    void DspEnableEq16(bool blnValue, qint16 intChannel);
    void DspEnableXOver(bool blnValue, qint16 intChannel);
    void DspEnableLimiter(bool blnValue, qint16 intChannel);
    void DspPolarityChanged(bool blnPositive, qint16 intChannel);
    void SavePresetRequested(qint16 intMode);
    void PrintPresetRequested();
    void LoadPresetRequested(qint16 intMode);
    void DspCopyFromOtherChannelRequested(qint16 intChannel);
    void ShowNickName(bool blnShow);
    void SafeChanged(bool blnValue);
    void ChangeLocklevelRequested(qint16 intLevel, const QString &strPwd);
    void LinkCh12(bool blnLink);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A loading guard: true while the control changes its own lists and
    // boxes; the handlers then raise nothing.
    class Updating;

    // Families of typed DSP entries: a base box with its secondary boxes.
    enum class EntryKind { MainDelay, AuxDelay, ChannelDelay, ChannelGain, CommonGain };
    enum class Unit { Ms, Metre, Foot, Us, Mm, Inch, Db };
    struct Family
    {
        EntryKind kind;
        qint16 channel = 0; // 1 or 2 for the per-channel families
        QLineEdit *base = nullptr;
        QLineEdit *second = nullptr; // metres / millimetres
        QLineEdit *third = nullptr;  // feet / inches
        VexaSlider *fader = nullptr; // gain families
    };
    // The families in the order the pages make them.
    enum FamilyIndex { FamCommonGain = 0, FamMainDelay, FamAuxDelay1, FamAuxDelay2, FamGain1, FamDelay1, FamGain2, FamDelay2 };
    struct Entry
    {
        int family;
        Unit unit;
        bool confirmOnFocusLoss = true;
        bool onlyWhileEnabled = false;
    };

    // The level 0 ("All"), 1 ("Medium") or 2 ("None") of a lock level, the
    // same with the presets locked (5 to 7) included; -1 for any other value.
    static int lockBase(qint32 level);

    // Pages.
    void buildController(QWidget *page);
    void buildSettings(QWidget *page);
    void buildDspCommon(QWidget *page);
    void buildDspChannel(QWidget *page, int channel);
    QLineEdit *entryBox(QWidget *page, const QString &name, const QRectF &tw, int family, Unit unit,
                        const QString &unitText);

    // Front panel.
    static qint16 meterStep(qint16 level);
    static QString readoutText(qint16 position);
    void refreshReadout(int i);
    void faderChanged(int i);
    void faderMoved(int i);
    void followLink12(int moved);
    void tickLink12();
    void link12Clicked();
    void muteReleased(int n);
    void muteAllReleased();
    void refreshMuteAll();
    void powerClicked();
    void soloClicked();
    void safeClicked();
    void tabClicked();

    // Settings, presets, lock.
    void onChoice(QComboBox *list, std::function<void(int)> handler);
    static qint16 listNumber(const std::array<QComboBox *, 2> &lists, qint16 intCanale, bool *ok);
    static bool showListNumber(const std::array<QComboBox *, 2> &lists, qint16 intCanale, qint16 v);
    static bool boxTicked(const std::array<QCheckBox *, 2> &boxes, qint16 intCanale, bool *ok);
    static bool tickBox(const std::array<QCheckBox *, 2> &boxes, qint16 intCanale, bool v);
    bool raiseRSettings();
    void inputSelectionChosen(int index);
    void restoreInputSelection();
    void presetSourceChanged();
    qint16 presetMode() const;
    void requestLockLevel();
    void nickClicked();
    void applyTabsAndElements(int base);

    // DSP pages.
    void gainFaderChanged(VexaSlider *fader);
    void polarityClicked(int channel, int option);
    void confirm(int family);
    void confirmSecondary(int family, Unit unit, QLineEdit *box);
    // What leaving a box does: confirming it, unless it is a box that
    // confirms nothing then.
    void focusLost(QLineEdit *box, const Entry &entry);
    void arrowStep(QLineEdit *box, const Entry &entry, bool up);
    QList<QWidget *> dspEntryElements() const;
    const Family &family(int index) const { return m_families[static_cast<size_t>(index)]; }

    QTabWidget *m_tabs = nullptr; // SSTab1
    monitor::HistoryPage *m_history = nullptr;

    // Front panel elements.
    std::array<VexaSlider *, 2> m_faders{}; // ocxvolume
    std::array<QLabel *, 2> m_lblVCh{};
    std::array<vexalevmon *, 2> m_vin{};
    std::array<vexalevmon *, 2> m_vout{};
    std::array<PicToggle *, 2> m_ledSignal{};
    std::array<PicToggle *, 2> m_ledProtect{};
    std::array<QCheckBox *, 2> m_cmdMute{};
    std::array<PicToggle *, 2> m_ledMute{};
    std::array<QLabel *, 2> m_lblZout{};
    vexalevmon *m_termometro = nullptr;
    QLabel *m_lblTemp = nullptr;
    QCheckBox *m_cmdMuteAll = nullptr;
    PicToggle *m_ledMuteAll = nullptr;
    QCheckBox *m_chkLock12 = nullptr;
    PicToggle *m_ledLock12 = nullptr;
    PicToggle *m_ledRemote = nullptr;
    PicToggle *m_ledPower = nullptr;
    PicToggle *m_ledMains = nullptr;
    PicToggle *m_ledSolo = nullptr;
    PicToggle *m_ledReady = nullptr;
    PicToggle *m_ledBridged = nullptr;
    PicToggle *m_cmdOnOff = nullptr;
    PicToggle *m_check1 = nullptr;
    PicToggle *m_chkLocked = nullptr;
    QCheckBox *m_chkAutoClose = nullptr;
    QLabel *m_lblName = nullptr;
    QLabel *m_lblGroup = nullptr;
    QLabel *m_lblDevice = nullptr;
    QLabel *m_lblPreset = nullptr;

    // Settings page.
    std::array<QComboBox *, 2> m_cmbInputGain{};
    std::array<QComboBox *, 2> m_cmbMaxOutputVoltage{};
    std::array<QCheckBox *, 2> m_chkClipLimiter{};
    std::array<QCheckBox *, 2> m_chkGate{};
    QComboBox *m_cmbMaxMainsCurrent = nullptr;
    QComboBox *m_cmbIdle = nullptr;
    QComboBox *m_cmbInputSelection = nullptr;
    std::array<QRadioButton *, 2> m_optDspCommonFails{};
    QLineEdit *m_txtSelectedPreset = nullptr;
    std::array<QRadioButton *, 3> m_optPresetFrom{};
    QPushButton *m_cmdLoadPreset = nullptr;
    QPushButton *m_cmdSave = nullptr;
    QPushButton *m_cmdPrintSettings = nullptr;
    QCheckBox *m_chkShowNickName = nullptr;
    std::array<QRadioButton *, 3> m_optLockLevel{};
    QCheckBox *m_chkLockPreset = nullptr;
    QLineEdit *m_txtCode = nullptr;
    QPushButton *m_cmdSetLockLevel = nullptr;
    QLabel *m_lblCurrentLockLevel = nullptr;

    // DSP pages.
    std::array<QRadioButton *, 3> m_optDspCommonTipoIn{};
    VexaSlider *m_sldDspCommonGain = nullptr;
    QLineEdit *m_txtDspCommonGain = nullptr;
    std::array<QCheckBox *, 2> m_chkDspCommonMaster{};
    QComboBox *m_cmbDspCommonMasterToFollow = nullptr;
    std::array<VexaSlider *, 2> m_sldChGain{};
    std::array<QLineEdit *, 2> m_txtChGain{};
    std::array<std::array<QRadioButton *, 2>, 2> m_optPolarity{};
    std::array<std::array<QFrame *, 2>, 2> m_linePolarity{};
    std::array<QLineEdit *, 2> m_txtChDelayUs{};
    std::vector<Family> m_families;
    QHash<QLineEdit *, Entry> m_entries;

    // State.
    qint16 m_intNumCanali = 2;
    qint16 m_intIdDevice = 0;
    QString m_strAmpName;
    QString m_strGroup;
    QString m_strAmpModel;
    qint16 m_intSfondo = 1;
    bool m_blnLinkAll = false; // no element sets it: the control has no "Link all"
    bool m_blnLink12 = false;
    bool m_blnForcedLink12 = false;
    std::array<qint16, 3> m_intLinkOffset{};
    // The position each fader last had as far as the host knows (see the V/W control).
    std::array<qint16, 2> m_intLastFaderValue{};
    std::array<double, 2> m_dblZout{};
    qint32 m_intInputSelection = -1;
    qint32 m_intLockLevel = 2;
    bool m_blnUpdating = false;
    bool m_blnDspEnabled = false;
    bool m_blnSettingNick = false;
    Device_Model m_intRModel = Device_Model::MODEL_UNKNOWN;
    bool m_settingTabs = false;
    QLineEdit *m_steppingBox = nullptr; // the box an arrow step closes for its span
};
