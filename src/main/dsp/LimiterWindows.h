#pragma once
// How the main window opens the limiter windows and feeds them the network
// control's events. One window per amplifier id and channel; the main window
// calls these with its own network control and the amplifier's name in the
// plant structure.
#include <QString>
#include <QtGlobal>

class QWidget;
class frmLimiter;
class ocxTeranox;
struct Amplifiers;

// Shows the open limiter window of that id and channel, or creates, fills and
// shows one (modeless, owned by owner) and puts the channel on the network
// control's gain-reduction polling list. Returns the window.
frmLimiter *ShowDSPLimiter(ocxTeranox &control, QWidget *owner, qint16 intAmpId, qint16 intChannel,
                           const QString &model, const QString &amplifierName);

// The main window's handlers of the network control's events, as far as the
// limiter windows go: every open limiter window of the amplifier is refilled
// (whatever its channel) or gets the readings of its channel.
void LimitersDspStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
void LimitersGainReductionArrived(qint16 intIdDevice, qint16 intChannel, double dblValue);
void LimitersParametersArrival(qint16 intIdDevice, double dblGainReductionCh1, double dblOutPowerCh1,
                               double dblOverHeadCh1, double dblGainReductionCh2, double dblOutPowerCh2,
                               double dblOverHeadCh2);
