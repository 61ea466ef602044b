#pragma once
// The front panel of one V/W amplifier (two or four channels) inside its
// amplifier window: faders, meters, lamps, mute, link, power, solo and safe on
// the "Controller" tab; temperature history and event list on "History".
// It never talks to the amplifier: the host pushes state into the members
// below, and every operator action comes out as one of the signals. Pushes
// raise nothing, except that setting a link box raises Link.
//
// Channels are counted from 0 in the members (0..3), pairs from 0; the Mute
// signal counts channels from 1, VolumeChange faders from 0. Attenuation is in
// dB, 0 (full level) to 30, in 2 dB steps of the faders. Members that can fail
// (an index that names no element) return false or set *ok to false.
#include "MonitorTypes.h"

#include <PropertyBag.h>

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QTabWidget;
class PicToggle;
class VexaSlider;
class Vexavisualcommander;
class vexalevmon;

namespace monitor {
class HistoryPage;
}

class Amplifiermonitor : public QWidget
{
    Q_OBJECT
public:
    explicit Amplifiermonitor(QWidget *parent = nullptr);

    static constexpr qint16 Valori = 15;

    // ---- interface, in its order
    bool AutoClose() const;
    bool setNumCanali(qint16 n);
    void setSafe(bool v);
    bool Protection(qint16 intCanale, bool *ok = nullptr) const;
    bool setProtection(qint16 intCanale, bool v);
    bool Signal(qint16 intCanale, bool *ok = nullptr) const;
    bool setSignal(qint16 intCanale, bool v);
    // Any index: a get outside 0..3 is false, a let outside it changes no box.
    bool Mute(qint16 intCanale) const;
    void setMute(qint16 intCanale, bool v);
    bool setBridged(qint16 intCanale, bool v);
    bool PowerOn() const;
    void setPowerOn(bool v);
    qint16 TensioneIn(qint16 intCanale, bool *ok = nullptr) const;
    bool setTensioneIn(qint16 intCanale, qint16 v);
    qint16 TensioneOut(qint16 intCanale, bool *ok = nullptr) const;
    // An index above 3 is ignored (true).
    bool setTensioneOut(qint16 intCanale, qint16 v);
    // The bar's level, not the temperature.
    qint16 TemperaturaCanale(qint16 intCanale, bool *ok = nullptr) const;
    bool setTemperaturaCanale(qint16 intCanale, qint16 degrees);
    qint16 Volume(qint16 intCanale, bool *ok = nullptr) const;
    bool setVolume(qint16 intCanale, qint16 attenuation);
    bool SetVolume(qint16 intCanale, qint16 attenuation) { return setVolume(intCanale, attenuation); }
    void setSolo(bool v);
    bool setReady(qint16 intChannel, bool v);
    void setRemoteCtrl(bool v);
    void setMains(bool v);
    qint16 IdDevice() const { return m_intIdDevice; }
    void setIdDevice(qint16 v);
    QString ampName() const { return m_strAmpName; }
    void setAmpName(const QString &v);
    bool SetTemperatures(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                         const QVector<quint8> &btArrTemp12, const QVector<quint8> &btArrTemp34,
                         const QVector<quint8> &btArrTemp56, qint16 intPuntTempIn);
    // 0 = "Link all", 1 = channels 1-2, 2 = channels 3-4; others do nothing.
    void SetLink(qint16 intChannel, bool v);
    QString Group() const { return m_strGroup; }
    void setGroup(const QString &v);
    bool addEvent(const QString &strEventName, const QString &strData, qint32 intType);
    void ClearList();
    bool LockOn() const { return m_blnLinkAll; }
    bool RefreshTemperature();
    bool IsLevmonVisible() const;
    qint32 Sfondo() const { return m_intSfondo; }
    // Refused (false, unchanged) outside the 16-bit range.
    bool setSfondo(qint32 v);

