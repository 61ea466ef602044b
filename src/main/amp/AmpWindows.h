#pragma once
// The main window's procedures around the amplifier, damping and assistant
// windows: opening an amplifier's window and filling it, the full and the
// partial pushes of an amplifier's state into its open windows, the refresh
// of every amplifier window, the DSP windows of a channel, the lock-level
// change, and opening the technical assistant.
//
// Windows are found in the open windows by name ("frmAmp..." with
// AmpInterf_IdDevice, "frmOutput" with AmplifierId and Channel, a name that
// contains "frmAssistant"); nothing keeps a window across a wait.
#include "Amplifiers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class AmpInterf;
class frmOutput;
class ocxTeranox;

namespace ampwindows {

// The open amplifier windows of a device (every device for id 0), in load order.
QList<QPointer<QWidget>> AmpWindowsOf(qint16 id);
// The window's amplifier interface when its name begins with "frmAmp"; nullptr otherwise.
AmpInterf *ampInterf(QWidget *window);

// Opens the amplifier window of a device once the main window's selection
// has checked it (not busy, not open yet, room for one more, model known and
// matching): creates the window of the record's kind, shows it owned by the
// main window and fills it from the record (the network control is told once
// that a window watches the device). nullptr for a model without a window.
QWidget *OpenAmpWindow(qint16 id, const Amplifiers &udtAmp);
// The amplifier window's caption: name, " - ", model, " - ID " and the id,
// or " - ID ?" for a placeholder id below 1.
QString AmplifierWindowCaption(const QString &name, const QString &model, qint16 id);
// At most this many amplifier windows are open at once.
constexpr int MaxAmpWindows = 16;

// The full status push into one window (each member call stands alone). With
// blnChangedOnlyReadable the window keeps its volumes and mutes; otherwise a
// volume or mute is written only where the window shows another value (off
// line the first three volumes are always written).
void SetAmpInterface(const Amplifiers &udtAmp, AmpInterf *window, bool blnChangedOnlyReadable);
// The temperature history of the record.
void SetTemperatures(const Amplifiers &udtAmp, AmpInterf *window);
// The level meters of a device's windows, as a level reply gives them.
void PushLevels(qint16 id, const std::array<qint16, 6> &in, const std::array<qint16, 6> &out);

// After a solo change or a preset load: power, volumes, mutes, bridging and
// solo of every amplifier window from the network control's records.
void RefreshAmpWindows();
// After a group command: power, volumes and mutes of every amplifier window.
void AlignFormAmps();

// DSP windows of a channel (0 in CloseDspForms: both channels).
void ShowOutputForm(qint16 id, qint16 channel, const QString &model);
void ShowLimiterForm(qint16 id, qint16 channel, const QString &model);
void ShowAllDspForms(qint16 id, qint16 channel, const QString &model);
void CloseDspForms(qint16 id, qint16 channel);
// A device's changed DSP settings: its damping dialogs and amplifier windows
// get a copy of the record's DSP configuration.
void DspStatusChanged(qint16 id, const Amplifiers &udtAmp);

// The lock level every amplifier window of the device shows.
void SetAmpLockLevel(qint16 id, qint16 level);
// The R window's lock request: handed to the main window (host hook).
void ChangeLockLevel(qint16 id, qint16 level, const QString &password);

// Opens (or reuses) the technical assistant window of the amplifier's series.
// For an id the network control does not hold, nothing opens and an open
// assistant only comes forward. The assistant window, or nullptr.
QWidget *OpenAssistant(qint16 id);

// Connects the network control's events that the main window leaves to this
// library: manual status changes, temperature histories and level meters of
// the amplifier windows, samples for the open assistant window and the
// information replies for the memory readers. Status, event lists, lock level
// and DSP settings come through the main window's handlers, never from here.
// The connections end with either object.
void connectNetworkControl(ocxTeranox *control, QObject *context);

} // namespace ampwindows
