// Amplifier presets: the preset text of an amplifier, applying a text to an
// amplifier, and saving and recalling presets as files (.pow) and in the
// amplifier's own slots.
//
// The applier sends every setting whatever the amplifier holds: mutes first,
// then volumes, power, the R-series settings, the whole DSP or TAVO
// configuration and last the preset's mutes; the network control holds back
// a level, switch-on or unmute whose mute or level before it was not taken,
// and gives it at the next status after that. Every command waits for its
// reply with the event loop running, so the window may close during any of
// them: each is followed by a look at whether the window is still there.
#include "window/frmGroup.h"

#include "DSPChannelSetting.h"
#include "DSPChannelsSettings.h"
#include "DSPConfig.h"
#include "DspSettings.h"
#include "app/Globals.h"
#include "GroupAdministrator.h"
#include "PresetText.h"
#include "public/Public.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"
#include "Tools.h"
#include "dsp/frmDspEqualizerHost.h"
#include "frmPresetList.h"
#include "plant/frmWaiting.h"
#include "ocxTeranox.h"

#include <OpenWindows.h>
#include <ProfileIni.h>
#include <ProgramFolder.h>
#include <SafeFile.h>
#include <Ui.h>

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include <algorithm>
#include <stdexcept>

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

const QString kPresetFilter = QStringLiteral("Preset file (*.pow);;All files (*)");
// Closes a saved .pow file. The preset text stops right after its last close tag, since CR LF
// joins the elements rather than ending them, so SavePreset adds this one.
const QByteArray kLineEnd = "\r\n";

// A step of the applier that cannot be taken; it ends the application.
struct StepError : std::runtime_error
{
    // The reason is kept as UTF-8 in what(); the handler at the end of LoadPresetFromString turns
    // it into the failure text for the log and the caller.
    explicit StepError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// The main window went during one of the applier's waits.
struct WindowGone
{
};

// Turns a null pointer into a thrown error instead of a crash. The reference does not keep the
// object alive: in the DspCh blocks below the pointer returned by Item() is gone after the
// statement, and the channel lives on through the configuration that holds it.
template <typename T>
T &need(const std::shared_ptr<T> &object)
{
    if (!object)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *object;
}

qint16 whole16(const QByteArray &text, const QString &what)
{
    // The range is checked before the cast, so a value that does not fit is refused and not
    // wrapped: "40000" throws here, where a bare cast would give -25536.
    const std::optional<qint64> v = preset::wholeNumber(text, -32768, 32767);
    if (!v)
        throw StepError(what + QStringLiteral(" is not a whole number"));
    return static_cast<qint16>(*v);
}

bool flagOf(const QByteArray &text, const QString &what)
{
    // An empty or unreadable text throws instead of counting as false, because a false mute would
    // open a channel. "0" gives false, "1" and "2" both give true.
    const std::optional<bool> v = preset::flag(text);
    if (!v)
        throw StepError(what + QStringLiteral(" is not a number"));
    return *v;
}

// The lines of a "Settings" value, without their line ends.
QList<QByteArray> settingsLines(const QByteArray &value)
{
    // Splitting at LF and then dropping one CR reads lines with either line end: "1;0;" CR LF
    // "0;0;" gives "1;0;" and "0;0;". An empty value gives one empty line, not an empty list, so
    // callers have to test for the number of lines they need.
    QList<QByteArray> lines;
    for (const QByteArray &line : value.split('\n'))
        lines.append(line.endsWith('\r') ? line.chopped(1) : line);
    return lines;
}

} // namespace

// ---- the preset text -------------------------------------------------------------

QByteArray frmGroup::BuildPresetText(qint16 intIdDevice, bool blnAsGiven)
{
    // An unknown id gives an empty text rather than an error; SavePreset tests for that and
    // reports it.
    if (ocxTeranox1->intFindDevice(intIdDevice) < 0)
        return {};
    // As given: what was asked and has not reached the amplifier yet is the
    // PC's setting, though the record shows it only once the amplifier holds it.
    Amplifiers record;
    if (blnAsGiven)
        ocxTeranox1->ReadGivenStatus(intIdDevice, record);
    else
        ocxTeranox1->ReadStatus(intIdDevice, record);
    // A record that does not carry the id asked for was not filled for this amplifier. Going on
    // would write a text of default values that looks like a real preset.
    if (record.intIdDevice != intIdDevice)
        return {};
    return preset::BuildPresetText(record);
}

// ---- applying a preset text ------------------------------------------------------

