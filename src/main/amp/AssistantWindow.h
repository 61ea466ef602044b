#pragma once
// The frame both technical assistant windows share: a 200 ms poll of the
// amplifier's status into the hosted panel, the close that the next tick
// carries out, the switch to the other series' window, the general
// information and fault events written into the panel's log once, the power
// command and the service entry of information and serial numbers.
//
// A tick's error is reported once in a message box; the box comes back only
// after a tick has run without one (a failing tick does not bring a new box
// every 200 ms).
#include "Amplifiers.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class TechAssistantBase;
class ocxTeranox;

namespace platform {
class Timer;
}

class AssistantWindow : public QWidget
{
    Q_OBJECT
public:
    ~AssistantWindow() override;

    // The poll timer, 200 ms.
    platform::Timer *Timer1 = nullptr;

    // Asks for the close through the next tick and stops the virtual-temperature test.
    Q_INVOKABLE void ShutDown();
    // Appends the event's line to the panel's log and returns it.
    Q_INVOKABLE QString StampaEvento(qint16 intIdDevice, const QString &strEvento);
    // Shuts down every open assistant window and waits until they are gone.
    void CloseAssistant();
    // Waveform captures that the main window hands over.
    virtual void SamplesArrival(qint16, QList<qint16>) {}
    virtual void VoltCurrSamplesArrival(qint16, QList<qint16>) {}

    virtual bool isVwFamily() const = 0;
    qint16 idDevice() const;
    void setIdDevice(qint16 id);
    void setReadOnly(bool readOnly);
    bool readOnly() const;

    void Timer1_Timer();
    // The close is deferred to the next tick (the window stays).
    bool closingRequested() const { return m_blnClosing; }

protected:
    AssistantWindow(const QString &className, const QString &designCaption, TechAssistantBase *panel);

    TechAssistantBase *panel() const { return m_panel; }
    ocxTeranox *control() const;
    Amplifiers readStatus() const;

    // A new window of the other series for this amplifier, or nullptr when the
    // record says the amplifier belongs here.
    virtual AssistantWindow *otherSeriesWindow(const Amplifiers &r) = 0;
    virtual void ShowTestResults(const Amplifiers &r) = 0;
    virtual void ClearReadings() = 0;
    // Step 7 of the tick: the readings of a connected amplifier.
    virtual void pushReadings(const Amplifiers &r) = 0;
    virtual void stopVirtualTemperature() = 0;
    // The lines of the general information; false when the read failed.
    virtual bool generalInformationLines(qint16 id, QStringList &lines) = 0;
    virtual QString eventText(const QString &record) const = 0;
    // Which amplifier windows follow the power command.
    virtual bool followsPower(const QWidget *window) const = 0;

    void ShowGeneralInformation(bool withEvents);
    // The mute command of both panels: the panel's lamp of panelChannel (0:
    // all) inverted whatever the amplifier answers, the command sent for the
    // amplifier's channel, the lamps of followers set alike. The new state,
    // or nothing when the window went during the command.
    std::optional<bool> toggleMute(qint16 panelChannel, qint16 amplifierChannel, const QList<qint16> &followers = {});
    // The tick's 500 ms refresh moment of faders, power and mutes.
    bool sliderRefreshDue();

    void closeEvent(QCloseEvent *event) override;

private:
    void powerToggle();
    void tick();

    TechAssistantBase *m_panel = nullptr;
    bool m_blnClosing = false;
    bool m_unloading = false;
    bool m_blnPowerBusy = false;
    bool m_blnInfoShown = false;
    bool m_errorShown = false;
    quint32 m_lngLastSliderTick = 0;
};
