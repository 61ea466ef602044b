#pragma once
// What the V/W and the R-series service panels have in common: the tab strip
// with its "Common" page (status lamps, amplifier id, event list, test list,
// power and mute buttons), the channel-pair pages (rails, amplifier lamps,
// volume groups, thermal test slider, wave generator, oscilloscope views), the
// service entry, the mute lamps, read-only mode and the fourteen events.
//
// The panel never talks to an amplifier: its host writes values into it and
// turns its events into commands. Every event is raised synchronously; a host
// may close the panel from a handler, so the panel touches nothing of itself
// after an event unless it still exists.
#include "ServicePassword.h"
#include "TechLayout.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class DigitRow;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class ScopePicture;
class ShapeLamp;
class VexaSlider;
class WaveGenerator;
namespace platform {
class Timer;
}

class TechAssistantBase : public QWidget
{
    Q_OBJECT
public:
    ~TechAssistantBase() override;

    tech::Family family() const { return m_family; }

    // --- Members of both panels ---------------------------------------------

    void CancellaTesto();
    void AggiugiTesto(const QString &strTesto);

    // Result of test 0 to 5: True "PASS" in blue, False "FAIL" in red. Another
    // test number is refused: false returned, nothing changes.
    bool setChkTest(qint16 Ncheck, bool value);
    // True when the test's result reads "PASS". *ok false for another number.
    bool chkTest(qint16 Ncheck, bool *ok = nullptr) const;
    void ClearMains();
    void ClearTest();

    void setConnected(bool value);
    // Index 0 the "Protection" lamp of "Common", then "Prot 1"/"Prot 2" of each
    // pair; other indexes do nothing.
    void setProtection(qint16 intChannel, bool value);
    void setSignal(qint16 intChannel, bool value);

    qint16 IdDevice() const { return m_idDevice; }
    // Shows the id in the id list and the id labels; raises nothing.
    void setIdDevice(qint16 intIdDevice);

    // Pair-indexed rails and lamps (other pairs do nothing). The readouts hold
    // magnitudes; a negative value is shown with a minus sign.
    void setVPPower(qint16 intChannel, qint16 intValue);
    void setVPAux(qint16 intChannel, qint16 intValue);
    void setClock(qint16 intChannel, bool value);
    void setReady(qint16 intChannel, bool value);
    void setVNPower(qint16 intChannel, qint16 intValue);
    void setVNAux(qint16 intChannel, qint16 intValue);

    // True unless the "On/Off" lamp of "Common" is dark.
    bool PowerOn() const;
    void setMainPresence(bool Status);
    // Lamp and on/off switches; raises no event.
    void setPowerOn(bool Status);

    void setVolume(qint16 intChannel, qint16 intValue);
    void setVolumeSlider(qint16 intChannel, qint16 intValue);
    bool VolumeSliderButtonDown(qint16 intChannel) const;
    void setTemperature(qint16 intChannel, qint16 intValue);

    // The 1500 ms repeat of SetTemp for pair 1.
    void setTimerVirtualTemp12(bool on);

    // Clears the channel's waveform picture and draws its empty scale; any
    // channel without a picture draws on the first.
    void DisegnaAssi(qint16 intNCanale);

    // Mute lamp of a channel (0: all lamps), then the all-channels lamp follows.
    void setMute(qint16 intChannel, bool value);
    // The lamp of the channel (0: the all-channels lamp); False without a lamp.
    // (The read of the Mute property; the name Mute itself is the event's.)
    bool getMute(qint16 intChannel) const;

    void setReadOnly(bool value);
    bool ReadOnly() const { return m_readOnly; }

    // The password the service entry asks for (a setting the host fills; the
    // factory password until then).
    void setServicePassword(const tech::ServicePassword &password) { m_password = password; }

    // --- Parts, for the host and for tests -----------------------------------

    QTabWidget *tabStrip() const { return m_tabs; }
    ScopePicture *picture(int channel) const;
    VexaSlider *volumeSlider(int channel) const;
    VexaSlider *temperatureSlider(int pair) const;
    WaveGenerator *waveGenerator(int pair) const;
    // Everything read-only mode disables.
    QList<QWidget *> commandControls() const { return m_commandControls; }

    static QSizeF designSize() { return {11700, 7350}; }

signals:
    // The events, in their order. The host decides the new power state from PowerOn.
    void OnOff();
    void Mute(qint16 intChannel);
    void reset();    // never raised
    void AuxBus();   // never raised
    void DownLoad();
    void PowerBus(qint16 intChannel); // never raised
    void VolumeChange(qint16 intChannel, qint16 intVolume);
    void SetTemp(qint16 intChannel, qint16 intValue);
    void WaveForm(qint16 intNChannel, qint16 intTypeWaveForm, qint16 intPosNeg);
    void GeneralInformations(qint16 intIdDevice, const QString &strInformations, const QString &strSnAmp,
                             const QString &strSnCard);
    void QuickTest(); // never raised
    void ChangeComPort(qint16 intumCommPort); // never raised
    void ChangeAmpId(qint16 intIdDevice);
    void Help(); // never raised

protected:
    TechAssistantBase(tech::Family family, QWidget *parent);

