#pragma once
// How the main window opens the TAVO amplifier window and feeds it and its
// dialogs the network control's events. One TAVO window per amplifier, always
// on channel 1. The main window fills tavoeditors::host() once (TavoCommon.h)
// and calls the handlers below from its own handlers of the control's events.
#include <QtGlobal>

class QWidget;
class frmAmpTAVO;
struct Amplifiers;

// The TAVO window of the amplifier, created (owned by the host's main window)
// with its ids set, not yet shown or filled: the amplifier selection shows
// and fills it as it does every amplifier window.
frmAmpTAVO *CreateAmpTAVO(qint16 amplifierId);
// The record's first TAVO channel setting into a TAVO window; nothing for
// another window or a record without TAVO settings.
void FillAmpTAVO(QWidget *window, const Amplifiers &udtAmp);

// The main window's handling of the network control's TAVO events (the level
// meters of the TAVO window come with the other amplifier windows').
void TavoStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
void TavoGainReductionArrival(qint16 intIdDevice, qint16 intChannel, qint16 intGainRed1, qint16 intGainRed2,
                              qint16 intGainRed3, qint16 intGainRed4, qint16 intGainRed5, qint16 intGainRed6,
                              qint16 intGainRed7, qint16 intGainRed8);
