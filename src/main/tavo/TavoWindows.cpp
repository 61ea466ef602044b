#include "TavoWindows.h"

#include "Amplifiers.h"
#include "OpenWindows.h"
#include "Public.h"
#include "TAVOChannelSetting.h"
#include "TAVOChannelSettings.h"
#include "TavoCommon.h"
#include "frmAdvancedTavoParameters.h"
#include "frmAmpTAVO.h"
#include "frmLoudspeaker.h"
#include "ocxTeranox.h"

#include <QList>
#include <QPointer>

using namespace tavoeditors;

namespace {
std::shared_ptr<TAVOChannelSetting> firstChannel(const Amplifiers &udtAmp)
{
    if (!udtAmp.objTAVOConfig || udtAmp.objTAVOConfig->Count() < 1)
        return nullptr;
    return udtAmp.objTAVOConfig->Item(1);
}

template <typename T>
QPointer<T> openForm(const char *name, qint16 id, qint16 channel)
{
    QWidget *w = nullptr;
    if (!FindOpenForm(QString::fromLatin1(name), id, channel, w))
        return nullptr;
    return qobject_cast<T *>(w);
}
} // namespace

frmAmpTAVO *ShowAmpTAVO(qint16 amplifierId)
{
    QPointer<ocxTeranox> control = host().control;
    if (!control)
        return nullptr;
    QPointer<frmAmpTAVO> w = new frmAmpTAVO(host().mainWindow);
    w->setAmplifierId(amplifierId);
    w->AmpInterf_IdDevice(amplifierId);
    w->show();
    control->OpenDevice(amplifierId);
    Amplifiers record;
    control->ReadStatus(amplifierId, record);
    const auto setting = firstChannel(record);
    if (w && setting)
        w->updateTAVOParams(*setting);
    return w;
}

void TavoStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp)
{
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

void TavoGainReductionArrival(qint16 intIdDevice, qint16 intChannel, qint16 intGainRed1, qint16 intGainRed2,
                              qint16 intGainRed3, qint16 intGainRed4, qint16 intGainRed5, qint16 intGainRed6,
                              qint16, qint16)
{
    // In limiter-code order: current limiter, power limiter, current clamp,
    // clip limiter, thermal limiter, spare 1 (the excursion limiter).
    if (auto w = openForm<frmAmpTAVO>("frmAmpTAVO", intIdDevice, intChannel))
        w->AmpInterf_SetLimiterState(intGainRed4, intGainRed2, intGainRed3, intGainRed1, intGainRed5, intGainRed6);
}

void TavoLevmonArrival(qint16 intIdDevice, qint16 intIn0, qint16 intIn1, qint16 intIn2, qint16 intIn3, qint16,
                       qint16, qint16 intOut0, qint16 intOut1, qint16 intOut2, qint16 intOut3, qint16 intOut4,
                       qint16 intOut5)
{
    QList<QPointer<frmAmpTAVO>> windows;
    for (QWidget *w : platform::OpenWindows::list()) {
        auto *tavo = qobject_cast<frmAmpTAVO *>(w);
        if (tavo && w->objectName().left(10).compare(QLatin1String("frmAmpTAVO"), Qt::CaseInsensitive) == 0
            && tavo->AmpInterf_IdDevice() == intIdDevice)
            windows.append(tavo);
    }
    const qint16 in[] = {intIn0, intIn1, intIn2, intIn3};
    const qint16 out[] = {intOut0, intOut1, intOut2, intOut3, intOut4, intOut5};
    for (const QPointer<frmAmpTAVO> &w : windows) {
        for (qint16 i = 0; i < 4 && w; ++i)
            w->AmpInterf_LevmonGroup1(i, in[i]);
        for (qint16 i = 0; i < 6 && w; ++i)
            w->AmpInterf_LevmonGroup2(i, out[i]);
    }
}

void ForwardTavoEvents(ocxTeranox &control, QObject *context)
{
    QObject::connect(&control, &ocxTeranox::TAVOStatusChanged, context, &TavoStatusChanged);
    QObject::connect(&control, &ocxTeranox::TAVOGainReductionArrival, context, &TavoGainReductionArrival);
    QObject::connect(&control, &ocxTeranox::LevmonArrival, context, &TavoLevmonArrival);
}
