// The DSP editors as the main window opens and refreshes them, the copy of
// one channel's DSP settings into the other, and the damping values.
#include "frmGroup.h"

#include "app/Globals.h"
#include "dsp/LimiterWindows.h"
#include "tavo/TavoCommon.h"
#include "dsp/frmDspEqualizerHost.h"

#include "app/Artwork.h"
#include "OpenWindows.h"
#include "Twips.h"
#include "Ui.h"

#include <DSPConfig.h>
#include <GroupAdministrator.h>
#include <IProgressBar.h>
#include <Tools.h>
#include <ocxTeranox.h>

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The network control steps a progress bar through this.
class BarOf : public IProgressBar
{
public:
    // The bar is held only weakly: once its window is gone, the setters do nothing and Value()
    // answers 0, so a write still in progress can go on reporting steps.
    explicit BarOf(QProgressBar *bar) : m_bar(bar) {}
    void setMax(qint32 value) override { if (m_bar) m_bar->setMaximum(value); }
    void setMin(qint32 value) override { if (m_bar) m_bar->setMinimum(value); }
    qint32 Value() const override { return m_bar ? m_bar->value() : 0; }
    void setValue(qint32 value) override { if (m_bar) m_bar->setValue(value); }
    void setVisible(bool visible) override { if (m_bar) m_bar->setVisible(visible); }

private:
    QPointer<QProgressBar> m_bar;
};

// The small "please wait" window of the channel copy: a caption and a bar.
QWidget *openCopyWaitWindow(QWidget *owner, QProgressBar *&bar)
{
    // CustomizeWindowHint with only the title hint leaves out the close button. As a child of the
    // owner, the window is destroyed along with it.
    auto *w = new QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w->setObjectName(QStringLiteral("frmWaiting"));
    // Closing deletes the window, so pointers kept across the event loop have to be QPointers.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowIcon(Artwork::programIcon());
    w->resize(twips::toPixels(QSizeF(4800, 1200)));
    auto *caption = new QLabel(QStringLiteral("Copying settings. Please wait..."), w);
    caption->setObjectName(QStringLiteral("lblCaption"));
    caption->setAlignment(Qt::AlignCenter);
    bar = new QProgressBar(w);
    bar->setObjectName(QStringLiteral("prbAvanzamento"));
    bar->setTextVisible(false);
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(caption);
    layout->addWidget(bar);
    platform::OpenWindows::add(w);
    // Covers a window destroyed without closeWaitWindow, for instance together with its owner.
    // After a normal close the removal runs a second time for the same pointer.
    QObject::connect(w, &QObject::destroyed, [w] { platform::OpenWindows::remove(w); });
    w->show();
    return w;
}

// Takes the caller's pointer by reference and clears it, so a second call does nothing.
// CopyDspOtherSettings relies on this when it throws after the window is already closed.
void closeWaitWindow(QPointer<QWidget> &w)
{
    if (!w)
        return;
    platform::OpenWindows::remove(w);
    w->close();
    w = nullptr;
}

} // namespace

// Fills the hosts through which the DSP and TAVO editors reach this window. The callbacks hold
// QPointers, so one called after its object is gone returns false or an empty name. The
// administrator and debug flags are read at each call, so a later change takes effect.
void frmGroup::fillEditorHosts()
{
    dspeditors::Host &dsp = dspeditors::host();
    dsp.control = ocxTeranox1;
    dsp.mainWindow = this;
    QPointer<GroupAdministrator> group = GroupAdministrator1;
    dsp.amplifierName = [group](qint16 id) { return group ? group->GetDeviceName(id) : QString(); };
    dsp.userIsAdministrator = [] { return UserIsAdministrator; };

    tavoeditors::Host &tavo = tavoeditors::host();
    tavo.control = ocxTeranox1;
    tavo.mainWindow = this;
    tavo.userIsAdministrator = [] { return UserIsAdministrator; };
    tavo.debugEnabled = [] { return Monitoring.DebugEnabled; };
    const QPointer<frmGroup> self(this);
    // The TAVO window's preset commands work on preset files.
    tavo.loadPreset = [self](qint16 id, QString &name) { return self && self->LoadPreset(id, name, 0); };
    tavo.savePreset = [self](qint16 id, QString &name) {
        // Preset saving from the TAVO window asks for no failure message, while the amplifier
        // windows' host passes true.
        bool failureMessageWanted = false;
        return self && self->SavePreset(id, name, 0, failureMessageWanted);
    };
    tavo.safeMode = [self](qint16 id, qint16 channel, bool state) {
        return self && self->SetTAVOSafeMode(id, channel, state);
    };
}