bool frmGroup::LoadPresetFromString(qint16 intIdDevice, const QByteArray &strPreset, Real_Device_Model &presetModel,
                                    bool &operatorAccepted, bool keepDspSettings, QString *failure, QString *pending)
{
    // With a false return, callers tell the cases apart by this flag and the failure text: a text
    // means an error or refused settings, no text and a false flag mean the operator declined, no
    // text and a true flag mean the model does not fit. A closed window looks like the last case,
    // so the caller has to test its own QPointer first.
    operatorAccepted = true;
    const qint16 id = intIdDevice;
    // Becomes null when the window is destroyed during a wait. From then on no member may be
    // touched, and that includes ocxTeranox1, which is reached through this.
    const QPointer<frmGroup> self(this);
    QPointer<frmWaiting> waiting;
    QStringList refused;
    QStringList later;
    // Not taken by an amplifier that answers: given again at its next status.
    QStringList retried;
    // Blocks that did not reach an amplifier that does not answer yet.
    QStringList notSent;
    // Channels whose unmute waits for what the amplifier has not taken.
    QStringList leftMuted;
    // Reaches the network control through this, so it may be called only while the window is known
    // to exist. The value and usable helpers below use it too.
    const auto log = [this](const QString &line) { ocxTeranox1->AddLog(line, LogLevels::Errors); };
    const auto value = [&](const char *tag) { return preset::GetPresetParameter(strPreset, tag, log); };
    // Gives nothing for a missing element as well as for one that is not a 16-bit whole number, so
    // optional elements can be skipped with a plain test.
    const auto usable = [&](const char *tag) { return preset::wholeNumber(value(tag), -32768, 32767); };
    // A command that may wait; what the amplifier did not take is noted and
    // the application goes on, so that it ends with the preset's mutes.
    // A placeholder id (a negative one) reaches no amplifier: its commands
    // only fill the record, and what the wire would answer does not count.
    // What the network control keeps to give as the amplifier answers (every
    // setting the command carries) is not refused: it is set then.
    const bool reachable = id >= 0 && id <= 99;
    // Read anew at each call, since the amplifier may begin or stop answering during the waits
    // between two commands.
    const auto answers = [&] {
        Amplifiers now;
        ocxTeranox1->ReadStatus(id, now);
        return now.blnAnswering;
    };
    // Follows each command that can wait and sorts what was not taken. The rows name the settings
    // the command carried: if the network control keeps them all, the label goes to retried for an
    // answering amplifier and to later for a silent one, otherwise to refused.
    const auto check = [&](bool taken, const QString &what, const QList<GivenRow> &rows = {}) {
        // Tested before anything else, as the calls below go through the window. The throw leaves
        // the whole procedure at once from any depth of these helpers.
        if (!self)
            throw WindowGone{};
        if (taken || !reachable)
            return;
        // The test for an empty list is needed because all_of is true for an empty range: a
        // command given without rows would otherwise count as kept, although nothing of it is.
        const bool kept = !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [&](GivenRow row) {
            return ocxTeranox1->GivenOnceItAnswers(id, row);
        });
        // Kept for an amplifier that answers is no wait for its answer.
        (kept ? (answers() ? retried : later) : refused) << what;
    };
    const auto stillHere = [&] {
        if (!self)
            throw WindowGone{};
    };
    try {
        Amplifiers record;
        // The record is the working copy for the whole procedure. The Settings lines and the DSP
        // blocks are written into it first, and they reach the amplifier only through the commands
        // further down.
        ocxTeranox1->ReadStatus(id, record);
        if (record.intIdDevice != id || ocxTeranox1->intFindDevice(id) < 0)
            throw StepError(QStringLiteral("the network control holds no amplifier %1").arg(id));
        const Tools tools;

        // The model check.
        auto model = std::make_shared<ModelType>();
        const std::optional<qint64> modelValue = usable("Model");
        const std::optional<qint64> channelsValue = usable("Channels");
        if (modelValue && channelsValue) {
            // The model is found from its number, its channel count and whether the preset carries
            // a DspCommon block, so this must be known before the blocks themselves are parsed.
            model->Initialize(static_cast<Device_Model>(*modelValue), static_cast<qint16>(*channelsValue),
                              !value("DspCommon").isEmpty());
            const ModelType &connected = *record.deviceModel;
            // The same model, or an amplifier whose model is not known yet, takes the preset's
            // model without a question. Other models need CanBeOverwrittenBy and the operator's
            // consent.
            if (model->IsEqual(connected) || connected.ID() == Real_Device_Model::REAL_MODEL_UNKNOWN) {
                ocxTeranox1->SetDeviceModel(id, model->ID());
                stillHere();
                // SetDeviceModel above went to the network control; the working copy needs the
                // same model, because the later steps choose the R-series, DSP and TAVO commands
                // by record.deviceModel.
                record.deviceModel.edit().InitializeByRealModel(model->ID());
                // An amplifier not yet identified (as a system load adds
                // them) had no configuration to take the preset's settings:
                // it takes the one its new model brings.
                Amplifiers fresh;
                ocxTeranox1->ReadStatus(id, fresh);
                if (!record.objDspConfig)
                    record.objDspConfig = fresh.objDspConfig;
                if (!record.objTAVOConfig)
                    record.objTAVOConfig = fresh.objTAVOConfig;
            } else if (connected.CanBeOverwrittenBy(*model)) {
                const MsgResult answer = Ui::msgBox(
                    QStringLiteral("Preset model does not match connected model.\r\n\r\nPreset model: ")
                        + model->Description() + QStringLiteral("\r\nConnected model: ") + connected.Description()
                        + QStringLiteral("\r\n\r\nDo you want to overwrite connected amplifier settings with preset "
                                         "settings?\r\nNOTE: Settings could be adjusted to fit connected device."),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Overwrite device settings?"));
                // The message box runs its own event loop, so the main window may have gone while
                // the question was open.
                stillHere();
                if (answer != MsgResult::Yes) {
                    // Declining ends the procedure before anything has been set. The failure text
                    // stays empty, so LoadPreset closes quietly without a message.
                    operatorAccepted = false;
                    presetModel = model->ID();
                    return false;
                }
            } else {
                // The flag stays true and the failure text empty, which LoadPreset reads as a
                // model that does not fit; it uses presetModel to name the preset's model in its
                // message.
                presetModel = model->ID();
                return false;
            }
        }

        ocxTeranox1->SetDeviceLimit(record);
        if (const std::optional<qint64> original = usable("OriginalID")) {
            record.intOriginalIdDevice = static_cast<qint16>(*original);
            ocxTeranox1->SetAmpOriginalId(id, record.intOriginalIdDevice);
        }
        // The damping table is indexed by device id and then by channel 1 or 2. An id outside 1 to
        // size - 1 is passed over here, which also covers placeholder ids below zero.
        if (id >= 1 && id < static_cast<qint16>(DampingTable.size())) {
            for (int c = 1; c <= 2; ++c) {
                const QByteArray digit = QByteArray::number(c);
                DampingEntry &entry = DampingTable[static_cast<std::size_t>(id)][static_cast<std::size_t>(c)];
                // Each of the three values is replaced only when its element is readable, so an
                // absent one keeps what the table holds. The sizes and lengths may be written
                // "2.5" or "2,5".
                if (const std::optional<bool> metric = preset::flag(value("DampingMetric" + digit)))
                    entry.blnMetric = *metric;
                if (const std::optional<double> size = preset::decimal(value("DampingSize" + digit)))
                    entry.dblSize = *size;
                if (const std::optional<double> length = preset::decimal(value("DampingLen" + digit)))
                    entry.dblLen = *length;
            }
        }
        if (channelsValue)
            ocxTeranox1->SetNChannel(id, static_cast<qint16>(*channelsValue));

        // The parameter blocks, into the copy of the record and a new TAVO setting.
        const QByteArray dspCommon = value("DspCommon");
        // The parameter blocks are decoded before the first mute goes out, so one that cannot be
        // read ends the load while the channels still play as they did. An empty block, or a
        // record without a DSP configuration, is skipped and is no error.
        if (!dspCommon.isEmpty() && record.objDspConfig
            && !tools.ParseGlobalParameters(dspCommon, record.objDspConfig.edit()))
            throw StepError(QStringLiteral("the block DspCommon cannot be read"));
        for (qint16 c = 1; c <= 2; ++c) {
            const QByteArray block = value("DspCh" + QByteArray::number(c));
            if (block.isEmpty() || !record.objDspConfig)
                continue;
            DSPChannelSetting &channel = need(need(record.objDspConfig.edit().ChannelsSettings()).Item(c));
            if (!tools.ParseChannelParameters(block, channel))
                throw StepError(QStringLiteral("the block DspCh%1 cannot be read").arg(c));
            // The limits come from the model object filled from the preset, not from
            // record.deviceModel. This has to follow the parsing, which brings the filter values
            // to be limited.
            tools.setFilterFreqLimit(need(channel.DspFilterSettings()), *model);
        }
        std::shared_ptr<TAVOChannelSetting> tavo;
        // Creates the object at first use and hands out the same one afterwards, so the common,
        // limiter and equalizer blocks end up in one setting. Without TAVO blocks it stays null
        // until the TAVO write asks for it.
        const auto newTavo = [&]() -> TAVOChannelSetting & {
            if (!tavo)
                tavo = std::make_shared<TAVOChannelSetting>();
            return *tavo;
        };
        const QByteArray tavoCommon = value("TAVOCommon");
        if (!tavoCommon.isEmpty() && !tools.ParseTAVOChannelParameters(tavoCommon, newTavo()))
            throw StepError(QStringLiteral("the block TAVOCommon cannot be read"));
        const QByteArray tavoLimiters = value("TAVOLimiters");
        // The limiters are decoded into the part that belongs to the new setting, so no separate
        // step has to put them back.
        if (!tavoLimiters.isEmpty() && !tools.ParseTAVOChannelLimParameters(tavoLimiters, need(newTavo().TAVOLimiter())))
            throw StepError(QStringLiteral("the block TAVOLimiters cannot be read"));
        const QByteArray tavoEqualizer = value("TAVOEqualizer");
        if (!tavoEqualizer.isEmpty()) {
            if (!tools.ParseTAVOChannelEqParameters(tavoEqualizer, need(newTavo().Equalizer())))
                throw StepError(QStringLiteral("the block TAVOEqualizer cannot be read"));
            tools.setFilterFreqLimit(need(newTavo().Equalizer()), *model);
        }

        // Every channel is muted before anything else is sent. Where a group
        // holds a mute or standby that the preset carries (a system saved
        // while it held them), the group's setting goes out again without
        // becoming the amplifier's own state.
        const auto heldMute = [&record](qint16 c) { return record.blnMuteHeldByGroup[c]; };
        // Indexed by channel number, 1 to 6, so place 0 is unused. It remembers which channels
        // really took the first mute, which the last loop needs to know before it may say that a
        // channel stays muted.
        std::array<bool, 7> mutedFirst{};
        for (qint16 c = 1; c <= 6; ++c) {
            mutedFirst[c] = ocxTeranox1->SetMute(id, c, true, false, heldMute(c));
            check(mutedFirst[c], QStringLiteral("mute of channel %1").arg(c), {givenMute(c)});
        }
        const QByteArray volumes = value("Volumes");
        const QByteArray mutes = value("Mute");
        std::array<qint16, 6> volume{};
        std::array<bool, 6> mute{};
        for (qint16 c = 1; c <= 6; ++c) {
            // A field counts only if its separator follows: "10;20;30;40;50;60;" gives 30 for
            // channel 3 in volume[2], but without the last ";" channel 6 reads as empty and
            // throws. From here on an error leaves the channels muted as they were made above,
            // because the loop that unmutes is not reached.
            volume[c - 1] = whole16(preset::GetDelimitedField(volumes, c, ";"), QStringLiteral("Volume %1").arg(c));
            mute[c - 1] = flagOf(preset::GetDelimitedField(mutes, c, ";"), QStringLiteral("Mute %1").arg(c));
        }
        // Has to be cleared on the ways out that still have the window: after the views are
        // refreshed, and in the handler for errors.
        ocxTeranox1->setLoadingPreset(true);
        QList<GivenRow> volumeRows;
        {
            // Read again because SetNChannel above may have changed the channel count. The command
            // carries six volumes, but only those of existing channels are looked up as kept; the
            // clamp gives at least one row, so a count of 0 still lets check find the volume of
            // channel 1.
            Amplifiers now;
            ocxTeranox1->ReadStatus(id, now);
            for (int c = 1; c <= std::clamp<int>(now.intNChannel, 1, 6); ++c)
                volumeRows << givenVolume(c);
        }
        check(ocxTeranox1->SetVolumes(id, volume[0], volume[1], volume[2], volume[3], volume[4], volume[5]),
              QStringLiteral("volumes"), volumeRows);
        const bool power = flagOf(value("OnOff"), QStringLiteral("OnOff"));
        // The last argument marks a standby that a group holds, and it is passed as true only when
        // the preset itself says off. A preset that switches on is sent as the amplifier's own
        // state.
        check(ocxTeranox1->SetOnOff(id, power, false, !power && record.blnSByHeldByGroup), QStringLiteral("power"),
              {GivenRow::Power});
        pushToVwWindows(id, volume, mute, power);
        stillHere();

        const QList<QByteArray> lines = settingsLines(value("Settings"));
        // Six lines are required and the seventh, the idle time, is optional. The test also
        // protects the lines.at() calls below, which must not be given an index past the end.
        if (lines.size() < 6)
            throw StepError(QStringLiteral("Settings has fewer than six lines"));
        // Both numbers count from 1, as the format does, and only the list index is shifted:
        // field(3, 2) reads the second value of the third line, the input gain of channel 2.
        const auto field = [&](int line, qint16 n) { return preset::GetDelimitedField(lines.at(line - 1), n, ";"); };
        for (int c = 0; c <= 1; ++c) {
            const qint16 n = static_cast<qint16>(c + 1);
            // The arrays count from 0 and the fields from 1: a first line of "1;0;" sets
            // blnGate[0] to true and blnGate[1] to false.
            record.blnGate[c] = flagOf(field(1, n), QStringLiteral("the gate"));
            record.blnClipLimiter[c] = flagOf(field(2, n), QStringLiteral("the clip limiter"));
            record.intInputGain[c] = whole16(field(3, n), QStringLiteral("the input gain"));
            record.intMaxOutputVoltage[c] = whole16(field(4, n), QStringLiteral("the maximum output voltage"));
        }
        record.intMaxMainsCurrent = whole16(field(5, 1), QStringLiteral("the maximum mains current"));
        // The range is tested before the cast to the enumeration, so no number outside 0 to 5 can
        // become an InputType.
        const std::optional<qint64> input = preset::wholeNumber(field(6, 1), 0, 5);
        if (!input)
            throw StepError(QStringLiteral("the input selection is not one of 0 to 5"));
        record.InputSelection = static_cast<InputType>(*input);
        // Without a seventh line the record keeps the idle time read from the amplifier, and that
        // value goes out again with the R-series settings.
        if (lines.size() >= 7) {
            const std::optional<qint64> idle = preset::wholeNumber(field(7, 1), INT32_MIN, INT32_MAX);
            if (!idle)
                throw StepError(QStringLiteral("the idle time is not a whole number"));
            record.lngIdleTime = static_cast<qint32>(*idle);
        }
        // For other models the Settings lines have been read and checked above, but they are not
        // sent.
        const bool rSeries = ModelType::IsRSeries(record.deviceModel->InnerModel());
        if (rSeries) {
            check(ocxTeranox1->SetInputSelect(id, record.InputSelection), QStringLiteral("input selection"),
                  {GivenRow::InputSelection});
            // The command carries the idle time's low 16 bits.
            const auto idle = static_cast<qint16>(static_cast<quint16>(record.lngIdleTime & 0xFFFF));
            // An idle time of 70000 goes out as 4464, that is 70000 - 65536, and -1 stays -1. The
            // command carries ten settings and so names ten rows: if one of them is not kept for
            // later, the whole command is reported as refused.
            check(ocxTeranox1->SetRSettings(id, record.intInputGain[0], record.intInputGain[1],
                                            record.intMaxOutputVoltage[0], record.intMaxOutputVoltage[1],
                                            record.blnClipLimiter[0], record.blnClipLimiter[1], record.blnGate[0],
                                            record.blnGate[1], record.intMaxMainsCurrent, idle),
                  QStringLiteral("R-series settings"),
                  {GivenRow::InputGain1, GivenRow::InputGain2, GivenRow::MaxOutputVoltage1, GivenRow::MaxOutputVoltage2,
                   GivenRow::MaxMainsCurrent, GivenRow::ClipLimiter1, GivenRow::ClipLimiter2, GivenRow::Gate1,
                   GivenRow::Gate2, GivenRow::IdleTime});
        }

        // Held by a QPointer because the wait window can be closed on its own while the writes
        // run, which is why each later use tests it first.
        waiting = new frmWaiting(this, ocxTeranox1);
        waiting->start(QStringLiteral("Loading preset. Please wait ..."));
        const std::shared_ptr<IProgressBar> bar = waiting->progressBar();
        // Off line the writes only fill the record; on line they say how they
        // ended through the transmission state. Blocks that did not reach an
        // amplifier not answering yet were refused by nobody: as slave its
        // own replace them as it answers.
        const auto written = [&](const QString &what) {
            if (!self)
                throw WindowGone{};
            if (!ocxTeranox1->OnLine() || ocxTeranox1->TrasmissionStatus() == 1 || !reachable)
                return;
            (answers() ? refused : notSent) << what;
        };
        if (rSeries) {
            // The DSP blocks decoded above are not sent when the caller wants the amplifier's
            // settings kept or the model has no DSP.
            if (keepDspSettings || !record.deviceModel->HasDSP()) {
                ocxTeranox1->AvoidDspSettingsOverwrite(id);
            } else {
                // Sends the whole configuration from the working copy. It started as the
                // amplifier's own, so a block the preset lacks goes out with the values the record
                // already had.
                ocxTeranox1->RealignDspSettings(id, *record.objDspConfig, bar);
                written(QStringLiteral("DSP settings"));
            }
        }
        if (record.deviceModel->InnerModel() == Device_Model::MODEL_TAVO && record.objTAVOConfig) {
            ocxTeranox1->SetSafe(id, true);
            // Unlike the DSP configuration, this setting starts from a new object and not from the
            // record's, so what the preset's blocks do not give has the values of a newly made
            // TAVOChannelSetting.
            ocxTeranox1->RealignTAVOSettings(id, newTavo(), bar);
            written(QStringLiteral("TAVO settings"));
        }
        // Comes after all other settings, so that no channel is opened before its volume and
        // processing have been sent. Channels the preset mutes are sent again too, now with the
        // preset's own state.
        for (qint16 c = 1; c <= 6; ++c) {
            const bool taken = ocxTeranox1->SetMute(id, c, mute[c - 1], false, mute[c - 1] && heldMute(c));
            // Must stand before the condition below, as answers() reads the status through the
            // window.
            stillHere();
            // An unmute an answering amplifier did not take, or that waits for
            // its level, leaves the channel muted as it was made first.
            if (!taken && !mute[c - 1] && reachable && mutedFirst[c] && answers()) {
                // Passed by check so that the channel is told in its own sentence and not listed
                // as refused. The condition asks for mutedFirst because a channel that did not
                // take the first mute may be playing, and saying that it stays muted would be
                // wrong.
                leftMuted << QString::number(c);
                continue;
            }
            check(taken, QStringLiteral("mute of channel %1").arg(c), {givenMute(c)});
        }
        if (waiting)
            waiting->unload();

        // Its signals and editor updates can run handlers that close the window, hence the test
        // that follows. The loading flag is still set while they run.
        refreshViewsAfterPreset(id);
        stillHere();
        ocxTeranox1->setLoadingPreset(false);
        // A channel muted first and set at the end is one setting to wait for.
        later.removeDuplicates();
        // Duplicates are found by equal text, so both mute loops must word their label alike:
        // "mute of channel 3" noted by the first and by the last loop is then told once.
        retried.removeDuplicates();
        QStringList waits;
        if (!later.isEmpty())
            waits << QStringLiteral("its ") + later.join(QStringLiteral(", ")) + QStringLiteral(" are set as soon as it answers");
        if (!notSent.isEmpty()) {
            waits << QStringLiteral("its ") + notSent.join(QStringLiteral(", "))
                         + QStringLiteral(" were not sent. Apply the preset again once it answers");
        }
        // Filled whatever the result is, so a caller can get both a pending and a failure text
        // when one part waits and another was refused. Either pointer may be null for a caller
        // that does not ask.
        if (!waits.isEmpty() && pending) {
            *pending = QStringLiteral("The amplifier is not answering yet: ") + waits.join(QStringLiteral("; "))
                       + QStringLiteral(".");
        }
        // What waits for a silent amplifier is no failure: with entries only in later or notSent
        // the result is true, and the pending text tells the rest.
        if (refused.isEmpty() && retried.isEmpty() && leftMuted.isEmpty())
            return true;
        QStringList told;
        // Settings that are sent again are listed here as well and explained after it: power
        // refused and volumes retried gives "the amplifier did not take: power, volumes", then
        // "Its volumes are sent again at its next status."
        if (const QStringList notTaken = refused + retried; !notTaken.isEmpty())
            told << QStringLiteral("the amplifier did not take: ") + notTaken.join(QStringLiteral(", "));
        if (!retried.isEmpty())
            told << QStringLiteral("Its ") + retried.join(QStringLiteral(", "))
                         + QStringLiteral(" are sent again at its next status.");
        if (leftMuted.size() == 1) {
            told << QStringLiteral("Channel ") + leftMuted.first()
                         + QStringLiteral(" stays muted until it has taken its volume and its unmute.");
        } else if (!leftMuted.isEmpty()) {
            told << QStringLiteral("Channels ") + leftMuted.join(QStringLiteral(", "))
                         + QStringLiteral(" stay muted until it has taken their volumes and their unmutes.");
        }
        const QString why = told.join(QStringLiteral("\r\n"));
        log(QStringLiteral("Errore in LoadPresetFromString:") + why);
        if (failure)
            *failure = why;
        return false;
    } catch (const WindowGone &) {
        // Nothing of the window can be used here, so there is no log line, no flag to clear and no
        // failure text. The caller learns of it from its own QPointer.
        return false;
    } catch (const std::exception &e) {
        // An error can also be thrown by a call during which the window went; the log below would
        // then use a destroyed object.
        if (!self)
            return false;
        const QString why = preset::errorText(e);
        log(QStringLiteral("Errore in LoadPresetFromString:") + why);
        // Also runs for errors raised before the flag was set. Left on, the flag would outlast the
        // load that set it.
        ocxTeranox1->setLoadingPreset(false);
        if (waiting)
            waiting->unload();
        if (failure)
            *failure = why;
        return false;
    }
}