    // The standard content of a channel-pair page (pair 1 or 2), added to the
    // tab strip. The R panel adds its own readouts to the returned page.
    QWidget *addPairPage(int pair);
    // The steps that end construction: first page current, scales drawn, "P" of
    // each pair's first channel selected, id list filled.
    void finishCreation();

    // The lamps whose states decide the all-channels mute lamp.
    virtual QList<int> muteChannelsConsidered() const;
    // The power-bus readout row written with an index (pair by default).
    virtual DigitRow *powerRow(qint16 index, bool positive) const;

    void addCommandControl(QWidget *w) { m_commandControls.append(w); }
    // Switches the 1500 ms repeat of SetTemp of a pair.
    void enableVirtualTemp(int pair, bool on);

    // Building blocks of the pages (twips).
    static DigitRow *addDigits(QWidget *parent, int count, const QRectF &at, const QString &name,
                               const QColor &lit);
    // A caption over "+" and "-" rows of three digits with the unit "V", in
    // the slot-th column of a group; the rows are named seg<stem>P<pair> and
    // seg<stem>N<pair>.
    static void addRailReadout(QWidget *group, int slot, const QString &caption, const QString &stem,
                               const QString &pairSuffix, DigitRow **plus, DigitRow **minus);
    // Three digits under a caption, with a unit and an optional sign label in front.
    static DigitRow *addUnitReadout(QWidget *group, double x, const QString &caption, const QString &name,
                                    const QString &unit, QLabel **sign = nullptr, const QString &signName = {});
    // A lamp in a group's row of lamps with its caption under it.
    static ShapeLamp *addCaptionedLamp(QWidget *group, bool red, double x, const QString &caption,
                                       const QString &name);
    void registerPicture(int channel, ScopePicture *p) { m_pictures.insert(channel, p); }

    struct Pair
    {
        DigitRow *powerP = nullptr, *powerN = nullptr, *auxP = nullptr, *auxN = nullptr, *temp = nullptr;
        ShapeLamp *clock = nullptr, *ready = nullptr, *mains = nullptr;
        QCheckBox *onOff = nullptr;
        QLabel *ampId = nullptr, *connected = nullptr;
        VexaSlider *tempSlider = nullptr;
        platform::Timer *tempTimer = nullptr;
        WaveGenerator *generator = nullptr;
        QWidget *page = nullptr;
    };
    struct Channel
    {
        ShapeLamp *signal = nullptr, *mute = nullptr;
        DigitRow *volume = nullptr;
        QLabel *volumeSign = nullptr;
        VexaSlider *slider = nullptr;
        QPushButton *muteButton = nullptr;
    };
    const Pair *pair(qint16 p) const;
    const Channel *channel(qint16 c) const;

private:
    void buildCommonPage();
    void buildVolumeGroup(QWidget *page, int channel, const QRectF &at);
    void buildScope(QWidget *page, int channel, const QRectF &at);
    // Emits OnOff when a mouse button is released over the widget.
    void raiseOnOffOnRelease(QWidget *w);
    bool eventFilter(QObject *watched, QEvent *event) override;

    void runServiceEntry();
    void serviceEntrySteps();
    void idPicked();
    void virtualTempTick(int pair);
    void setResultLabel(int test, const QString &text, const QColor &colour);

    tech::Family m_family;
    qint16 m_idDevice = 1;
    bool m_readOnly = false;
    bool m_entryRunning = false;
    tech::ServicePassword m_password;

    QTabWidget *m_tabs = nullptr;
    ShapeLamp *m_lampOnOff = nullptr, *m_lampMuteAll = nullptr, *m_lampLink = nullptr,
              *m_lampProtection = nullptr;
    QComboBox *m_serialPorts = nullptr, *m_ids = nullptr;
    QListWidget *m_events = nullptr;
    QPushButton *m_cmdReadInData = nullptr, *m_cmdResetLog = nullptr, *m_cmdOnOff = nullptr,
                *m_cmdMuteAll = nullptr;
    QList<QLabel *> m_results;

    QMap<int, Pair> m_pairs;
    QMap<int, Channel> m_channels;
    QMap<int, ShapeLamp *> m_protection;
    QMap<int, ScopePicture *> m_pictures;
    QList<QWidget *> m_commandControls;
    QList<QWidget *> m_onOffSwitches; // watched for mouse releases
};
