/*
 * Connects the network control's records and events with the open amplifier, DSP and assistant
 * windows. Windows are found through the open windows list by object name and device id, then
 * filled through AmpInterf from an Amplifiers record. OpenAmpWindow builds a window and gives it a
 * first full push; later events reach it through the handlers that connectNetworkControl installs.
 * The functions share the Host returned by host(), whose control, group and callbacks are tested
 * before use because they may be unset. Calls into a window can close other windows, so lists are
 * copied into guarded pointers before they are walked.
 */
#include "AmpWindows.h"

#include "AmpHost.h"
#include "AmpInterf.h"
#include "AmpTest.h"
#include "AssistantWindow.h"
#include "GroupAdministrator.h"
#include "dsp/LimiterWindows.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Ui.h"
#include "WindowPlacement.h"
#include "frmAmp_R.h"
#include "frmAmplifier.h"
#include "frmAssistant.h"
#include "frmAssistant_R.h"
#include "dsp/frmDspEqualizerHost.h"
#include "frmOutput.h"
#include "ocxTeranox.h"

#include <VexaControlAssistant.h>
#include <VexaControlAssistant_R.h>

#include <array>
#include <optional>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

namespace ampwindows {

// ---- host and damping table -----------------------------------------------------

Host &host()
{
    // One Host for the whole program, built on the first call, so callers need not care about
    // static initialization order.
    static Host h;
    return h;
}

namespace {

// One member call of a push: an error stops that call only.
template <typename F>
void guard(F &&call)
{
    // Catches what derives from std::exception; an exception of another type still reaches the
    // caller.
    try {
        call();
    } catch (const std::exception &) {
    }
}

void giveFocus(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

QVector<qint32> ring(const FixedArray<qint32, 1, 60> &a)
{
    // The record's history counts from 1 and the vector from 0: a[1] lands in out[0] and a[60] in
    // out[59]. The order is kept as stored, so the insertion index must travel with it.
    QVector<qint32> out(60);
    for (int i = 1; i <= 60; ++i)
        out[i - 1] = a[i];
    return out;
}

QVector<quint8> ring(const FixedArray<quint8, 1, 60> &a)
{
    QVector<quint8> out(60);
    for (int i = 1; i <= 60; ++i)
        out[i - 1] = a[i];
    return out;
}

Device_Model modelCode(const Amplifiers &r)
{
    // A record without a model reads as MODEL_UNKNOWN, which OpenAmpWindow refuses, so that
    // function can use the model pointer afterwards without another test.
    return r.deviceModel ? r.deviceModel->InnerModel() : Device_Model::MODEL_UNKNOWN;
}

// Without a network control the caller gets a default-constructed record, so the model pointer has
// to be tested before it is used.
Amplifiers readStatus(qint16 id)
{
    Amplifiers r;
    if (ocxTeranox *c = host().control)
        c->ReadStatus(id, r);
    return r;
}

void warning(const QString &prompt)
{
    Ui::msgBox(prompt, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
}

// The first open window whose name contains "frmAssistant".
// One that was told to shut down is on its way out: it closes on its next
// tick, and is neither retargeted nor replaced a second time meanwhile.
AssistantWindow *openAssistant()
{
    for (QWidget *w : platform::OpenWindows::list()) {
        if (!w->objectName().contains(QLatin1String("frmAssistant")))
            continue;
        // The name alone does not prove the type, so a window that merely contains the text is
        // passed over when the cast fails.
        auto *a = dynamic_cast<AssistantWindow *>(w);
        if (a && !a->closingRequested())
            return a;
    }
    return nullptr;
}

} // namespace

// ---- amplifier windows --------------------------------------------------------

bool isAmpWindow(const QWidget *window)
{
    // The prefix is case-sensitive and takes in "frmAmp_R", "frmAmplifier" and longer names that
    // begin the same way.
    return window && window->objectName().startsWith(QLatin1String("frmAmp"));
}

AmpInterf *ampInterf(QWidget *window)
{
    // Both the name and the cast must agree; callers have to expect null, also for a window that
    // has been destroyed since it was listed.
    return isAmpWindow(window) ? dynamic_cast<AmpInterf *>(window) : nullptr;
}

// An id of 0 selects every amplifier window. The result is a snapshot of guarded pointers, so a
// caller may close windows while walking it, but must test each entry before use.
QList<QPointer<QWidget>> AmpWindowsOf(qint16 id)
{
    QList<QPointer<QWidget>> out;
    for (QWidget *w : platform::OpenWindows::list()) {
        AmpInterf *a = ampInterf(w);
        if (a && (id == 0 || a->AmpInterf_IdDevice() == id))
            out.append(w);
    }
    return out;
}

// Creates and shows the window of the record's model, then fills it in steps. Null comes back
// without a control, with an unknown model, when no window could be made, or when the window
// vanished while its device was being opened. It does not look for a window already open for the
// id; the caller has to do that.
QWidget *OpenAmpWindow(qint16 id, const Amplifiers &r)
{
    ocxTeranox *c = host().control;
    const Device_Model code = modelCode(r);
    if (!c || code == Device_Model::MODEL_UNKNOWN)
        return nullptr;
    QWidget *created = nullptr;
    if (code == Device_Model::MODEL_VW_Amplifier)
        created = new frmAmplifier();
    else if (code == Device_Model::MODEL_TAVO)
        created = host().createTavoWindow ? host().createTavoWindow(id) : nullptr;
    else
        created = new frmAmp_R();
    AmpInterf *a = dynamic_cast<AmpInterf *>(created);
    if (!a) {
        // Reached with null when the callback is missing or gave nothing, where delete does
        // nothing, and with a window that lacks the interface, which must not be left behind.
        delete created;
        return nullptr;
    }
    const QPointer<QWidget> window(created);
    // Both ids must be set before show(): in an AmpWindow the first show event places the window
    // by the AmplifierId property and starts level polling by the interface id.
    created->setProperty("AmplifierId", id);
    a->AmpInterf_IdDevice(id);
    created->show();
    platform::BusyCursor busy;
    GroupAdministrator *g = host().group;
    const QString name = g ? g->GetDeviceName(id) : QString();
    const QString description = r.deviceModel->Description();
    // Four channels need no call here; just a two-channel model changes the number.
    if (r.deviceModel->Channels() == 2)
        a->AmpInterf_NumCanali(2);
    a->AmpInterf_IdDevice(id);
    a->AmpInterf_AmpName(name);
    a->AmpInterf_Group(g ? g->GetDeviceParent(id) : QString());
    if (c->ActiveSolo() == id)
        a->AmpInterf_Solo(true);
    SetTemperatures(r, a);
    if (host().setEvents)
        host().setEvents(r, created);
    c->OpenDevice(id);
    // The raw pointers a and created dangle if the window was destroyed during OpenDevice, so the
    // guarded pointer is asked before they are used again.
    if (!window)
        return nullptr;
    a->AmpInterf_AmpModel(description);
    a->AmpInterf_RModel(static_cast<qint32>(code));
    a->AmpInterf_SetCaption(AmplifierWindowCaption(name, description, id));
    // With false the volumes and mutes are pushed too, as a new window has no operator settings to
    // protect.
    SetAmpInterface(r, a, false);
    if (r.objDspConfig) {
        // The window gets a copy, so what it changes does not reach the caller's record.
        std::shared_ptr<DSPConfig> dsp = r.objDspConfig.clone();
        a->AmpInterf_SetDspSettings(dsp);
    }
    a->AmpInterf_SetAmpLockLevel(static_cast<qint16>(r.enLockLevel));
    // Without a group administrator both pairs are shown as not bridged.
    bool bridged12 = false;
    bool bridged34 = false;
    if (g)
        g->GetBridged(id, bridged12, bridged34);
    a->AmpInterf_Bridged(0, bridged12);
    a->AmpInterf_Bridged(1, bridged34);
    // SetAmpInterface has written 0 here if the amplifier is off or does not answer; this puts the
    // record's impedances back, so a new window starts with them. Both calls share one guard: if
    // the first throws, the second is skipped.
    guard([&] {
        a->AmpInterf_Zout(0, r.dblZOut[0]);
        a->AmpInterf_Zout(1, r.dblZOut[1]);
    });
    if (code == Device_Model::MODEL_TAVO && host().updateTavoWindow && window)
        host().updateTavoWindow(window, r);
    return window;
}

// For the name "Hall", the model "M" and id 7 this gives "Hall - M - ID 7"; an id of 0 or less
// gives "Hall - M - ID ?".
QString AmplifierWindowCaption(const QString &name, const QString &model, qint16 id)
{
    return name + QStringLiteral(" - ") + model
           + (id < 1 ? QStringLiteral(" - ID ?") : QStringLiteral(" - ID ") + QString::number(id));
}

// The tick history and the three temperature histories go over in one call with the first tick and
// the insertion index, so the window never mixes histories of two records.
void SetTemperatures(const Amplifiers &r, AmpInterf *w)
{
    w->AmpInterf_SetTemperatures(r.lngFirstTempTick, ring(r.lngArrTempTick), ring(r.btArrTemp12),
                                 ring(r.btArrTemp34), ring(r.btArrTemp56), r.intPuntTempIn);
}

// Pushes a whole record into a window, one guarded member at a time, so that a member that throws
// does not keep the later ones from being updated. With blnChangedOnlyReadable the volumes and
// mutes are left as the operator has them. The order matters where a member is written twice: the
// later value is the one that stays.
void SetAmpInterface(const Amplifiers &r, AmpInterf *w, bool blnChangedOnlyReadable)
{
    ocxTeranox *c = host().control;
    const bool onLine = c && c->OnLine();
    // The record's own reply countdown decides, not the control's present
    // view of the device: a record read before a wait is pushed as it was.
    const bool answers = r.intConnected > 0;
    guard([&] { w->AmpInterf_PowerOn(r.blnOn); });
    if (!blnChangedOnlyReadable) {
        // Off line the first three faders are written whatever they show, so
        // a freshly opened window starts from the record.
        for (qint16 ch = 0; ch <= 3; ++ch) {
            guard([&] {
                const qint16 v = r.Volume(ch + 1);
                // With the record and the window both at 10, off line rewrites channels 0 to 2 but
                // not 3, and on line writes none; a differing value is written in either case.
                if ((ch <= 2 && !onLine) || v != w->AmpInterf_Volume(ch))
                    w->AmpInterf_Volume(ch, v);
            });
        }
        for (qint16 ch = 0; ch <= 3; ++ch) {
            guard([&] {
                const bool m = r.Mute(ch + 1);
                // Mutes are written just when they differ, on line or off.
                if (m != w->AmpInterf_Mute(ch))
                    w->AmpInterf_Mute(ch, m);
            });
        }
    }
    guard([&] { w->AmpInterf_Safe(r.blnSafe); });
    guard([&] { w->AmpInterf_ChLink(1, r.blnCh12Link); });
    guard([&] { w->AmpInterf_ChLink(2, r.blnCh34Link); });
    guard([&] { w->AmpInterf_ChLink(0, r.blnLinkAll); });
    guard([&] { w->AmpInterf_InputSelection(static_cast<qint32>(r.InputSelection)); });
    // An idle time beyond the window's 16-bit member is skipped, not wrapped.
    if (r.lngIdleTime >= -32768 && r.lngIdleTime <= 32767)
        guard([&] { w->AmpInterf_IdleTime(static_cast<qint16>(r.lngIdleTime)); });
    // A record without a model counts as having no DSP.
    guard([&] { w->AmpInterf_DspEnabled(r.deviceModel && r.deviceModel->HasDSP()); });
    guard([&] { w->AmpInterf_Mains(r.blnMains); });
    guard([&] { w->AmpInterf_ESaveStatus(r.blnEnergySaving); });
    // Remote control needs both a device that still answers and a control that is on line.
    guard([&] { w->AmpInterf_RemoteCtrl(answers && onLine); });
    // Live values are taken from the record just for an amplifier that answers and is on;
    // otherwise the last ones received would stay on show as if they were current.
    if (answers && r.blnOn) {
        guard([&] { w->AmpInterf_PowerOn(true); });
        for (qint16 ch = 0; ch <= 3; ++ch)
            guard([&] { w->AmpInterf_Protection(ch, r.Protection(ch + 1)); });
        guard([&] { w->AmpInterf_Ready(0, r.blnReady0); });
        guard([&] { w->AmpInterf_Ready(1, r.blnReady1); });
        for (qint16 ch = 0; ch <= 3; ++ch)
            guard([&] { w->AmpInterf_Signal(ch, r.Signal(ch + 1)); });
        guard([&] { w->AmpInterf_ChannelTemp(0, r.intTemp0); });
        guard([&] { w->AmpInterf_ChannelTemp(1, r.intTemp1); });
        if (r.objTAVOConfig) {
            // The collection counts from 1, and an empty one yields null, so the gain and safe
            // mode of the window are left alone.
            const auto first = r.objTAVOConfig->Count() >= 1 ? r.objTAVOConfig->Item(1) : nullptr;
            if (first) {
                guard([&] { w->AmpInterf_ExtGain(static_cast<float>(first->ExtGain())); });
                guard([&] { w->AmpInterf_SafeMode(first->SafeMode()); });
            }
        }
        guard([&] {
            w->AmpInterf_SetLimiterState(r.blnClipLimiter[0], r.blnPowerLimiter[0], r.blnCurrentClamp[0],
                                         r.blnCurrentLimiter[0], r.blnThermalLimiter[0], r.blnExcursionLimiter[0]);
        });
        guard([&] { w->AmpInterf_Zout(0, r.dblZOut[0]); });
        guard([&] { w->AmpInterf_Zout(1, r.dblZOut[1]); });
    } else {
        GroupAdministrator *g = host().group;
        // Replaces the record's power and mains written above when the group is on line but this
        // device is silent. With the group off line the record's power stays, so stored settings
        // can be shown and edited.
        if (!answers && g && g->OnLine()) {
            guard([&] { w->AmpInterf_PowerOn(false); });
            guard([&] { w->AmpInterf_Mains(false); });
            guard([&] { w->AmpInterf_RemoteCtrl(false); });
        }
        // Off or silent, so meters, protection, ready, signal, temperatures and impedances are set
        // to rest.
        for (qint16 ch = 0; ch <= 3; ++ch)
            guard([&] { w->AmpInterf_LevmonGroup1(ch, 0); });
        for (qint16 ch = 0; ch <= 3; ++ch)
            guard([&] { w->AmpInterf_LevmonGroup2(ch, 0); });
        for (qint16 ch = 0; ch <= 3; ++ch)
            guard([&] { w->AmpInterf_Protection(ch, false); });
        guard([&] { w->AmpInterf_Ready(0, false); });
        guard([&] { w->AmpInterf_Ready(1, false); });
        for (qint16 ch = 0; ch <= 3; ++ch)
            guard([&] { w->AmpInterf_Signal(ch, false); });
        guard([&] { w->AmpInterf_ChannelTemp(0, 0); });
        guard([&] { w->AmpInterf_ChannelTemp(1, 0); });
        guard([&] { w->AmpInterf_Zout(0, 0); });
        guard([&] { w->AmpInterf_Zout(1, 0); });
    }
    // From here on the values are settings rather than measurements, so they are pushed whether or
    // not the amplifier answers.
    for (qint16 ch = 0; ch <= 1; ++ch)
        guard([&] { w->AmpInterf_InputGain(ch, r.intInputGain[ch]); });
    for (qint16 ch = 0; ch <= 1; ++ch)
        guard([&] { w->AmpInterf_MaxOutputVoltage(ch, r.intMaxOutputVoltage[ch]); });
    for (qint16 ch = 0; ch <= 1; ++ch)
        guard([&] { w->AmpInterf_ClipLimiter(ch, r.blnClipLimiter[ch]); });
    for (qint16 ch = 0; ch <= 1; ++ch)
        guard([&] { w->AmpInterf_Gate(ch, r.blnGate[ch]); });
    guard([&] { w->AmpInterf_MaxMainsCurrent(r.intMaxMainsCurrent); });
    guard([&] { w->AmpInterf_SetNickVisible(r.blnShowNick); });
}

// Spreads one level message over the windows of the device. Nothing is guarded here, so an
// exception from a window ends the push for the remaining ones.
void PushLevels(qint16 id, const std::array<qint16, 6> &in, const std::array<qint16, 6> &out)
{
    for (const QPointer<QWidget> &w : AmpWindowsOf(id)) {
        AmpInterf *a = ampInterf(w);
        if (!a)
            continue;
        // Names that start with "frmAmpTavo", whatever the case of the last four letters, take
        // four input and six output levels as they arrive, with no regard to power or protection.
        if (w->objectName().left(10).toLower() == QLatin1String("frmamptavo")) {
            for (qint16 ch = 0; ch <= 3; ++ch)
                a->AmpInterf_LevmonGroup1(ch, in[static_cast<size_t>(ch)]);
            for (qint16 ch = 0; ch <= 5; ++ch)
                a->AmpInterf_LevmonGroup2(ch, out[static_cast<size_t>(ch)]);
            continue;
        }
        const bool on = a->AmpInterf_PowerOn();
        for (qint16 ch = 0; ch <= 3; ++ch) {
            const size_t i = static_cast<size_t>(ch);
            a->AmpInterf_LevmonGroup1(ch, on ? in[i] : qint16(0));
            // Power gates both meters, protection just the output. With power on, input 5, output
            // 7 and the channel in protection, the window shows 5 and 0; with power off it shows 0
            // and 0.
            a->AmpInterf_LevmonGroup2(ch, on && !a->AmpInterf_Protection(ch) ? out[i] : qint16(0));
        }
        bool anyProtection = false;
        for (qint16 ch = 0; ch <= 3; ++ch)
            anyProtection = anyProtection || a->AmpInterf_Protection(ch);
        // The fifth output value belongs to no single channel, so it is written just when power is
        // on and none of the four channels is in protection.
        if (on && !anyProtection)
            a->AmpInterf_LevmonGroup2(4, out[4]);
    }
}

namespace {

// Power, volumes and mutes of a window from its device's record.
Amplifiers alignWindow(AmpInterf *a)
{
    // Writes without comparing first, so unsent operator changes in the window are overwritten.
    // The record counts channels from 1 and the window from 0. The record is returned for callers
    // that need more of it.
    const Amplifiers r = readStatus(a->AmpInterf_IdDevice());
    a->AmpInterf_PowerOn(r.blnOn);
    for (qint16 ch = 0; ch <= 3; ++ch)
        a->AmpInterf_Volume(ch, r.Volume(ch + 1));
    for (qint16 ch = 0; ch <= 3; ++ch)
        a->AmpInterf_Mute(ch, r.Mute(ch + 1));
    return r;
}

} // namespace

// Brings each amplifier window back to its record and also renews bridging and solo. One guard
// spans the whole window: a failure skips the rest of that window, and the loop goes on with the
// next.
void RefreshAmpWindows()
{
    for (const QPointer<QWidget> &w : AmpWindowsOf(0)) {
        AmpInterf *a = ampInterf(w);
        if (!a)
            continue;
        guard([&] {
            const qint16 id = a->AmpInterf_IdDevice();
            alignWindow(a);
            bool bridged12 = false;
            bool bridged34 = false;
            if (GroupAdministrator *g = host().group)
                g->GetBridged(id, bridged12, bridged34);
            a->AmpInterf_Bridged(0, bridged12);
            a->AmpInterf_Bridged(1, bridged34);
            ocxTeranox *c = host().control;
            // Written for each window, so a solo that moved to another device is cleared here as
            // well as set there; without a control it is cleared everywhere.
            a->AmpInterf_Solo(c && c->ActiveSolo() == id);
        });
    }
}

// The smaller sibling of RefreshAmpWindows: power, volumes and mutes, with bridging and solo left
// alone.
void AlignFormAmps()
{
    for (const QPointer<QWidget> &w : AmpWindowsOf(0)) {
        if (AmpInterf *a = ampInterf(w))
            guard([&] { alignWindow(a); });
    }
}

// ---- DSP windows of a channel --------------------------------------------------

void ShowOutputForm(qint16 id, qint16 channel, const QString &model)
{
    // The id is checked first: looking for an id of 0 would find another
    // amplifier's dialog of that channel.
    if (id < 1) {
        warning(QStringLiteral("Damping calculation is not allowed for disabled devices."));
        return;
    }
    QWidget *open = nullptr;
    // One dialog per device and channel: an open one comes forward with its contents untouched,
    // and the model passed in is not applied to it.
    if (FindOpenForm(QStringLiteral("frmOutput"), id, channel, open) && open) {
        giveFocus(open);
        return;
    }
    ocxTeranox *c = host().control;
    GroupAdministrator *g = host().group;
    auto *dialog = new frmOutput();
    const QPointer<frmOutput> window(dialog);
    dialog->setAmplifierId(id);
    dialog->setAmplifierName(g ? g->GetDeviceName(id) : QString());
    dialog->setAmplifierModel(model);
    dialog->setChannel(channel);
    // Without a control this is null, and the record below is a default one; the dialog is opened
    // all the same.
    const std::shared_ptr<DSPConfig> dsp = c ? c->GetDspSettings(id) : nullptr;
    const Amplifiers r = readStatus(id);
    // Ids past the table (a 16-bit id may be) have no stored cable, as the writer ignores them.
    const bool stored = id < qint16(DampingTable.size()) && (channel == 1 || channel == 2);
    // The table is indexed by device id and then by channel 1 or 2. With any other channel the
    // dialog starts from a default entry.
    const DampingEntry e = stored ? DampingTable[id][channel] : DampingEntry{};
    dialog->SetDampingValues(e.blnMetric, e.dblLen, e.dblSize);
    // The dialog may be gone after the damping values were set, and dialog would then dangle.
    if (!window)
        return;
    dialog->SetDspSettings(dsp);
    // Impedances count from 0, so channel 1 reads element 0. The guard lets the dialog open even
    // if this value cannot be set.
    guard([&] { dialog->SetZOut(r.dblZOut[channel - 1]); });
    giveFocus(dialog);
}

void ShowLimiterForm(qint16 id, qint16 channel, const QString &model)
{
    ocxTeranox *c = host().control;
    // The control is passed on by reference, so there is nothing to show without one.
    if (!c)
        return;
    GroupAdministrator *g = host().group;
    ShowDSPLimiter(*c, host().mainWindow, id, channel, model, g ? g->GetDeviceName(id) : QString());
}

void ShowAllDspForms(qint16 id, qint16 channel, const QString &model)
{
    // An equalizer that fails to open must not keep the limiter and output dialogs from opening.
    try {
        dspeditors::ShowDSPEq(id, channel);
    } catch (const std::exception &) {
    }
    ShowLimiterForm(id, channel, model);
    ShowOutputForm(id, channel, model);
}

// Closes the equalizer, limiter and output dialogs of a device; channel 0 means all its channels.
// Matches are gathered first, because closing a window changes the list being walked.
void CloseDspForms(qint16 id, qint16 channel)
{
    static const QStringList kinds{QStringLiteral("frmdspequalizer"), QStringLiteral("frmlimiter"),
                                   QStringLiteral("frmoutput")};
    QList<QPointer<QWidget>> toClose;
    for (QWidget *w : platform::OpenWindows::list()) {
        if (!kinds.contains(w->objectName().toLower()))
            continue;
        // A window without this property reads as 0 and so matches just an id of 0.
        if (w->property("AmplifierId").toInt() != id)
            continue;
        if (channel != 0 && w->property("Channel").toInt() != channel)
            continue;
        toClose.append(w);
    }
    for (const QPointer<QWidget> &w : toClose) {
        // Closing an earlier window may have destroyed this one too.
        if (w)
            w->close();
    }
}

// Hands new DSP settings to the output dialogs and amplifier windows of the device. The dialogs
// are matched by id alone, so those of every channel are refreshed. A record without a
// configuration changes nothing.
void DspStatusChanged(qint16 id, const Amplifiers &udtAmp)
{
    if (!udtAmp.objDspConfig)
        return;
    QList<QPointer<QWidget>> windows;
    // Copied first, since a window may close while another takes its settings.
    for (QWidget *w : platform::OpenWindows::list())
        windows.append(w);
    for (const QPointer<QWidget> &w : windows) {
        if (!w)
            continue;
        // Each window gets its own copy: an edit in one must not show in another.
        std::shared_ptr<DSPConfig> dsp = udtAmp.objDspConfig.clone();
        if (auto *dialog = qobject_cast<frmOutput *>(w.data())) {
            if (w->objectName().toLower().contains(QLatin1String("frmoutput")) && dialog->AmplifierId() == id)
                guard([&] { dialog->SetDspSettings(dsp); });
        } else if (AmpInterf *a = ampInterf(w); a && a->AmpInterf_IdDevice() == id) {
            guard([&] { a->AmpInterf_SetDspSettings(dsp); });
        }
    }
}

// An id of 0 sets the level in all amplifier windows, as AmpWindowsOf reads it that way. This
// changes what the windows show; ChangeLockLevel is the one that passes a request with a password
// to the host.
void SetAmpLockLevel(qint16 id, qint16 level)
{
    for (const QPointer<QWidget> &w : AmpWindowsOf(id)) {
        if (AmpInterf *a = ampInterf(w))
            a->AmpInterf_SetAmpLockLevel(level);
    }
}

void ChangeLockLevel(qint16 id, qint16 level, const QString &password)
{
    // Without a host callback the request is dropped silently.
    if (host().changeLockLevel)
        host().changeLockLevel(id, level, password);
}

// ---- technical assistant ---------------------------------------------------------

QWidget *OpenAssistant(qint16 id)
{
    // At most one assistant is in use: it is retargeted if its series fits, replaced if not, and
    // created if none is open. The result is null when the id has no model and no assistant is
    // open.
    const Amplifiers r = readStatus(id);
    AssistantWindow *w = openAssistant();
    // An id the network control does not hold reads back without a model:
    // there is no series to open, and an open window would only lose the
    // amplifier it shows, so it just comes forward as it is.
    if (!r.deviceModel) {
        if (w)
            giveFocus(w);
        return w;
    }
    const bool vw = modelCode(r) == Device_Model::MODEL_VW_Amplifier;
    // Read-only is the default: a host that installs no callback gets an assistant that cannot
    // edit.
    const bool readOnly = !host().assistantReadOnly || host().assistantReadOnly();
    const QString caption = QStringLiteral("Assistant - ") + r.deviceModel->Description() + QStringLiteral(" (ID: ") +
                            QString::number(id) + QStringLiteral(")");
    std::optional<QPoint> replacedAt;
    if (w) {
        giveFocus(w);
        if (w->isVwFamily() != vw) {
            // The position has to be read before ShutDown. Clearing w then sends the code to the
            // branch that creates a window, while the old one closes on its own.
            replacedAt = platform::placement::framePosition(w);
            w->ShutDown();
            w = nullptr;
        }
    }
    if (w) {
        // Retargeted: it keeps the read-only state it was opened with, and
        // everything that names the amplifier follows the new one.
        w->setIdDevice(id);
    } else {
        // The casts give both branches a common type, which the conditional operator needs.
        w = vw ? static_cast<AssistantWindow *>(new frmAssistant())
               : static_cast<AssistantWindow *>(new frmAssistant_R());
        w->setIdDevice(id);
        w->setReadOnly(readOnly);
        // The window of the other series takes the place of the one it
        // replaces, where the operator left it.
        if (replacedAt)
            platform::placement::placeFrameAt(w, *replacedAt);
    }
    w->setWindowTitle(caption);
    w->show();
    // The cast gives null for the other series, which has no such setting. With a 4-channel model
    // the call gets true, with 2 channels false.
    if (auto *v = qobject_cast<frmAssistant *>(w))
        v->VexaControlAssistant1->AbilitaSlave(r.deviceModel->Channels() == 4);
    return w;
}

// ---- the network control's events ------------------------------------------------

void connectNetworkControl(ocxTeranox *control, QObject *context)
{
    using Reply = AmpTest::LastInformationReply;
    // The lambdas are tied to context, so Qt drops them when context or the control is destroyed.
    // Call this function once per control: a second call would connect them again, and each event
    // would be handled twice.
    QObject::connect(control, &ocxTeranox::StatusManuallyChanged, context, [](qint16 id, const Amplifiers &r) {
        const QList<QPointer<QWidget>> windows = AmpWindowsOf(id);
        if (windows.isEmpty())
            return;
        // Reaches the first window of the device and its first two channels; the empty test above
        // is what makes first() valid.
        if (AmpInterf *a = ampInterf(windows.first())) {
            a->AmpInterf_PowerOn(r.blnOn);
            a->AmpInterf_Volume(0, r.intV0);
            a->AmpInterf_Volume(1, r.intV1);
            a->AmpInterf_Mute(0, r.blnMute0);
            a->AmpInterf_Mute(1, r.blnMute1);
        }
    });
    QObject::connect(control, &ocxTeranox::TemperaturesChanged, context, [](qint16 id, const Amplifiers &r) {
        for (const QPointer<QWidget> &w : AmpWindowsOf(id)) {
            if (AmpInterf *a = ampInterf(w))
                SetTemperatures(r, a);
        }
    });
    QObject::connect(control, &ocxTeranox::LevmonArrival, context,
                     [](qint16 id, qint16 i0, qint16 i1, qint16 i2, qint16 i3, qint16 i4, qint16 i5, qint16 o0,
                        qint16 o1, qint16 o2, qint16 o3, qint16 o4, qint16 o5) {
                         // The twelve separate arguments become two arrays, inputs and outputs,
                         // with index 0 for channel 0 as PushLevels expects.
                         PushLevels(id, {i0, i1, i2, i3, i4, i5}, {o0, o1, o2, o3, o4, o5});
                     });
    QObject::connect(control, &ocxTeranox::SamplesArrival, context, [](qint16 id, const QList<qint16> &samples) {
        // Samples go to the open assistant together with their id, and are dropped when none is
        // open or the one there is closing.
        if (AssistantWindow *a = openAssistant())
            a->SamplesArrival(id, samples);
    });
    QObject::connect(control, &ocxTeranox::VoltCurrSamplesArrival, context,
                     [](qint16 id, const QList<qint16> &samples) {
                         if (AssistantWindow *a = openAssistant())
                             a->VoltCurrSamplesArrival(id, samples);
                     });
    // Builds one connection per text reply. The kind is captured by value, because the lambda
    // outlives this call, and it tells Reply::offer which request the text answers.
    const auto relay = [control, context](auto signal, ProtocolCmd kind) {
        QObject::connect(control, signal, context,
                         [kind](qint16 id, const QByteArray &text) { Reply::offer(id, kind, text); });
    };
    // Connected by hand instead of through relay, because this reply is also written to the log.
    QObject::connect(control, &ocxTeranox::InformtionArrival, context, [control](qint16 id, const QByteArray &text) {
        control->AddLog(QStringLiteral("FrmGroup InformationArrival!"), LogLevels::Debugging);
        Reply::offer(id, ProtocolCmd::ProtocolCmd_GetInfomation, text);
    });
    relay(&ocxTeranox::LifeTimeArrival, ProtocolCmd::ProtocolCmd_GetLifeTime);
    relay(&ocxTeranox::LifeTurnOn, ProtocolCmd::ProtocolCmd_GetNumTurnOn);
    relay(&ocxTeranox::LifeNumProt, ProtocolCmd::ProtocolCmd_GetNumProt);
    relay(&ocxTeranox::LastEvent, ProtocolCmd::ProtocolCmd_GetLastEvent);
    relay(&ocxTeranox::EventAddr, ProtocolCmd::ProtocolCmd_GetEventAddr);
    QObject::connect(control, &ocxTeranox::TemperatureArrival, context,
                     [](qint16 id, const QList<qint16> &temperatures) {
                         // The first temperature alone is offered, as decimal text: a list of 45
                         // and 50 gives "45". An empty list offers nothing, so no reply is made
                         // up.
                         if (!temperatures.isEmpty())
                             Reply::offer(id, ProtocolCmd::ProtocolCmd_GetMeanTemperature,
                                          QByteArray::number(temperatures.first()));
                     });
}

} // namespace ampwindows