void frmGroup::refreshViewsAfterPreset(qint16 intIdDevice)
{
    // Each signal and editor update below may lead to the window being closed, and ocxTeranox1 is
    // one of its members, so the pointer is tested again before the next use.
    const QPointer<frmGroup> self(this);
    Amplifiers record;
    ocxTeranox1->ReadStatus(intIdDevice, record);
    if (!record.deviceModel)
        return;
    // The window's handlers of these events update the tree, the status
    // list and the open amplifier, DSP and TAVO windows as after a reply.
    emit ocxTeranox1->StatusChanged(intIdDevice, record);
    if (!self)
        return;
    // The DSP views are refreshed only for an R-series model that has a configuration, one
    // equalizer update for each of its two channels; the TAVO branch below updates number 1 alone.
    if (ModelType::IsRSeries(record.deviceModel->InnerModel()) && record.objDspConfig) {
        emit ocxTeranox1->DspStatusChanged(intIdDevice, record);
        if (!self)
            return;
        dspeditors::UpdateDspEq(intIdDevice, 1);
        dspeditors::UpdateDspEq(intIdDevice, 2);
    }
    if (!self)
        return;
    if (record.deviceModel->InnerModel() == Device_Model::MODEL_TAVO) {
        emit ocxTeranox1->TAVOStatusChanged(intIdDevice, record);
        if (self)
            dspeditors::UpdateDspEq(intIdDevice, 1);
    }
}

