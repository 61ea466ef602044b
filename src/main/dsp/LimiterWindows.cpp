/*
 * Opens limiter windows and passes amplifier events on to them. ShowDSPLimiter reuses a window
 * already open for the same amplifier and channel; otherwise it builds one, fills it from the
 * status read from the control and asks for gain-reduction checks. The event handlers look the
 * windows up again on each call through limiterWindows, so no list of them is kept here.
 */
#include "LimiterWindows.h"

#include "Amplifiers.h"
#include "ModelType.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "frmLimiter.h"
#include "ocxTeranox.h"

#include <QList>
#include <QPointer>

namespace {

// The open limiter windows of an amplifier (of one channel when channel is
// not 0), held so that a window closed meanwhile is skipped.
QList<QPointer<frmLimiter>> limiterWindows(qint16 id, qint16 channel = 0)
{
    // A separate list, so that the handlers do not walk the list of open windows while they call
    // into a window.
    QList<QPointer<frmLimiter>> out;
    for (QWidget *w : platform::OpenWindows::list()) {
        auto *limiter = qobject_cast<frmLimiter *>(w);
        if (!limiter || !w->objectName().toLower().contains(QLatin1String("frmlimiter")))
            continue;
        if (limiter->AmplifierId() == id && (channel == 0 || limiter->Channel() == channel))
            out.append(limiter);
    }
    return out;
}

void giveFocus(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

frmLimiter *ShowDSPLimiter(ocxTeranox &control, QWidget *owner, qint16 intAmpId, qint16 intChannel,
                           const QString &model, const QString &amplifierName)
{
    QWidget *open = nullptr;
    if (FindOpenForm(QStringLiteral("frmLimiter"), intAmpId, intChannel, open)) {
        if (auto *w = qobject_cast<frmLimiter *>(open)) {
            giveFocus(w);
            return w;
        }
    }
    // Watched through a QPointer: if the window is gone once the polling call returns, the caller
    // gets null and not a dangling pointer.
    QPointer<frmLimiter> w = new frmLimiter(&control, owner);
    w->setInitialized(false);
    w->setAmplifierId(intAmpId);
    w->setAmplifierModel(model);
    w->setChannel(intChannel);
    Amplifiers record;
    control.ReadStatus(intAmpId, record);
    // A record without a device model leaves the window's amplifier type untouched.
    if (record.deviceModel)
        w->setAmplifierType(record.deviceModel->InnerModel());
    w->SetDspSettings(record);
    w->show();
    w->setInitialized(true);
    w->setAmplifierName(amplifierName);
    control.CheckGainReduction(intAmpId, intChannel);
    if (!w)
        return nullptr;
    giveFocus(w);
    return w;
}

void LimitersDspStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp)
{
    for (const QPointer<frmLimiter> &w : limiterWindows(intIdDevice)) {
        if (w)
            w->SetDspSettings(udtAmp);
    }
}

void LimitersGainReductionArrived(qint16 intIdDevice, qint16 intChannel, double dblValue)
{
    for (const QPointer<frmLimiter> &w : limiterWindows(intIdDevice, intChannel)) {
        if (w)
            w->SetGainReduction(dblValue);
    }
}

void LimitersParametersArrival(qint16 intIdDevice, double dblGainReductionCh1, double dblOutPowerCh1,
                               double dblOverHeadCh1, double dblGainReductionCh2, double dblOutPowerCh2,
                               double dblOverHeadCh2)
{
    for (const QPointer<frmLimiter> &w : limiterWindows(intIdDevice)) {
        if (!w)
            continue;
        // Channel 1 takes the first set of readings; a window with another channel number takes
        // the second.
        if (w->Channel() == 1)
            w->SetLimiterParameters(dblGainReductionCh1, dblOutPowerCh1, dblOverHeadCh1);
        else
            w->SetLimiterParameters(dblGainReductionCh2, dblOutPowerCh2, dblOverHeadCh2);
    }
}
