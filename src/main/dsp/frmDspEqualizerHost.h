#pragma once
// What the equalizer windows need of the main window, and the main window's
// procedures that open, refresh and feed them.
//
// The main window fills the host once (its network control, itself as the
// owner of the editors, the plant's amplifier names and whether the logged-in
// user is an administrator); until it does, the editors find no network
// control and send nothing, and the procedures below do nothing.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class ocxTeranox;
class frmDspEqualizer;

namespace dspeditors {

struct Host
{
    // The main window's network control: every read and write of the editors goes through it.
    QPointer<ocxTeranox> control;
    // The owner of the editor windows (they stay above it); none: free windows.
    QPointer<QWidget> mainWindow;
    // The amplifier's name in the plant structure; none: the empty name.
    std::function<QString(qint16 amplifierId)> amplifierName;
    // Whether the logged-in user is an administrator; none: not one.
    std::function<bool()> userIsAdministrator;
};

// The program's one host.
Host &host();

// The main window's "Show gain" flags of the equalizer windows, kept per
// amplifier: one for channel 1, one shared by every channel above it. False
// until set; nothing is stored on disk.
bool GetDspChShowGain(qint16 amplifierId, qint16 channel);
void SetDspChShowGain(qint16 amplifierId, qint16 channel, bool value);
// Forgets every flag. The program keeps them for its whole run (a new plant
// included); tests start each from none.
void ClearDspChShowGain();

// Shows the equalizer window of the amplifier's channel, opening it with the
// model's capabilities and the stored filter list when it is not open, and
// gives it the focus. Returns the window (nullptr without a network control).
frmDspEqualizer *ShowDSPEq(qint16 amplifierId, qint16 channel);

// Pushes the stored filter list into the open equalizer window of that
// amplifier and channel, dropping its unsent edits. An error is raised again
// with "Errore! -Errore in frmGroup generato da UpdateDspEq: " before its text.
void UpdateDspEq(qint16 amplifierId, qint16 channel);

// Pushes the stored channel gain (while the window's "Show gain" is ticked)
// and polarity (while its phase view is chosen) into the open equalizer window
// of that amplifier and channel; an error goes to the network control's log.
void UpdateDspGraph(qint16 amplifierId, qint16 channel);

// The equalizer part of the main window's handling of a device's changed DSP
// settings: every open equalizer window of the amplifier gets its channel's
// stored list.
void RefreshDspEqualizers(qint16 amplifierId);

} // namespace dspeditors