    // The host form's stored settings: "Sfondo" only.
    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    qint16 NumCanali() const { return m_intNumCanali; }
    monitor::HistoryPage *historyPage() const { return m_history; }

signals:
    void OnOff();
    void Mute(qint16 intCanale, bool intValue);
    void Reset();
    void Solo(qint16 intIdDevice, bool blnValue);
    void VolumeChange(qint16 intCanale, qint16 intValue);
    void VolumesChange(qint16 intVol1, qint16 intVol2, qint16 intVol3, qint16 intVol4, qint16 intVol5,
                       qint16 intVol6);
    void Link(qint16 intChannel, bool blnValue);
    void SafeChanged(bool blnValue);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildController(QWidget *page);
    void useTwoChannelLayout();

    static qint16 attenuationOf(qint16 position) { return static_cast<qint16>(30 - 2 * position); }
    static QString readoutText(qint16 position);
    void refreshReadout(int i);

    void faderChanged(int i);
    void faderMoved(int i);
    void followAll(int moved);
    void followPair(int moved);
    bool raiseVolumes();
    void rememberPositions();

    // Sets a link box without running anything; true when its state changed.
    static bool setLinkBox(QCheckBox *box, bool v);
    void runTick(QCheckBox *box);
    void pairBoxClicked(QCheckBox *box);
    void tickLinkAll();
    void tickLink12();
    void tickLink34();
    void muteReleased(int n);
    void muteAllReleased();
    void refreshMuteAll();
    void powerClicked();
    void soloClicked();
    void safeClicked();

    QCheckBox *muteBox(int n) const { return m_cmdMute[static_cast<size_t>(n - 1)]; }
    PicToggle *muteLamp(int n) const { return m_ledMute[static_cast<size_t>(n - 1)]; }

    QTabWidget *m_tabs = nullptr; // SSTab1
    monitor::HistoryPage *m_history = nullptr;
    Vexavisualcommander *m_panel = nullptr; // Vexavisualcommander1
    std::array<VexaSlider *, 4> m_faders{};  // ocxvolume
    std::array<QLabel *, 4> m_lblVCh{};
    std::array<QCheckBox *, 4> m_cmdMute{};
    std::array<PicToggle *, 4> m_ledMute{};
    std::array<PicToggle *, 4> m_ledSignal{};
    std::array<PicToggle *, 4> m_ledProtect{};
    std::array<vexalevmon *, 4> m_vin{};
    std::array<vexalevmon *, 4> m_vout{};
    std::array<vexalevmon *, 2> m_termometro{};
    std::array<QLabel *, 2> m_lblTemp{};
    QCheckBox *m_cmdMuteAll = nullptr;
    PicToggle *m_ledMuteAll = nullptr;
    QCheckBox *m_chkLock12 = nullptr;
    QCheckBox *m_chkLock34 = nullptr;
    QCheckBox *m_cmdLock = nullptr;
    PicToggle *m_ledLock12 = nullptr;
    PicToggle *m_ledLock34 = nullptr;
    PicToggle *m_ledLockAll = nullptr;
    PicToggle *m_cmdOnOff = nullptr;
    PicToggle *m_check1 = nullptr;
    PicToggle *m_chkLocked = nullptr;
    QCheckBox *m_chkAutoClose = nullptr;
    QLabel *m_lblName = nullptr;
    QLabel *m_lblGroup = nullptr;
    QLabel *m_lblDevice = nullptr;

    qint16 m_intNumCanali = 4;
    qint16 m_intIdDevice = 0;
    QString m_strAmpName;
    QString m_strGroup;
    bool m_blnLinkAll = false;
    bool m_blnLink12 = false;
    bool m_blnLink34 = false;
    bool m_blnForcedLink12 = false;
    bool m_blnForcedLink34 = false;
    std::array<qint16, 3> m_intLinkOffset{};
    // The position each fader last had as far as the host knows: acted upon
    // by a change, or pushed by the host. A change to that same position is a
    // repeat and raises nothing.
    std::array<qint16, 4> m_intLastFaderValue{};
    qint16 m_intSfondo = 1;
};