void frmGroup::pushToVwWindows(qint16 intIdDevice, const std::array<qint16, 6> &volumes,
                               const std::array<bool, 6> &mutes, bool power)
{
    // The V/W amplifier window (its AmplifierId the device id) takes these
    // through its interface members AmpInterf_Volume, AmpInterf_Mute and
    // AmpInterf_PowerOn, called by name.
    QList<QPointer<QWidget>> windows;
    // The open windows are copied into guarded pointers first, because the calls below can close
    // or open windows and so change the list, or destroy a window still to be visited.
    for (QWidget *w : platform::OpenWindows::list())
        windows.append(w);
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        // The window is recognised by object name and property, so its class need not be known
        // here. The isValid test matters for device 0: a missing property converts to 0 and would
        // otherwise match it.
        if (!w || w->objectName() != QLatin1String("frmAmplifier") || !w->property("AmplifierId").isValid()
            || w->property("AmplifierId").toInt() != intIdDevice)
            continue;
        // The window counts its channels from 0 and gets the first four of the six values:
        // volumes[0] is channel 1. The argument types must match the called method's signature
        // exactly, or Qt calls nothing and returns false, which is not looked at here. The pointer
        // is tested before each call, as the one before may have closed the window.
        for (qint16 c = 0; c < 4 && w; ++c)
            QMetaObject::invokeMethod(w, "AmpInterf_Volume", Q_ARG(qint16, c), Q_ARG(qint16, volumes[c]));
        for (qint16 c = 0; c < 4 && w; ++c)
            QMetaObject::invokeMethod(w, "AmpInterf_Mute", Q_ARG(qint16, c), Q_ARG(bool, mutes[c]));
        if (w)
            QMetaObject::invokeMethod(w, "AmpInterf_PowerOn", Q_ARG(bool, power));
    }
}

