#pragma once
// How the main window opens the TAVO amplifier window and feeds it and its
// dialogs the network control's events. One TAVO window per amplifier, always
// on channel 1. The main window fills tavoeditors::host() once (TavoCommon.h).
#include <QtGlobal>

class QObject;
class frmAmpTAVO;
class ocxTeranox;
struct Amplifiers;

// Creates the TAVO window of the amplifier, shows it (modeless, owned by the
// host's main window), registers the device as open with the network control
// and fills it from the amplifier's stored TAVO settings. Returns the window
// (nullptr without a network control).
frmAmpTAVO *ShowAmpTAVO(qint16 amplifierId);

// The main window's handlers of the network control's TAVO events.
void TavoStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
void TavoGainReductionArrival(qint16 intIdDevice, qint16 intChannel, qint16 intGainRed1, qint16 intGainRed2,
                              qint16 intGainRed3, qint16 intGainRed4, qint16 intGainRed5, qint16 intGainRed6,
                              qint16 intGainRed7, qint16 intGainRed8);
void TavoLevmonArrival(qint16 intIdDevice, qint16 intIn0, qint16 intIn1, qint16 intIn2, qint16 intIn3, qint16 intIn4,
                       qint16 intIn5, qint16 intOut0, qint16 intOut1, qint16 intOut2, qint16 intOut3, qint16 intOut4,
                       qint16 intOut5);
// Connects the three handlers above to the control's events for the life of context.
void ForwardTavoEvents(ocxTeranox &control, QObject *context);
