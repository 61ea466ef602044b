#pragma once
// The interface of every amplifier window (R, V/W and TAVO). The main window
// never tells the window classes apart: it finds a device's windows among the
// open windows (a name beginning "frmAmp" and AmpInterf_IdDevice) and keeps
// them current only through these members. Channel indexes count from 0;
// Ready, Bridged and ChannelTemp take a pair index (0: channels 1-2), ChLink
// a link index (1: channels 1-2, 2: channels 3-4, 0: all channels).
//
// Every member has a default that accepts the call and does nothing, and a
// getter that returns False, 0 or an empty text: a window overrides what it
// keeps. A get and its let share one name (the let takes the value last).
#include "DSPConfig.h"

#include <QString>
#include <QVector>
#include <QtGlobal>
#include <memory>

class QWidget;

class AmpInterf
{
public:
    virtual ~AmpInterf() = default;

    virtual qint16 AmpInterf_NumCanali() const { return 0; }
    virtual void AmpInterf_NumCanali(qint16) {}
    virtual void AmpInterf_ESaveStatus(bool) {}
    virtual qint16 AmpInterf_IdDevice() const = 0;
    virtual void AmpInterf_IdDevice(qint16 intIdDevice) = 0;
    virtual QString AmpInterf_AmpName() const { return {}; }
    virtual void AmpInterf_AmpName(const QString &) {}
    virtual QString AmpInterf_AmpModel() const { return {}; }
    virtual void AmpInterf_AmpModel(const QString &) {}
    virtual qint32 AmpInterf_RModel() const { return 0; }
    virtual void AmpInterf_RModel(qint32) {}
    virtual QString AmpInterf_Group() const { return {}; }
    virtual void AmpInterf_Group(const QString &) {}
    virtual bool AmpInterf_Solo() const { return false; }
    virtual void AmpInterf_Solo(bool) {}
    // The rings of 60 samples, positions 1..60 at indexes 0..59.
    virtual void AmpInterf_SetTemperatures(qint32, const QVector<qint32> &, const QVector<quint8> &,
                                           const QVector<quint8> &, const QVector<quint8> &, qint16)
    {
    }
    virtual qint16 AmpInterf_ChannelTemp(qint16) const { return 0; }
    virtual void AmpInterf_ChannelTemp(qint16, qint16) {}
    virtual bool AmpInterf_PowerOn() const { return false; }
    virtual void AmpInterf_PowerOn(bool) {}
    virtual qint16 AmpInterf_Volume(qint16) const { return 0; }
    virtual void AmpInterf_Volume(qint16, qint16) {}
    virtual bool AmpInterf_Mute(qint16) const { return false; }
    virtual void AmpInterf_Mute(qint16, bool) {}
    virtual bool AmpInterf_Protection(qint16) const { return false; }
    virtual void AmpInterf_Protection(qint16, bool) {}
    virtual bool AmpInterf_Ready(qint16) const { return false; }
    virtual void AmpInterf_Ready(qint16, bool) {}
    virtual bool AmpInterf_Bridged(qint16) const { return false; }
    virtual void AmpInterf_Bridged(qint16, bool) {}
    virtual bool AmpInterf_Signal(qint16) const { return false; }
    virtual void AmpInterf_Signal(qint16, bool) {}
    virtual void AmpInterf_ClearList() {}
    virtual qint16 AmpInterf_LevmonGroup1(qint16) const { return 0; }
    virtual void AmpInterf_LevmonGroup1(qint16, qint16) {}
    virtual qint16 AmpInterf_LevmonGroup2(qint16) const { return 0; }
    virtual void AmpInterf_LevmonGroup2(qint16, qint16) {}
    virtual void AmpInterf_addEvent(const QString &, const QString &, qint32) {}
    virtual bool AmpInterf_Mains() const { return false; }
    virtual void AmpInterf_Mains(bool) {}
    virtual bool AmpInterf_RemoteCtrl() const { return false; }
    virtual void AmpInterf_RemoteCtrl(bool) {}
    virtual qint16 AmpInterf_InputGain(qint16) const { return 0; }
    virtual void AmpInterf_InputGain(qint16, qint16) {}
    virtual qint16 AmpInterf_MaxOutputVoltage(qint16) const { return 0; }
    virtual void AmpInterf_MaxOutputVoltage(qint16, qint16) {}
    virtual qint16 AmpInterf_MaxMainsCurrent() const { return 0; }
    virtual void AmpInterf_MaxMainsCurrent(qint16) {}
    virtual bool AmpInterf_ClipLimiter(qint16) const { return false; }
    virtual void AmpInterf_ClipLimiter(qint16, bool) {}
    virtual bool AmpInterf_Gate(qint16) const { return false; }
    virtual void AmpInterf_Gate(qint16, bool) {}
    virtual double AmpInterf_Zout(qint16) const { return 0; }
    virtual void AmpInterf_Zout(qint16, double) {}
    // By reference: the window may hand back the object it now holds.
    virtual void AmpInterf_SetDspSettings(std::shared_ptr<DSPConfig> &) {}
    virtual qint32 AmpInterf_InputSelection() const { return 0; }
    virtual void AmpInterf_InputSelection(qint32) {}
    virtual bool AmpInterf_DspEnabled() const { return false; }
    virtual void AmpInterf_DspEnabled(bool) {}
    virtual qint16 AmpInterf_IdleTime() const { return 0; }
    virtual void AmpInterf_IdleTime(qint16) {}
    virtual void AmpInterf_SetActivePresetName(const QString &) {}
    virtual bool AmpInterf_ChLink(qint16) const { return false; }
    virtual void AmpInterf_ChLink(qint16, bool) {}
    virtual void AmpInterf_SetCaption(const QString &) {}
    virtual void AmpInterf_SetNickVisible(bool) {}
    virtual void AmpInterf_SetAmpLockLevel(qint16) {}
    virtual bool AmpInterf_Safe() const { return false; }
    virtual void AmpInterf_Safe(bool) {}
    virtual bool AmpInterf_SafeMode() const { return false; }
    virtual void AmpInterf_SafeMode(bool) {}
    virtual float AmpInterf_ExtGain() const { return 0; }
    virtual void AmpInterf_ExtGain(float) {}
    virtual void AmpInterf_SetLimiterState(qint16, qint16, qint16, qint16, qint16, qint16) {}
};

namespace ampwindows {

// Whether a window takes part: its name begins with "frmAmp" (exact case).
bool isAmpWindow(const QWidget *window);
// The window's interface; nullptr for a window that is no amplifier window.
AmpInterf *ampInterf(QWidget *window);

} // namespace ampwindows