void frmGroup::ShowDSPEq(qint16 intAmpId, qint16 intChannel)
{
    dspeditors::ShowDSPEq(intAmpId, intChannel);
}

// The leading :: picks the free function; without it the name would resolve to this member.
void frmGroup::ShowDSPLimiter(qint16 intAmpId, qint16 intChannel, const QString &strModel)
{
    ::ShowDSPLimiter(*ocxTeranox1, this, intAmpId, intChannel, strModel, GroupAdministrator1->GetDeviceName(intAmpId));
}

void frmGroup::UpdateDspEq(qint16 intAmpId, qint16 intChannel)
{
    dspeditors::UpdateDspEq(intAmpId, intChannel);
}

void frmGroup::UpdateDspGraph(qint16 intAmpId, qint16 intChannel)
{
    dspeditors::UpdateDspGraph(intAmpId, intChannel);
}

// Overwrites intChannel's settings with those of the other channel: the source is turned into
// protocol text, parsed into the target within the same configuration, and that configuration is
// written to the amplifier. Each failure is thrown, so one catch block does the cleanup.
void frmGroup::CopyDspOtherSettings(qint16 intAmpId, qint16 intChannel)
{
    platform::Ui::setBusyCursor(true);
    // The write runs the event loop, in which this window or the control can be destroyed. Both
    // are checked before they are used again.
    QPointer<frmGroup> self(this);
    QPointer<ocxTeranox> control = ocxTeranox1;
    QPointer<QWidget> waiting;
    try {
        std::shared_ptr<DSPConfig> config = control->GetDspSettings(intAmpId);
        if (!config || !config->ChannelsSettings())
            throw std::runtime_error("the amplifier has no DSP configuration");
        // intChannel is the destination: 1 copies from channel 2, and any other value copies from
        // channel 1.
        const qint16 other = intChannel == 1 ? 2 : 1;
        auto source = config->ChannelsSettings()->Item(other);
        auto target = config->ChannelsSettings()->Item(intChannel);
        if (!source || !target)
            throw std::runtime_error("the amplifier has no such channel");
        Tools tools;
        if (!tools.ParseChannelParameters(tools.GetChannelProtocolString(*source), *target))
            throw std::runtime_error("the channel settings could not be copied");
        // Raised only after the copy in memory has succeeded. Both ways out lower it again, as
        // long as the control still exists.
        control->setLoadingPreset(true);
        QProgressBar *bar = nullptr;
        waiting = openCopyWaitWindow(this, bar);
        // The write waits for the amplifier's replies with the event loop running.
        control->RealignDspSettings(intAmpId, *config, std::make_shared<BarOf>(bar), intChannel);
        closeWaitWindow(waiting);
        // Members may be used from here on only if this window survived. The catch block works
        // with locals alone, so throwing is possible even when it did not.
        if (!self || !control)
            throw std::runtime_error("the main window closed");
        // Reads the status back and passes it to the handler of the network event, so the open
        // windows show what the amplifier now reports.
        Amplifiers record;
        control->ReadStatus(intAmpId, record);
        ocxTeranox1_DspStatusChanged(intAmpId, record);
        UpdateDspEq(intAmpId, intChannel);
        control->setLoadingPreset(false);
        platform::Ui::setBusyCursor(false);
    } catch (const std::exception &e) {
        closeWaitWindow(waiting);
        if (control) {
            control->setLoadingPreset(false);
            control->AddLog(QStringLiteral("Errore in CopyDspOtherSettings:") + QString::fromUtf8(e.what()),
                            LogLevels::Errors);
        }
        platform::Ui::setBusyCursor(false);
    }
}

// Channel 0 stands for all channels: (5, 0) closes each listed editor of amplifier 5, (5, 2) only
// those whose Channel property is 2.
void frmGroup::CloseDspForms(qint16 intIdDevice, qint16 intChannel)
{
    // Kept in lower case because the object names are lowered before the comparison.
    static const QStringList kinds{QStringLiteral("frmdspequalizer"), QStringLiteral("frmlimiter"),
                                   QStringLiteral("frmoutput")};
    for (QWidget *w : platform::OpenWindows::list()) {
        if (!kinds.contains(w->objectName().toLower()))
            continue;
        if (intChannel != 0 && w->property("Channel").toInt() != intChannel)
            continue;
        if (w->property("AmplifierId").toInt() == intIdDevice)
            w->close();
    }
}

void frmGroup::SetAmpDampingValues(qint16 intId, qint16 intChannel, bool blnMetric, double dblSize, double dblLen)
{
    // The table and its bounds are the shared module's; the damping window
    // writes through the same function.
    ::SetAmpDampingValues(intId, intChannel, blnMetric, dblSize, dblLen);
}
