// The amplifiers' DSP settings coming back: a channel block or the common
// block that a read returned is either taken over into the stored
// configuration or, where the stored configuration is the reference, the
// amplifier is realigned to it one differing parameter at a time. Also the
// live limiter readings, the host's request to take the next replies over,
// and the push of a whole configuration.
//
// A realignment runs inside the reply's event and each of its setters waits
// for its channel and its answer, so further replies arrive in the middle of
// it. One realignment at a time runs per device and block: a reply for a
// block being realigned is dropped (the next status reports the checksum
// again if the two still differ). A realignment stops once the amplifier
// counts as lost instead of spending three tries on each remaining setter.
#include "ocxTeranox.h"
#include "ocxTeranoxDspStore.h"

#include "CDspProtocoll.h"
#include "IProgressBar.h"
#include "ProtocolConst.h"
#include "Ui.h"
#include "Wait.h"

#include <array>

using dspstore::wholeLong;

namespace {

// Runs f when the scope ends, also when an error or the control's end unwinds it.
template <typename F>
struct AtScopeEnd
{
    F f;
    ~AtScopeEnd() { f(); }
};
template <typename F>
AtScopeEnd(F) -> AtScopeEnd<F>;

// ---- what a channel's parameters are and which setter sends each ----------------------
//
// Values are read as doubles: the whole numbers and flags of a channel are
// exact in a double, so one comparison serves the three kinds.

struct ChannelRow
{
    double (*value)(const DSPChannelSetting &);
    void (*send)(ocxTeranox &, qint16 intIdDevice, qint16 intChannel, double stored);
};

struct FilterRow
{
    double (*value)(const DspSetting &);
    // item: 1 low-pass, 2 high-pass, band + 2.
    void (*send)(ocxTeranox &, qint16 intIdDevice, qint16 intChannel, qint32 item, double stored);
};

const LimiterSettings &limiter(const DSPChannelSetting &c, bool power)
{
    const auto l = power ? c.PowerLimiter() : c.Limiter();
    if (!l)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *l;
}

const DspChannelOut &output(const DSPChannelSetting &c)
{
    if (!c.OutSetting())
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *c.OutSetting();
}

const DspSettings &filters(const DSPChannelSetting &c)
{
    if (!c.DspFilterSettings())
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *c.DspFilterSettings();
}

using C = const DSPChannelSetting &;
using X = ocxTeranox &;

const ChannelRow kDecay{[](C c) -> double { return c.Decay(); },
                        [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChDecay(id, ch, v); }};
const ChannelRow kDelay{[](C c) -> double { return c.Delay(); },
                        [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChDelay(id, ch, v); }};
const ChannelRow kLimiterOn{[](C c) -> double { return c.EnableLimiter(); },
                            [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChLimiterEnabled(id, ch, v != 0); }};
const ChannelRow kPowerLimiterOn{
    [](C c) -> double { return c.EnablePowerLimiter(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChPowerLimiterEnabled(id, ch, v != 0); }};
const ChannelRow kGain{[](C c) -> double { return c.Gain(); },
                       [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChGain(id, ch, v); }};
const ChannelRow kAuxDelay{[](C c) -> double { return c.AuxDelay(); },
                           [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChAuxDelay(id, ch, wholeLong(v)); }};
const ChannelRow kPolarity{[](C c) -> double { return c.PositivPolarity(); },
                           [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChPolarity(id, ch, v != 0); }};
const ChannelRow kROut{[](C c) -> double { return output(c).AmpRout(); },
                       [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChROut(id, ch, v); }};
const ChannelRow kMode{[](C c) -> double { return output(c).Mode(); },
                       [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChMode(id, ch, wholeLong(v)); }};
const ChannelRow kLimiterAttack{
    [](C c) -> double { return limiter(c, false).AttackTime(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChLimiterAttackTime(id, ch, wholeLong(v)); }};
const ChannelRow kLimiterAutoTime{
    [](C c) -> double { return limiter(c, false).AutoTime(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChLimiterAutoTime(id, ch, v != 0); }};
const ChannelRow kLimiterGainReduction{
    [](C c) -> double { return limiter(c, false).GainReduction(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChLimiterGainReduction(id, ch, wholeLong(v)); }};
const ChannelRow kLimiterRelease{
    [](C c) -> double { return limiter(c, false).ReleaseTime(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChLimiterDecay(id, ch, wholeLong(v)); }};
const ChannelRow kLimiterVMax{
    [](C c) -> double { return limiter(c, false).VMaxOut(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChLimiterVMaxOut(id, ch, wholeLong(v)); }};
const ChannelRow kPowerAttack{
    [](C c) -> double { return limiter(c, true).AttackTime(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChPowerLimiterAttackTime(id, ch, wholeLong(v)); }};
const ChannelRow kPowerRelease{
    [](C c) -> double { return limiter(c, true).ReleaseTime(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChPowerLimiterDecay(id, ch, wholeLong(v)); }};
const ChannelRow kPowerVMax{
    [](C c) -> double { return limiter(c, true).VMaxOut(); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChPowerLimiterThreshold(id, ch, wholeLong(v)); }};
// The channel block carries one filter set, the low-pass filter's.
const ChannelRow kFilterSet{
    [](C c) -> double { return toInt(dspstore::filter(filters(c), 1).model()->ModelCode()); },
    [](X x, qint16 id, qint16 ch, double v) { x.SetDSPChFilterDefinition(id, ch, wholeLong(v)); }};

// Realigning a reply: what the channel block carries, in the amplifier's order.
const std::array<const ChannelRow *, 17> kRealignRows{
    &kDelay,          &kLimiterOn,       &kPowerLimiterOn,       &kGain,           &kAuxDelay,    &kPolarity,
    &kROut,           &kMode,            &kLimiterAttack,        &kLimiterAutoTime, &kLimiterGainReduction,
    &kLimiterRelease, &kLimiterVMax,     &kPowerAttack,          &kPowerRelease,   &kPowerVMax,   &kFilterSet};
// Writing a whole channel.
const std::array<const ChannelRow *, 16> kWriteRows{
    &kDecay,         &kDelay,        &kLimiterOn,    &kGain,       &kPolarity,   &kROut,
    &kMode,          &kAuxDelay,     &kLimiterAttack, &kLimiterRelease, &kLimiterGainReduction,
    &kLimiterVMax,   &kPowerAttack,  &kPowerRelease, &kPowerVMax,  &kFilterSet};

using F = const DspSetting &;

// Slopes and frequencies go out as whole numbers.
const std::array<FilterRow, 4> kCrossoverRows{{
    {[](F f) -> double { return f.Enabled(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChXOverActive(id, ch, item == 2, v != 0); }},
    {[](F f) -> double { return toInt(f.Shape()->ShapeCode()); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) {
         x.SetDspChXOverAlignment(id, ch, item == 2, wholeLong(v));
     }},
    {[](F f) -> double { return f.Slope(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChXOverSlope(id, ch, item == 2, wholeLong(v)); }},
    {[](F f) -> double { return f.Frequency(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChXOverFreq(id, ch, item == 2, wholeLong(v)); }},
}};

const std::array<FilterRow, 6> kBandRows{{
    {[](F f) -> double { return f.Enabled(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChEqActive(id, ch, item - 2, v != 0); }},
    {[](F f) -> double { return toInt(f.EType()->Code()); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChEqType(id, ch, item - 2, wholeLong(v)); }},
    {[](F f) -> double { return f.Frequency(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChEqFreq(id, ch, item - 2, wholeLong(v)); }},
    {[](F f) -> double { return f.QBw(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChEqQ(id, ch, item - 2, v); }},
    {[](F f) -> double { return f.Gain(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChEqGain(id, ch, item - 2, v); }},
    {[](F f) -> double { return f.Slope(); },
     [](X x, qint16 id, qint16 ch, qint32 item, double v) { x.SetDspChEqSlope(id, ch, item - 2, v); }},
}};

// The filter rows of a list position.
const FilterRow *filterRowsOf(qint32 item, std::size_t &count)
{
    count = item <= 2 ? kCrossoverRows.size() : kBandRows.size();
    return item <= 2 ? kCrossoverRows.data() : kBandRows.data();
}

constexpr qint32 kFilterItems = 18;
constexpr qint32 kStepsPerChannel = 120;
constexpr qint32 kCommonSteps = 3;

} // namespace

void ocxTeranox::connectDspEvents()
{
    if (!m_clsDsp)
        return;
    connect(m_clsDsp.get(), &CDspProtocoll::DspChannelSettingsArrival, this,
            &ocxTeranox::clsDsp_DspChannelSettingsArrival);
    connect(m_clsDsp.get(), &CDspProtocoll::DspCommonSettingsArrival, this,
            &ocxTeranox::clsDsp_DspCommonSettingsArrival);
    connect(m_clsDsp.get(), &CDspProtocoll::DspGainReductionArrival, this,
            &ocxTeranox::clsDsp_DspGainReductionArrival);
    connect(m_clsDsp.get(), &CDspProtocoll::DspLimiterParametersArrival, this,
            &ocxTeranox::clsDsp_DspLimiterParametersArrival);
}

// ---- channel blocks ------------------------------------------------------------------------

bool ocxTeranox::blockAsReported(qint16 intIdDevice, qint32 blockCrc, qint32 reportedCrc)
{
    // The wire's checksum lets two flips of one bit through: a block read
    // back is taken, or the amplifier realigned against it, only when it is
    // the block the amplifier's status described. Otherwise the next status
    // shows the difference again and the block is read once more.
    if (blockCrc == reportedCrc)
        return true;
    log(QStringLiteral("DSP block of %1 read back unlike its status (%2, status %3): not used")
            .arg(intIdDevice)
            .arg(blockCrc)
            .arg(reportedCrc),
        LogLevels::Debugging);
    return false;
}

void ocxTeranox::clsDsp_DspChannelSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                                  std::shared_ptr<DSPChannelSetting> objDspChSettings)
{
    trapped("clsDsp_DspChannelSettingsArrival", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec || !objDspChSettings)
            return;
        if (m_dspRealignments.contains({intIdDevice, intChannel})) {
            log(QStringLiteral("DSP Settings Ch%1 of %2 arrived during their realignment: not used")
                    .arg(intChannel)
                    .arg(intIdDevice),
                LogLevels::Debugging);
            return;
        }
        const DSPConfig &config = rec->objDspConfig.get();
        if (!blockAsReported(intIdDevice, objDspChSettings->CalculateCrc(),
                             dspstore::channel(config, intChannel).SettingsCRC()))
            return;
        if (!dspstore::channel(config, intChannel).Initialized() || config.ChangedFromLocale()) {
            dspstore::channel(rec->objDspConfig.edit(), intChannel).Copy(*objDspChSettings);
            raise(&ocxTeranox::DspStatusChanged, intIdDevice, CloneAmp(intIdDevice));
        } else {
            RealignDspChannelSettings(*objDspChSettings, intIdDevice, intChannel);
        }
        if (Amplifiers *again = findDevice(intIdDevice))
            dspstore::channel(again->objDspConfig.edit(), intChannel).setInitialized(true);
    });
}

bool ocxTeranox::realignStep(qint16 intIdDevice, const std::function<double()> &replyValue,
                             const std::function<double()> &storedValue, const std::function<void(double)> &send)
{
    // A value that cannot be read counts as different; a send that fails is
    // skipped: the next reply shows the difference again.
    bool differs = true;
    try {
        differs = replyValue() != storedValue();
    } catch (const std::exception &) {
    }
    if (!differs)
        return true;
    try {
        const double stored = storedValue();
        survive([&] { send(stored); });
    } catch (const std::exception &) {
    }
    survive([] { platform::processPendingEvents(); });
    const Amplifiers *rec = findDevice(intIdDevice);
    return rec && rec->intConnected >= 1;
}

void ocxTeranox::RealignDspChannelSettings(const DSPChannelSetting &objDspChSettings, qint16 intIdDevice,
                                           qint16 intChannel)
{
    platform::Ui::setBusyCursor(true);
    const QPointer<ocxTeranox> alive(this);
    const QPair<qint16, qint16> key(intIdDevice, intChannel);
    m_dspRealignments.insert(key);
    const AtScopeEnd end{[&] {
        if (alive)
            m_dspRealignments.remove(key);
        platform::Ui::setBusyCursor(false);
    }};

    // Read afresh at every step: the setters store into the record's own
    // configuration, which an edit may have replaced.
    const auto stored = [&]() -> const DSPChannelSetting & {
        return dspstore::channel(device(intIdDevice).objDspConfig.get(), intChannel);
    };
    const auto run = [&] {
        try {
            DSPChannelSetting &own = dspstore::channel(device(intIdDevice).objDspConfig.edit(), intChannel);
            own.setPresetTag(objDspChSettings.PresetTag());
            own.setPresetVersion(objDspChSettings.PresetVersion());
            own.setDecay(objDspChSettings.Decay());
            own.setHoldTime(objDspChSettings.HoldTime());
        } catch (const std::exception &) {
        }
        for (const ChannelRow *row : kRealignRows) {
            if (!realignStep(
                    intIdDevice, [&] { return row->value(objDspChSettings); }, [&] { return row->value(stored()); },
                    [&](double v) { row->send(*this, intIdDevice, intChannel, v); }))
                return;
        }
        // The 32-band equalizer is not part of the block and is left alone.
        for (qint32 item = 1; item <= kFilterItems; ++item) {
            std::size_t count = 0;
            const FilterRow *rows = filterRowsOf(item, count);
            for (std::size_t i = 0; i < count; ++i) {
                const FilterRow &row = rows[i];
                if (!realignStep(
                        intIdDevice, [&] { return row.value(dspstore::filter(filters(objDspChSettings), item)); },
                        [&] { return row.value(dspstore::filter(filters(stored()), item)); },
                        [&](double v) { row.send(*this, intIdDevice, intChannel, item, v); }))
                    return;
            }
        }
    };
    if (findDevice(intIdDevice)) {
        raise(&ocxTeranox::RealignDSPSetting, intIdDevice, intChannel);
        run();
    }
    raise(&ocxTeranox::RealignDSPSettingEnded, intIdDevice, intChannel);
}

void ocxTeranox::AvoidDspSettingsOverwrite(qint16 intIdDevice)
{
    trapped("AvoidDspSettingsOverwrite", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec || !rec->objDspConfig)
            return;
        DSPConfig &config = rec->objDspConfig.edit();
        config.setInitialized(false);
        dspstore::channel(config, 1).setInitialized(false);
        dspstore::channel(config, 2).setInitialized(false);
    });
}

// ---- common block ------------------------------------------------------------------------

void ocxTeranox::clsDsp_DspCommonSettingsArrival(qint16 intIdDevice, std::shared_ptr<DSPConfig> objDsp)
{
    trapped("clsDsp_DspCommonSettingsArrival", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec || !objDsp)
            return;
        if (m_dspRealignments.contains({intIdDevice, 0})) {
            log(QStringLiteral("DSP common Settings of %1 arrived during their realignment: not used").arg(intIdDevice),
                LogLevels::Debugging);
            return;
        }
        const DSPConfig &config = rec->objDspConfig.get();
        if (!blockAsReported(intIdDevice, objDsp->CalculateCrc(), config.CommonSettingsCRC()))
            return;
        if (config.ChangedFromLocale() || !config.Initialized()) {
            rec->objDspConfig.edit().Copy(*objDsp);
            raise(&ocxTeranox::DspStatusChanged, intIdDevice, CloneAmp(intIdDevice));
        } else {
            RealignDspCommonSettings(*objDsp, intIdDevice);
        }
        if (Amplifiers *again = findDevice(intIdDevice))
            again->objDspConfig.edit().setInitialized(true);
    });
}

void ocxTeranox::RealignDspCommonSettings(const DSPConfig &objDsp, qint16 intIdDevice)
{
    platform::Ui::setBusyCursor(true);
    const QPointer<ocxTeranox> alive(this);
    const QPair<qint16, qint16> key(intIdDevice, 0);
    m_dspRealignments.insert(key);
    const AtScopeEnd end{[&] {
        if (alive)
            m_dspRealignments.remove(key);
        platform::Ui::setBusyCursor(false);
    }};
    const auto stored = [&]() -> const DSPConfig & { return device(intIdDevice).objDspConfig.get(); };
    try {
        stored();
        if (!m_LoadingPreset)
            raise(&ocxTeranox::RealignDSPSetting, intIdDevice, qint16(0));
        // Where there is a command the stored value is sent; the results are
        // the setters' own business.
        if (objDsp.Aes3Gain() != stored().Aes3Gain())
            survive([&] { SetDSPAES3Gain(intIdDevice, stored().Aes3Gain()); });
        if (objDsp.MainDelay() != stored().MainDelay())
            survive([&] { SetDSPMainDelay(intIdDevice, stored().MainDelay()); });
        if (objDsp.SourceMode() != stored().SourceMode())
            survive([&] { SetDSPSourceSelection(intIdDevice, toInt(stored().SourceMode())); });
        if (objDsp.IfNoLink() != stored().IfNoLink())
            survive([&] { SetDSPAES3IfNoLink(intIdDevice, toInt(stored().IfNoLink())); });
        if (objDsp.GlobalByPass() != stored().GlobalByPass())
            device(intIdDevice).objDspConfig.edit().setGlobalByPass(objDsp.GlobalByPass());
        // The mux follows the input selection, which is what gets sent again,
        // where the amplifier routes another input than the record's: the
        // stored mux may be that of an input the record no longer holds.
        const InputType input = device(intIdDevice).InputSelection;
        if (objDsp.InputMux() != dspstore::inputMux(toInt(input)))
            survive([&] { SetInputSelect(intIdDevice, input); });
        else if (objDsp.InputMux() != stored().InputMux())
            device(intIdDevice).objDspConfig.edit().setInputMux(objDsp.InputMux());
        DSPConfig &own = device(intIdDevice).objDspConfig.edit();
        own.setPresetTag(objDsp.PresetTag());
        own.setPresetVersion(objDsp.PresetVersion());
        own.setSoundSpeed(objDsp.SoundSpeed());
    } catch (const std::exception &e) {
        logError("RealignDspCommonSettings", e);
    }
    // Also after a failure: the host's wait notice waits for this.
    raise(&ocxTeranox::RealignDSPSettingEnded, intIdDevice, qint16(0));
}

// ---- live limiter readings -------------------------------------------------------------------

void ocxTeranox::clsDsp_DspGainReductionArrival(qint16 intIdDevice, qint16 intChannel, double dblGainReduction)
{
    trapped("clsDsp_DspGainReductionArrival", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        (intChannel == 1 ? rec->dblGainReductionCh1 : rec->dblGainReductionCh2) = dblGainReduction;
        raise(&ocxTeranox::DspGainReductionArrived, intIdDevice, intChannel, dblGainReduction);
    });
}

void ocxTeranox::clsDsp_DspLimiterParametersArrival(qint16 intIdDevice, double dblGainReductionCh1,
                                                    double dblOutPowerCh1, double dblOverHeadCh1,
                                                    double dblGainReductionCh2, double dblOutPowerCh2,
                                                    double dblOverHeadCh2)
{
    trapped("clsDsp_DspLimiterParametersArrival", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        rec->dblGainReductionCh1 = dblGainReductionCh1;
        rec->dblGainReductionCh2 = dblGainReductionCh2;
        rec->dblOverHeadCh1 = dblOverHeadCh1;
        rec->dblOverHeadCh2 = dblOverHeadCh2;
        rec->dblOutPowerCh1 = dblOutPowerCh1;
        rec->dblOutPowerCh2 = dblOutPowerCh2;
        raise(&ocxTeranox::DspLimiterParametersArrival, intIdDevice, dblGainReductionCh1, dblOutPowerCh1,
              dblOverHeadCh1, dblGainReductionCh2, dblOutPowerCh2, dblOverHeadCh2);
    });
}

// ---- a whole configuration ---------------------------------------------------------------

void ocxTeranox::RealignDspSettings(qint16 intIdDevice, const DSPConfig &objDspConfig,
                                    std::shared_ptr<IProgressBar> prbAvanzamento, qint16 intCh)
{
    if (Amplifiers *rec = findDevice(intIdDevice))
        rec->blnBlocksGiven = true;
    const QPointer<ocxTeranox> alive(this);
    try {
        findOrAddDevice(intIdDevice);
        m_intTrasmissionState = 2;
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec) {
            m_intTrasmissionState = 4;
            return;
        }
        // The write reads its own copy: the caller's object may go while it waits.
        const std::shared_ptr<DSPConfig> source = objDspConfig.Clone();
        std::shared_ptr<DSPConfig> kept = objDspConfig.Clone();
        kept->setInitialized(true);
        dspstore::channel(*kept, 1).setInitialized(true);
        dspstore::channel(*kept, 2).setInitialized(true);
        rec->objDspConfig.reset(kept);
        if (m_blnOnLine && rec->intConnected < 1) {
            m_intTrasmissionState = 4; // nothing sent: not a command under way
            return;
        }
        const qint16 result = survive([&] { return dsp().SetAllDspParams(intIdDevice, *source, prbAvanzamento); });
        if (result == ProtocolConst::OK) {
            m_intTrasmissionState = 1;
            return;
        }
        WriteDspParameters(intIdDevice, *source, prbAvanzamento, intCh);
        if (m_intTrasmissionState == 2)
            m_intTrasmissionState = 4;
    } catch (const ControlGone &) {
    } catch (const std::exception &e) {
        if (!alive)
            return;
        log(QStringLiteral("Errore in RealignDspSettings on device %1: %2").arg(intIdDevice).arg(errorText(e)),
            LogLevels::Errors);
        m_intTrasmissionState = 4;
    }
}

void ocxTeranox::WriteDspParameters(qint16 intIdDevice, const DSPConfig &objSource,
                                    const std::shared_ptr<IProgressBar> &prbAvanzamento, qint16 intCh)
{
    if (prbAvanzamento) {
        prbAvanzamento->setMax(intCh == 0 ? 2 * kStepsPerChannel + kCommonSteps : kStepsPerChannel);
        prbAvanzamento->setMin(0);
        prbAvanzamento->setValue(0);
        prbAvanzamento->setVisible(true);
    }
    // One parameter; false once the amplifier counts as lost (or left the table).
    const auto step = [&](const std::function<void()> &send) {
        survive(send);
        if (prbAvanzamento)
            prbAvanzamento->setValue(prbAvanzamento->Value() + 1);
        const Amplifiers *rec = findDevice(intIdDevice);
        if (!rec || rec->intConnected < 1)
            return false;
        survive([] { platform::processPendingEvents(); });
        return true;
    };
    for (qint16 ch = 1; ch <= 2; ++ch) {
        if (intCh != 0 && intCh != ch)
            continue;
        const DSPChannelSetting &channel = dspstore::channel(objSource, ch);
        for (const ChannelRow *row : kWriteRows) {
            const double v = row->value(channel);
            if (!step([&] { row->send(*this, intIdDevice, ch, v); }))
                return;
        }
        for (qint32 item = 1; item <= kFilterItems; ++item) {
            std::size_t count = 0;
            const FilterRow *rows = filterRowsOf(item, count);
            for (std::size_t i = 0; i < count; ++i) {
                const double v = rows[i].value(dspstore::filter(filters(channel), item));
                if (!step([&] { rows[i].send(*this, intIdDevice, ch, item, v); }))
                    return;
            }
        }
    }
    if (intCh != 0)
        return;
    const std::array<std::function<void()>, kCommonSteps> common{
        [&] { SetDSPAES3Gain(intIdDevice, objSource.Aes3Gain()); },
        [&] { SetDSPMainDelay(intIdDevice, objSource.MainDelay()); },
        [&] { SetDSPSourceSelection(intIdDevice, toInt(objSource.SourceMode())); },
    };
    for (const auto &send : common) {
        if (!step(send))
            return;
    }
}