// ---- preset files and slots ------------------------------------------------------

void frmGroup::closeAllWaitingWindows()
{
    QWidget *form = nullptr;
    while (IsFormLoaded(QStringLiteral("frmWaiting"), form) && form) {
        // Taken off the list before it is closed, so that the next pass of the loop looks for
        // another window and does not meet this one again.
        platform::OpenWindows::remove(form);
        if (auto *waiting = qobject_cast<frmWaiting *>(form))
            waiting->unload();
        else
            form->close();
        // Reset so that a pointer to a closed window cannot be taken for a new find in the next
        // pass.
        form = nullptr;
    }
}

// The common end of SavePreset and LoadPreset for files and slots. It records the name with both
// the network control and the group administrator, and returns true so that they can return its
// result directly.
bool frmGroup::presetDone(qint16 intIdDevice, const QString &name, QString &strPresetName)
{
    closeAllWaitingWindows();
    ocxTeranox1->SetActivePreset(intIdDevice, name);
    GroupAdministrator1->SetItemPreset(intIdDevice, name);
    Ui::setBusyCursor(false);
    strPresetName = name;
    return true;
}

void frmGroup::enableMainWindow(bool enabled)
{
    // The window's own commands only: a wait window it owns keeps its Cancel.
    m_client->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
    Toolbar1->setEnabled(enabled);
}

