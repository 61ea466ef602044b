/*
 * Opens the equalizer windows and pushes stored settings into them, finding each by amplifier and
 * channel among the program's open windows, so no separate list of editors has to be kept in step.
 * The shared host supplies the network control, and the functions that read or push device
 * settings fetch it on each call, since its QPointer becomes null once the control is destroyed.
 * The "Show gain" flags live apart from the windows, in a table keyed by amplifier.
 */
#include "frmDspEqualizerHost.h"

#include "MonitorLook.h"
#include "OpenWindows.h"
#include "frmDspEqualizer.h"
#include "ocxTeranox.h"

#include <QCheckBox>
#include <QHash>
#include <QRadioButton>
#include <stdexcept>

namespace dspeditors {

namespace {

struct ShowGainFlags
{
    bool channel1 = false;
    bool others = false;
};

QHash<qint16, ShowGainFlags> &showGainFlags()
{
    static QHash<qint16, ShowGainFlags> flags;
    return flags;
}

// The open equalizer window of an amplifier's channel. A window in its
// delayed close does not count: it is about to go with its final sending.
frmDspEqualizer *openEqualizer(qint16 amplifierId, qint16 channel)
{
    for (QWidget *w : platform::OpenWindows::list()) {
        auto *eq = qobject_cast<frmDspEqualizer *>(w);
        if (eq && !eq->closing() && eq->AmplifierId() == amplifierId && eq->Channel() == channel)
            return eq;
    }
    return nullptr;
}

void giveFocus(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

Host &host()
{
    static Host h;
    return h;
}

bool GetDspChShowGain(qint16 amplifierId, qint16 channel)
{
    // A lookup with constFind leaves the table as it is, so asking about an unknown amplifier adds
    // no entry.
    const auto it = showGainFlags().constFind(amplifierId);
    if (it == showGainFlags().constEnd())
        return false;
    // Setting channel 3 of an amplifier makes channels 2 and 4 read the same value, while channel
    // 1 keeps its own.
    return channel == 1 ? it->channel1 : it->others;
}

void SetDspChShowGain(qint16 amplifierId, qint16 channel, bool value)
{
    // The first write for an amplifier creates its entry with both flags false, then changes one
    // of them.
    ShowGainFlags &f = showGainFlags()[amplifierId];
    (channel == 1 ? f.channel1 : f.others) = value;
}

void ClearDspChShowGain()
{
    showGainFlags().clear();
}

frmDspEqualizer *ShowDSPEq(qint16 amplifierId, qint16 channel)
{
    // A window already open only gets the focus; its list is not loaded again, so unsent edits
    // stay.
    if (frmDspEqualizer *open = openEqualizer(amplifierId, channel)) {
        giveFocus(open);
        return open;
    }
    ocxTeranox *control = host().control.data();
    if (!control)
        return nullptr;
    Amplifiers record;
    control->ReadStatus(amplifierId, record);
    // Without a device model the capabilities are unknown, so nothing opens and the caller gets
    // nullptr here too.
    if (!record.deviceModel)
        return nullptr;
    // This refers to the model held through the local record, which must stay in scope until the
    // last use below.
    const ModelType &model = *record.deviceModel;

    auto *w = new frmDspEqualizer(host().mainWindow.data());
    w->setAmplifierId(amplifierId);
    w->setAmplifierName(host().amplifierName ? host().amplifierName(amplifierId) : QString());
    w->setEnableCustomEq(model.HasCustomBiquad());
    w->setEnableShelving(model.HasShelving());
    w->setChannel(channel);
    w->setGraphProperties(model.MinEqFreqDisplayed(), model.MaxEqFreqDisplayed(), model.SamplingFreq());
    w->setAmplifierModel(model.Description());
    w->loadDspSettings(control->GetDspChannelEqSettings(amplifierId, channel));
    // Calling an empty std::function throws, hence the test first; an unset callback counts as not
    // an administrator, and protected filters stay protected.
    const bool administrator = host().userIsAdministrator && host().userIsAdministrator();
    w->protectFilters(model.FiltersProtected() && !administrator);
    if (!model.HasDspModelType())
        w->HideModel();
    if (!model.HasFirFilter())
        w->HideFir();
    giveFocus(w);
    return w;
}

void UpdateDspEq(qint16 amplifierId, qint16 channel)
{
    try {
        frmDspEqualizer *w = openEqualizer(amplifierId, channel);
        ocxTeranox *control = host().control.data();
        if (w && control)
            w->UpdateDspSettings(control->GetDspChannelEqSettings(amplifierId, channel));
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("Errore! -Errore in frmGroup generato da UpdateDspEq: ") + e.what());
    }
}

void UpdateDspGraph(qint16 amplifierId, qint16 channel)
{
    // Fetched outside the try because the handler logs through it.
    ocxTeranox *control = host().control.data();
    if (!control)
        return;
    try {
        frmDspEqualizer *w = openEqualizer(amplifierId, channel);
        if (!w)
            return;
        double gain = 0.0;
        bool positive = true;
        control->GetGraphSettings(amplifierId, channel, gain, positive);
        const auto *showGain = w->findChild<QCheckBox *>(QStringLiteral("chkAddGain"));
        // Index 1 of optView is the phase button, index 0 the magnitude one.
        const auto *phase = monitor::findIndexed<QRadioButton>(w, QStringLiteral("optView"), 1);
        // Both updates only store the value and mark a redraw, which the window's 10 ms tick then
        // carries out.
        if (showGain && showGain->isChecked())
            w->UpdateGraphGain(gain);
        if (phase && phase->isChecked())
            w->UpdateGraphPolarity(positive);
    } catch (const std::exception &e) {
        control->AddLog(QStringLiteral("Errore in UpdateDspGraph:") + QString::fromLocal8Bit(e.what()), LogLevels::Errors);
    }
}

void RefreshDspEqualizers(qint16 amplifierId)
{
    ocxTeranox *control = host().control.data();
    if (!control)
        return;
    for (QWidget *w : platform::OpenWindows::list()) {
        // The cast gives null for windows of other kinds, which are skipped.
        auto *eq = qobject_cast<frmDspEqualizer *>(w);
        if (eq && eq->objectName().toLower().contains(QStringLiteral("frmdspequalizer"))
            && eq->AmplifierId() == amplifierId)
            eq->UpdateDspSettings(control->GetDspChannelEqSettings(amplifierId, eq->Channel()));
    }
}

} // namespace dspeditors
