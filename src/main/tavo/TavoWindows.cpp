/*
 * Connects the main window to the TAVO windows: it creates the amplifier window and passes status
 * records and gain reductions on to the windows open for that amplifier. Windows are found anew by
 * name, amplifier and channel at every event, so none is remembered here and a closed one is
 * simply passed over.
 */
#include "TavoWindows.h"

#include "Amplifiers.h"
#include "public/Public.h"
#include "TAVOChannelSetting.h"
#include "TAVOChannelSettings.h"
#include "TavoCommon.h"
#include "frmAdvancedTavoParameters.h"
#include "frmAmpTAVO.h"
#include "frmLoudspeaker.h"

#include <QList>
#include <QPointer>

using namespace tavoeditors;

namespace {
// Item counts from 1; an empty pointer stands for a record without TAVO settings.
std::shared_ptr<TAVOChannelSetting> firstChannel(const Amplifiers &udtAmp)
{
    if (!udtAmp.objTAVOConfig || udtAmp.objTAVOConfig->Count() < 1)
        return nullptr;
    return udtAmp.objTAVOConfig->Item(1);
}

// Null both when no such window is open and when the one found is of another class.
template <typename T>
QPointer<T> openForm(const char *name, qint16 id, qint16 channel)
{
    QWidget *w = nullptr;
    if (!FindOpenForm(QString::fromLatin1(name), id, channel, w))
        return nullptr;
    return qobject_cast<T *>(w);
}
} // namespace

frmAmpTAVO *CreateAmpTAVO(qint16 amplifierId)
{
    auto *w = new frmAmpTAVO(host().mainWindow);
    w->setAmplifierId(amplifierId);
    w->AmpInterf_IdDevice(amplifierId);
    return w;
}

void FillAmpTAVO(QWidget *window, const Amplifiers &udtAmp)
{
    auto *w = qobject_cast<frmAmpTAVO *>(window);
    const auto setting = firstChannel(udtAmp);
    if (w && setting)
        w->updateTAVOParams(*setting);
}

void TavoStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp)
{
    // Without a TAVO setting nothing is forwarded, and open windows keep the values they show.
    const auto setting = firstChannel(udtAmp);
    if (!setting)
        return;
    if (auto w = openForm<frmAmpTAVO>("frmAmpTAVO", intIdDevice, 1))
        w->updateTAVOParams(*setting);
    if (auto d = openForm<frmAdvancedTavoParameters>("frmAdvancedTavoParameters", intIdDevice, 1))
        d->SetParameters(*setting, udtAmp.strInformation);
    if (auto d = openForm<frmLoudspeaker>("frmLoudspeaker", intIdDevice, 1))
        d->SetParameters(*setting);
}

// Values 1 and 4 change places on the way to the window, the others keep their position, and the
// last two are not used.
void TavoGainReductionArrival(qint16 intIdDevice, qint16 intChannel, qint16 intGainRed1, qint16 intGainRed2,
                              qint16 intGainRed3, qint16 intGainRed4, qint16 intGainRed5, qint16 intGainRed6,
                              qint16, qint16)
{
    // In limiter-code order: current limiter, power limiter, current clamp,
    // clip limiter, thermal limiter, spare 1 (the excursion limiter).
    if (auto w = openForm<frmAmpTAVO>("frmAmpTAVO", intIdDevice, intChannel))
        w->AmpInterf_SetLimiterState(intGainRed4, intGainRed2, intGainRed3, intGainRed1, intGainRed5, intGainRed6);
}