qint16 frmGroup::slotRequest(const QString &caption, bool cancellable, const std::function<qint16()> &request)
{
    // The request waits for the amplifier with the event loop running. The window's commands are
    // disabled meanwhile, so that the operator cannot start another one on top of it, and the
    // window itself may still be closed.
    const QPointer<frmGroup> self(this);
    enableMainWindow(false);
    const QPointer<frmWaiting> waiting = new frmWaiting(this, ocxTeranox1);
    waiting->setShowDiscard(cancellable);
    waiting->start(caption);
    Ui::setBusyCursor(true);
    const qint16 result = request();
    // 0 is no success for the callers, which look for 1, and they test their own pointer before
    // they show a message.
    if (!self)
        return 0;
    Ui::setBusyCursor(false);
    if (waiting)
        waiting->unload();
    enableMainWindow(true);
    return result;
}

// Reads the list of slots from the amplifier or its card and lets the operator choose one. A false
// result covers a closed window, a failed list and a cancelled choice; the messages needed have
// been shown by then, so callers just return.
bool frmGroup::pickPresetSlot(qint16 intIdDevice, bool smartCard, bool save, const QString &listFailure, qint16 &slot,
                              QString &name)
{
    const QPointer<frmGroup> self(this);
    QList<bool> used;
    QStringList names;
    const qint16 listed = slotRequest(QStringLiteral("Loading preset list. Please wait ..."), true, [&] {
        return ocxTeranox1->GetPresetList(intIdDevice, smartCard, used, names);
    });
    if (!self)
        return false;
    if (listed != 1) {
        Ui::msgBox(listFailure, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
        // The message box above may have outlived the main window, so the pointer is tested again
        // before the network control is used.
        if (self)
            ocxTeranox1->setLoadingPreset(false);
        return false;
    }
    // The order of the two tests matters: the chooser runs modally, and only after it can self
    // tell whether the window survived.
    if (!choosePresetSlot(intIdDevice, save, used, names, slot, name) || !self) {
        if (self)
            closeAllWaitingWindows();
        return false;
    }
    return true;
}

bool frmGroup::choosePresetSlot(qint16 intIdDevice, bool save, const QList<bool> &used, const QStringList &names,
                                qint16 &slot, QString &name)
{
    // The main window is its parent and deletes it when it goes; the guarded pointer shows that,
    // so the dialog is neither read nor deleted a second time.
    const QPointer<frmPresetList> chooser = new frmPresetList(this);
    chooser->setAmplifierId(intIdDevice);
    chooser->setAmplifierName(GroupAdministrator1->GetDeviceName(intIdDevice));
    chooser->setAmplifierModel(ocxTeranox1->GetModelDescription(intIdDevice));
    chooser->setSave(save);
    chooser->FillList(used, names);
    chooser->showModal();
    // Closed from elsewhere while it was shown: nothing was chosen.
    if (!chooser)
        return false;
    // Slot and name are written even when the choice was not confirmed, so they count only with a
    // true result. They are read before the dialog is deleted.
    const bool confirmed = chooser->Confirmed();
    slot = chooser->SelectedPresetNumber();
    name = chooser->SelectedPresetName();
    delete chooser.data();
    return confirmed;
}

bool frmGroup::SavePreset(qint16 intIdDevice, QString &strPresetName, qint16 intMode, bool &failureMessageWanted)
{
    // Stays false on every way out, because the messages of this procedure are shown here.
    failureMessageWanted = false;
    const QPointer<frmGroup> self(this);
    const qint16 id = intIdDevice;
    // Asked only on line, where a record may still be filling. Off line the record is saved as it
    // stands.
    if (ocxTeranox1->OnLine()) {
        Amplifiers record;
        ocxTeranox1->ReadStatus(id, record);
        bool ready = record.blnInitialized;
        if (record.deviceModel && record.deviceModel->HasDSP()) {
            if (!record.objDspConfig) {
                // A model with DSP but no DSP configuration is expected to have a TAVO one
                // instead; with neither it is not ready.
                ready = ready && record.objTAVOConfig;
            } else {
                const auto channels = record.objDspConfig->ChannelsSettings();
                const auto ch1 = channels ? channels->Item(1) : nullptr;
                const auto ch2 = channels ? channels->Item(2) : nullptr;
                // The common part and both channels must be initialized, and a missing channel
                // object counts as not initialized. With channel 1 read and channel 2 still to
                // come, the save is refused.
                ready = ready && record.objDspConfig->Initialized() && ch1 && ch1->Initialized() && ch2
                        && ch2->Initialized();
            }
        }
        if (!ready) {
            Ui::msgBox(QStringLiteral("You cannot save the preset until device is fully initialized!\r\nPlease, try "
                                      "again later."),
                       MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
            return false;
        }
    }

    QString name;
    if (intMode == 0) {
        const QString path =
            Ui::getSaveFileName(QStringLiteral("Save Preset"), platform::programFolder(), kPresetFilter);
        // A closed window and a cancelled file dialog, which gives an empty path, both end without
        // a message.
        if (!self || path.isEmpty())
            return false;
        QByteArray text;
        QString why;
        try {
            // Building can throw for a record without its model. The reason is caught here, so
            // that an empty reason afterwards means there is a text to write.
            text = BuildPresetText(id);
            if (text.isEmpty())
                why = QStringLiteral("The network control holds no amplifier %1.").arg(id);
        } catch (const std::exception &e) {
            why = preset::errorText(e);
        }
        // Nothing is written once a reason is set. The two-argument arg() in the message fills
        // both places in one pass, so a path that itself contains "%2" is not filled with the
        // reason.
        if (why.isEmpty() && !platform::saveFileAtomically(platform::ProfileIni(path).resolvedPath(), text + kLineEnd, &why))
            why = QStringLiteral("Could not write %1: %2").arg(path, why);
        if (!why.isEmpty()) {
            showFileError(why);
            return false;
        }
        name = GetFileName(path, false);
    } else if (intMode == 1 || intMode == 2) {
        // Mode 0 is a file, 1 a slot of the amplifier and 2 a slot of its smart card; the last two
        // differ only in this flag.
        const bool smartCard = intMode == 2;
        qint16 slot = 0;
        if (!pickPresetSlot(id, smartCard, true,
                            QStringLiteral("Unable to load preset list!\r\nPreset could not be saved."), slot, name))
            return false;
        const qint16 saved = slotRequest(QStringLiteral("Saving selected preset. Please wait ..."), false,
                                         [&] { return ocxTeranox1->SavePresetInList(id, smartCard, slot, name); });
        if (!self)
            return false;
        if (saved != 1) {
            closeAllWaitingWindows();
            Ui::msgBox(QStringLiteral("Unable to save preset!"), MsgButtons::Ok, MsgIcon::Critical,
                       QStringLiteral("Error!"));
            return false;
        }
    } else {
        return false;
    }
    return presetDone(id, name, strPresetName);
}

bool frmGroup::LoadPreset(qint16 intIdDevice, QString &strPresetName, qint16 intMode)
{
    const QPointer<frmGroup> self(this);
    const qint16 id = intIdDevice;
    QString name;
    if (intMode == 0) {
        const QString path =
            Ui::getOpenFileName(QStringLiteral("Load Preset"), platform::programFolder(), kPresetFilter);
        if (!self)
            return false;
        if (path.isEmpty()) {
            Ui::setBusyCursor(false);
            return false;
        }
        // A file that is not a whole preset is refused before anything is sent.
        QByteArray text;
        QString why;
        // The contents are checked only if the file could be read, and the first reason found is
        // the one shown. The applier relies on this order, since it mutes the channels before it
        // reads the volumes, mutes and settings lines.
        if (QString unread; !platform::readWholeFile(platform::ProfileIni(path).resolvedPath(), text, &unread))
            why = QStringLiteral("Could not read %1: %2.").arg(path, unread);
        else if (!preset::CheckPresetText(text, &why))
            why = QStringLiteral("%1 is no preset that can be loaded: %2").arg(path, why);
        if (!why.isEmpty()) {
            showFileError(why);
            return false;
        }
        Ui::setBusyCursor(true);
        Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN;
        bool accepted = true;
        QString failure;
        QString pending;
        const bool applied = LoadPresetFromString(id, text, model, accepted, false, &failure, &pending);
        // Comes before the result is looked at, because a window closed during the load also
        // returns false with no failure text and would be taken for an unsuitable model.
        if (!self)
            return false;
        if (!applied) {
            closeAllWaitingWindows();
            Ui::setBusyCursor(false);
            if (!failure.isEmpty()) {
                // Part of a preset may be refused while another part waits for the amplifier, so
                // both texts are shown together.
                Ui::msgBox(QStringLiteral("Unable to load preset!\r\n") + failure
                               + (pending.isEmpty() ? QString() : QStringLiteral("\r\n") + pending),
                           MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
            } else if (accepted) {
                // No failure text and no refusal by the operator leaves one case, a model the
                // preset does not suit. A declined question falls through both branches without a
                // message.
                Amplifiers record;
                ocxTeranox1->ReadStatus(id, record);
                ModelType presetType;
                presetType.InitializeByRealModel(model);
                const QString connected = record.deviceModel ? record.deviceModel->Description() : QString();
                Ui::msgBox(QStringLiteral("The preset you selected is not suited for this amplifier model.\r\n\r\n"
                                          "Preset model: ")
                               + presetType.Description() + QStringLiteral("\r\nConnected model: ") + connected
                               + QStringLiteral("\r\n\r\nThe present could not be loaded."),
                           MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
            }
            return false;
        }
        // The preset counts as loaded although some settings still wait. The wait windows and the
        // busy cursor are cleared before the message, ahead of presetDone, which would come too
        // late for it.
        if (!pending.isEmpty()) {
            closeAllWaitingWindows();
            Ui::setBusyCursor(false);
            Ui::msgBox(QStringLiteral("Preset loaded.\r\n") + pending, MsgButtons::Ok, MsgIcon::Information,
                       QStringLiteral("Information"));
            if (!self)
                return false;
        }
        name = GetFileName(path, false);
    } else if (intMode == 1 || intMode == 2) {
        const bool smartCard = intMode == 2;
        // Slots are read from the amplifier itself, so it must be connected. The file branch has
        // no such test, because settings from a file can be kept until the amplifier answers.
        if (!ocxTeranox1->IsConnected(id)) {
            Ui::msgBox(QStringLiteral("The amplifier is disconnected.\r\nPlease reconnect and retry."),
                       MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
            Ui::setBusyCursor(false);
            return false;
        }
        qint16 slot = 0;
        if (!pickPresetSlot(id, smartCard, false, QStringLiteral("Unable to load preset list!"), slot, name))
            return false;
        const qint16 recalled =
            slotRequest(QStringLiteral("Recalling selected preset. Please wait ..."), true, [&]() -> qint16 {
                // Set inside the request, so that it covers the recall alone and not the reading
                // of the list or the choice before it.
                ocxTeranox1->setLoadingPreset(true);
                const qint16 r = ocxTeranox1->LoadPresetFromList(id, smartCard, slot);
                // The recall waits with the event loop running, so the window may be gone here;
                // slotRequest makes the same test again after the request returns.
                if (self)
                    ocxTeranox1->setLoadingPreset(false);
                return r;
            });
        if (!self)
            return false;
        if (recalled != 1) {
            closeAllWaitingWindows();
            Ui::msgBox(QStringLiteral("Unable to load preset!"), MsgButtons::Ok, MsgIcon::Critical,
                       QStringLiteral("Error!"));
            Ui::setBusyCursor(false);
            return false;
        }
    } else {
        return false;
    }
    return presetDone(id, name, strPresetName);
}
