// The TAVO setters against an emulated TAVO amplifier: what each sends and the
// amplifier keeps, what the stored configuration holds afterwards, and the
// checks, failures and particulars of the common command sequence.
#include "BiquadFilter.h"
#include "Timer.h"
#include "TavoFixture.h"

#include <cmath>
#include <limits>

namespace {

using T = TAVOLimitersType;
using Result = std::optional<bool>;

// One row of the setter table. The loop makes the call, then checks the request, the value the
// emulated amplifier keeps and the stored channel setting. A row is judged in one of two ways:
// with `wire` filled in, the kept text has to equal it and `sent` is ignored; with `wire` empty,
// the kept text is read as a float and compared with `sent`.
struct SetterCase
{
    const char *what;
    std::function<Result(ocxTeranox &)> call;
    // Matched as the start of the request and used again to look up the kept value. Channel 1 of
    // the call travels as 00, so C10200 is id C1, index 02, channel 00, while ids without an index
    // have just four digits, as in 8600.
    QByteArray address;                          // parameter id, index, channel
    QByteArray wire;                             // the value text, or empty: a float near `sent`
    double sent;
    // Gets the whole channel setting rather than the one value, so a row can also demand that a
    // neighbouring value stayed as it was.
    std::function<bool(const TAVOChannelSetting &)> storedOk;
    int changes = 1; // the mode setter's mute and unmute count too
};

// Lifts a plain bool into the optional result, so setters returning bool and setters returning an
// optional fit the same table. A row wrapped in this can yield true or false but never the empty
// result.
Result b(bool v)
{
    return v;
}

} // namespace

TEST_F(TavoTest, EverySetterSendsItsParameterAndStoresItsValue)
{
    const float sd = 0.168f;
    // The rows run in order on one configuration, so what earlier rows stored is still there. The
    // order therefore matters: the Res row expects Re to be 0.74 and has to come before the row
    // that sets Re to 6.2. In the feedback gain rows, -6 dB becomes 10^(-6/20) = 0.501187, and
    // -120 dB is sent as 0 and reads back from storage as -100. A float cannot hold 16777217, so
    // the 2^24+1 rows send all digits but store 16777216.
    const QList<SetterCase> cases = {
        // channel values
        {"DSP mode", [](ocxTeranox &c) { return b(c.SetTAVOChDSPMode(7, 1, 1)); }, "8600", hex8(1), 0,
         [](const TAVOChannelSetting &s) { return s.Mode() == 1; }, 3},
        {"safe mode", [](ocxTeranox &c) { return b(c.SetTAVOChSafeMode(7, 1, true)); }, "8700", hex8(1), 0,
         [](const TAVOChannelSetting &s) { return s.SafeMode(); }},
        {"safe threshold 2^24+1: sent whole, stored as a float", [](ocxTeranox &c) { return b(c.SetTAVOChSafeModeThreshold(7, 1, 16777217)); },
         "8800", hex8(16777217), 0, [](const TAVOChannelSetting &s) { return s.SafeModeThreshold() == 16777216.0f; }},
        {"Rp", [](ocxTeranox &c) { return b(c.SetTAVOChRP(7, 1, 2500)); }, "8900", hex8(2500), 0,
         [](const TAVOChannelSetting &s) { return s.Rp() == 2500.0f; }},
        {"energy-save threshold 2.7: 3 sent, 2.7 stored", [](ocxTeranox &c) { return b(c.SetTAVOChEnergySaveThreshold(7, 1, 2.7)); },
         "8200", hex8(3), 0, [](const TAVOChannelSetting &s) { return s.EnergySaveThreshold() == 2.7; }},
        {"sleeping time 30.5: 30", [](ocxTeranox &c) { return b(c.SetTAVOChEnergySaveSleepingTimes(7, 1, 30.5)); },
         "8300", hex8(30), 0, [](const TAVOChannelSetting &s) { return s.EnergySaveSleepingTimes() == 30; }},
        {"over-current 2.5: 2", [](ocxTeranox &c) { return b(c.SetTAVOChOverCurrentProtection(7, 1, 2.5)); },
         "8400", hex8(2), 0, [](const TAVOChannelSetting &s) { return s.OverCurrentProtection() == 2; }},
        {"over-current 3.5: 4", [](ocxTeranox &c) { return b(c.SetTAVOChOverCurrentProtection(7, 1, 3.5)); },
         "8400", hex8(4), 0, [](const TAVOChannelSetting &s) { return s.OverCurrentProtection() == 4; }},
        {"impedance bandwidth", [](ocxTeranox &c) { return b(c.SetTAVOChPressModeImpBw(7, 1, 120.5)); }, "9000", {}, 120.5,
         [](const TAVOChannelSetting &s) { return s.PressureMode()->ImpedanceCtrl()->Bandwidth() == 120.5f; }},
        {"added Re", [](ocxTeranox &c) { return b(c.SetTAVOChPressModeImpAddedRe(7, 1, 0.1)); }, "9100", {}, 0.1,
         [](const TAVOChannelSetting &s) { return s.PressureMode()->ImpedanceCtrl()->AddedRE() == 0.1f; }},
        {"pressure bandwidth", [](ocxTeranox &c) { return b(c.SetTAVOChPressModePressBw(7, 1, 80)); }, "9200", {}, 80,
         [](const TAVOChannelSetting &s) { return s.PressureMode()->PressureCtrl()->Bandwidth() == 80.0f; }},
        {"pressure slope", [](ocxTeranox &c) { return b(c.SetTAVOChPressModePressSlope(7, 1, 12)); }, "9300", {}, 12,
         [](const TAVOChannelSetting &s) { return s.PressureMode()->PressureCtrl()->Slope() == 12.0f; }},
        {"feedback gain -6 dB: the factor 0.501187 sent", [](ocxTeranox &c) { return b(c.SetTAVOChPressModePressGain(7, 1, -6)); },
         "9400", {}, 0.501187, [](const TAVOChannelSetting &s) { return std::fabs(s.PressureMode()->PressureCtrl()->FeedBackGain() + 6) < 1e-4; }},
        {"feedback gain 0 dB: 1", [](ocxTeranox &c) { return b(c.SetTAVOChPressModePressGain(7, 1, 0)); }, "9400", {}, 1,
         [](const TAVOChannelSetting &s) { return s.PressureMode()->PressureCtrl()->FeedBackGainLin() == 1.0f; }},
        {"feedback gain -120 dB: off", [](ocxTeranox &c) { return b(c.SetTAVOChPressModePressGain(7, 1, -120)); }, "9400", {}, 0,
         [](const TAVOChannelSetting &s) { return s.PressureMode()->PressureCtrl()->FeedBackGain() == -100.0f; }},
        {"polarity positive: not reversed", [](ocxTeranox &c) { return c.SetTAVOChPolarity(7, 1, true); }, "8000", hex8(0), 0,
         [](const TAVOChannelSetting &s) { return s.PositivePolarity(); }},
        {"polarity negative: reversed", [](ocxTeranox &c) { return c.SetTAVOChPolarity(7, 1, false); }, "8000", hex8(1), 0,
         [](const TAVOChannelSetting &s) { return !s.PositivePolarity(); }},
        {"delay 2.5: 2", [](ocxTeranox &c) { double v = 2.5; return c.SetTAVOChDelay(7, 1, v); }, "8100", hex8(2), 0,
         [](const TAVOChannelSetting &s) { return s.Delay() == 2; }},
        {"gain 6.5: tenths sent, stored as given", [](ocxTeranox &c) { return c.SetTAVOChGain(7, 1, 6.5); }, "8500", hex8(65), 0,
         [](const TAVOChannelSetting &s) { return s.IntGain() == 6.5; }},
        {"gate hold time 150.5: 150", [](ocxTeranox &c) { return c.SetTAVOChGateHoldTime(7, 1, 150.5); }, "8A00", hex8(150), 0,
         [](const TAVOChannelSetting &s) { return s.GateHoldTime() == 150; }},
        {"gate threshold -20", [](ocxTeranox &c) { return c.SetTAVOChGateThreshold(7, 1, -20); }, "8B00", hex8(-20), 0,
         [](const TAVOChannelSetting &s) { return s.GateThreshold() == -20; }},
        {"gate attenuation", [](ocxTeranox &c) { return c.SetTAVOChGateAttenuation(7, 1, 12); }, "8C00", hex8(12), 0,
         [](const TAVOChannelSetting &s) { return s.GateAttenuation() == 12; }},
        {"spare 3 alone", [](ocxTeranox &c) { return b(c.SetTAVOSpareParam(7, 1, 3, 1.25)); }, "BF0300", {}, 1.25,
         [](const TAVOChannelSetting &s) { return s.SpareParam(3) == 1.25f && s.SpareParam(2) == 0 && s.SpareParam(4) == 0; }},
        // loudspeaker models: only the one value of the one model changes
        {"SD of the model in use", [](ocxTeranox &c) { return b(c.SetTAVOChSpeakModeSD(7, 1, 0.168)); }, "9900", {}, sd,
         [sd](const TAVOChannelSetting &s) { return s.SpeakerMode()->Sd() == sd && s.PhysicalSpeakerMode()->Sd() == 0.168f; }},
        {"physical Bl", [](ocxTeranox &c) { return b(c.SetTAVOChPhysicalSpeakModeEMBl(7, 1, 18.35)); }, "AB00", {}, 18.35,
         [](const TAVOChannelSetting &s) {
             // Cmes still has its initial value at this point. The later row that sets it to
             // 0.000066 would break this check if it were moved ahead of this one.
             return s.PhysicalSpeakerMode()->ElettroMechanical()->Bl() == 18.35f
                 && s.PhysicalSpeakerMode()->Elettrical()->Cmes() == 0.00143739f;
         }},
        {"electrical Res, not Re", [](ocxTeranox &c) { return b(c.SetTAVOChSpeakModeERe(7, 1, 30)); }, "A100", {}, 30,
         [](const TAVOChannelSetting &s) { return s.SpeakerMode()->Elettrical()->Res() == 30.0f && s.SpeakerMode()->Re() == 0.74f; }},
        {"Re", [](ocxTeranox &c) { return b(c.SetTAVOChSpeakModeRe(7, 1, 6.2)); }, "9800", {}, 6.2,
         [](const TAVOChannelSetting &s) { return s.SpeakerMode()->Re() == 6.2f; }},
        {"SPL", [](ocxTeranox &c) { return b(c.SetTAVOChSpeakModeSPL(7, 1, 92)); }, "9700", {}, 92,
         [](const TAVOChannelSetting &s) { return s.SpeakerMode()->RefSpl() == 92.0f; }},
        {"small values keep their digits", [](ocxTeranox &c) { return b(c.SetTAVOChPhysicalSpeakModeECMES(7, 1, 0.000066)); },
         "AC00", {}, 0.000066, [](const TAVOChannelSetting &s) { return s.PhysicalSpeakerMode()->Elettrical()->Cmes() == 0.000066f; }},
        {"physical sound speed", [](ocxTeranox &c) { return b(c.SetTAVOChPhysicalSpeakModeSoundSpeed(7, 1, 343)); }, "A200", {}, 343,
         [](const TAVOChannelSetting &s) { return s.PhysicalSpeakerMode()->SoundSpeed() == 343.0f && s.SpeakerMode()->SoundSpeed() == 345.0f; }},
        // limiters
        {"clip limiter on", [](ocxTeranox &c) { return b(c.SetTavoChLimiterEnable(7, 1, T::ClipLimiter, true)); }, "C00300", hex8(1), 0,
         [](const TAVOChannelSetting &s) { return s.TAVOLimiter()->ClipLimiter()->Enable(); }},
        {"current clamp threshold 250", [](ocxTeranox &c) { return b(c.SetTavoChLimiterThreshold(7, 1, T::CurrentClamp, 250)); },
         "C10200", hex8(250), 0,
         [](const TAVOChannelSetting &s) {
             // The current limiter is checked as well, because a type mapped to the wrong limiter
             // object could still send the right address and go unnoticed.
             return s.TAVOLimiter()->CurrentClamp()->Threshold() == 250.0f
                 && s.TAVOLimiter()->CurrentLimiter()->Threshold() != 250.0f;
         }},
        {"spare 1 attack, negative", [](ocxTeranox &c) { return b(c.SetTavoChLimiterAttackTime(7, 1, T::Spare1, -5)); }, "C40500", hex8(-5), 0,
         [](const TAVOChannelSetting &s) { return s.TAVOLimiter()->SpareLimiter1()->AttackTime() == -5.0f; }},
        {"spare 2 decay", [](ocxTeranox &c) { return b(c.SetTavoChLimiterDecayTime(7, 1, T::Spare2, 40)); }, "C50600", hex8(40), 0,
         [](const TAVOChannelSetting &s) { return s.TAVOLimiter()->SpareLimiter2()->DecayTime() == 40.0f; }},
        {"thermal gain factor", [](ocxTeranox &c) { return b(c.SetTavoChLimiterGainFactor(7, 1, T::ThermalLimiter, 3)); }, "C30400", hex8(3), 0,
         [](const TAVOChannelSetting &s) { return s.TAVOLimiter()->ThermalLimiter()->GainFactor() == 3.0f; }},
        {"spare 3 cut-off 2^24+1", [](ocxTeranox &c) { return b(c.SetTavoChLimiterDetectorFilterCutoff(7, 1, T::Spare3, 16777217)); },
         "C20700", hex8(16777217), 0, [](const TAVOChannelSetting &s) { return s.TAVOLimiter()->SpareLimiter3()->DetectorFilterCutOff() == 16777216.0f; }},
    };
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row with nothing recorded, so the single request and the absent event
        // expected below can only concern this row's call.
        settle();
        // Read again for each row, since the counter keeps growing through the table and only the
        // difference made by this call is of interest.
        const qint32 counter = record(kId).lngChangeCounter;
        EXPECT_EQ(c.call(*control), Result(true));
        const QList<QByteArray> sets = tavoSets();
        // An ASSERT because the next line reads the first element. It also shows that the mode
        // setter's mute and unmute are not among the TAVO sets, as that row too expects exactly
        // one.
        ASSERT_EQ(sets.size(), 1);
        EXPECT_TRUE(sets[0].startsWith(c.address)) << sets[0].constData();
        const QByteArray keptValue = kept(c.address);
        // Whole numbers are compared as text, digit for digit. Floats get a relative tolerance
        // plus a small absolute one, which keeps the check usable when the expected value is 0:
        // for 0.501187 the margin is about 6e-7, for 0 it is 1e-7.
        if (!c.wire.isEmpty())
            EXPECT_EQ(keptValue, c.wire);
        else
            EXPECT_NEAR(floatOfText(keptValue), c.sent, std::fabs(c.sent) * 1e-6 + 1e-7) << keptValue.constData();
        EXPECT_TRUE(c.storedOk(stored()));
        // State 1 is what a successful command leaves behind; the refused commands further down
        // leave 4.
        EXPECT_EQ(probe().trasmissionState(), 1);
        EXPECT_EQ(record(kId).lngChangeCounter, counter + c.changes) << "every call counts its change";
        EXPECT_FALSE(events.count(QStringLiteral("TAVOStatusChanged")));
    }
}

TEST_F(TavoTest, TheDelayIsLimitedAndALimitedDelayAnnounced)
{
    // The limits are 0 and 5000000, and 5000000 itself passes without being limited. Fractions are
    // rounded to a whole number, with halves going to the even neighbour, so 2.5 is sent as 2 and
    // 3.5 as 4. Such rounding does not count as limiting and is not announced.
    const struct
    {
        double given;
        qint32 sent;
        bool announced;
    } cases[] = {{-5, 0, true}, {7000000, 5000000, true}, {5000000, 5000000, false}, {2.5, 2, false}, {3.5, 4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        settle();
        // The setter takes the delay by reference and may write to it, so it gets a variable of
        // its own and the table row stays intact for the comparisons.
        double value = c.given;
        EXPECT_EQ(control->SetTAVOChDelay(kId, 1, value), Result(true));
        EXPECT_EQ(kept("8100"), hex8(c.sent));
        EXPECT_EQ(stored().Delay(), c.sent);
        // Rounding alone does not touch the caller's variable: after a call with 2.5 it still
        // holds 2.5, although 2 was sent and stored. After a call with 7000000 it holds 5000000.
        EXPECT_EQ(value, c.announced ? double(c.sent) : c.given) << "a limited value goes back to the caller";
        // Has to stop the test on a mismatch, because the block below dereferences the last event.
        ASSERT_EQ(events.count(QStringLiteral("TAVOStatusChanged"), kId), c.announced ? 1 : 0);
        if (c.announced) {
            const Amplifiers &copy = events.last(QStringLiteral("TAVOStatusChanged"))->record;
            EXPECT_EQ(copy.objTAVOConfig->Item(1)->Delay(), c.sent) << "the host sees the limited delay";
        }
    }
}

TEST_F(TavoTest, AFailedCommandStillStoresCountsAndLowersTheCountdown)
{
    amp->setAckByte(21); // refused: answered, so no time-out counts besides

    const qint32 counter = record(kId).lngChangeCounter;
    // The countdown is compared with this starting value after each failed command, so the two
    // refused setters have to bring it down by exactly two in total.
    const qint16 countdown = record(kId).intConnected;
    // The result is false, yet the value is stored and the change counted. A caller therefore
    // cannot take false to mean that the configuration is unchanged.
    EXPECT_FALSE(control->SetTavoChLimiterThreshold(kId, 1, T::PowerLimiter, 300));
    EXPECT_EQ(stored().TAVOLimiter()->PowerLimiter()->Threshold(), 300.0f);
    EXPECT_EQ(probe().trasmissionState(), 4);
    EXPECT_EQ(record(kId).intConnected, countdown - 1);
    EXPECT_EQ(record(kId).lngChangeCounter, counter + 1);
    // False here means that the command went out and failed. An empty result from this setter is
    // something else: an error ended the call, as with a bad channel or a value that is not a
    // number.
    EXPECT_EQ(control->SetTAVOChGain(kId, 1, 3), Result(false));
    EXPECT_EQ(stored().IntGain(), 3.0);
    EXPECT_EQ(record(kId).intConnected, countdown - 2);

    // The coefficients leave the countdown alone.
    EXPECT_FALSE(control->SetTAVOChEqParams(kId, 1, 1, 0.1, 0.2, 1, 0.3, 0.4));
    EXPECT_EQ(record(kId).intConnected, countdown - 2);
    EXPECT_EQ(probe().trasmissionState(), 4);
}

TEST_F(TavoTest, OffLineTheValueIsStoredAndNothingSent)
{
    control->setOnLine(false);
    settle();
    // Off line the setter reports success although no command goes out. The record is flagged as
    // changed off line instead, which is checked below.
    EXPECT_TRUE(control->SetTAVOChSpeakModeSD(kId, 1, 0.2));
    EXPECT_TRUE(control->SetTavoChLimiterEnable(kId, 1, T::ThermalLimiter, true));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(stored().SpeakerMode()->Sd(), 0.2f);
    EXPECT_TRUE(stored().TAVOLimiter()->ThermalLimiter()->Enable());
    EXPECT_TRUE(record(kId).blnChangedOnOffLine);
    EXPECT_EQ(probe().trasmissionState(), 1);
}

// The setters do not compare the new value with the stored one, so repeating a value is a way to
// send it again.
TEST_F(TavoTest, TwoEqualCallsSendTwice)
{
    EXPECT_TRUE(control->SetTAVOChRP(kId, 1, 2000));
    EXPECT_TRUE(control->SetTAVOChRP(kId, 1, 2000));
    EXPECT_EQ(tavoSets().size(), 2);
}

// What cannot reach the amplifier or the configuration is refused before
// anything is sent, counted or changed, with an error line.
TEST_F(TavoTest, ArgumentsTheAmplifierCannotTakeAreRefusedBeforeSending)
{
    // Taken before the preparing call below, which counts one change itself. That is why the check
    // after the loop expects counter + 1 and not an unchanged counter.
    const qint32 counter = record(kId).lngChangeCounter;
    control->SetTAVOChRP(kId, 1, 1234); // a known state to keep
    settle();
    const qint16 state = probe().trasmissionState();
    // Rows that join two calls with || make the second call only if the first returned false, and
    // their two expected log lines show that both were refused. The numbers lie just outside or
    // far beyond the limits: 40000 and -32769 do not fit 16 bits, 3e9 does not fit a signed 32-bit
    // number, and 1e300 is far above the largest float, about 3.4e38. An empty expected result
    // belongs to setters that return an optional, though the delay setter answers false to a value
    // that is not a number.
    const struct
    {
        const char *what;
        std::function<Result(ocxTeranox &)> call;
        Result result;
        QString line;
        int lines = 1;
    } cases[] = {
        {"spare -1 and 10", [](ocxTeranox &c) { return b(c.SetTAVOSpareParam(7, 1, -1, 1) || c.SetTAVOSpareParam(7, 1, 10, 1)); },
         false, "Errore in SetTAVOSpareParam:Subscript out of range", 2},
        {"band 0 and 17", [](ocxTeranox &c) { return b(c.SetTAVOChEqParams(7, 1, 0, 1, 1, 1, 1, 1) || c.SetTAVOChEqParams(7, 1, 17, 1, 1, 1, 1, 1)); },
         false, "Errore in SetTAVOChEqParams: Subscript out of range", 2},
        {"channel 2", [](ocxTeranox &c) { return b(c.SetTAVOChSafeMode(7, 2, true)); }, false,
         "Errore in SetTAVOChSafeMode:Subscript out of range"},
        {"channel -32768", [](ocxTeranox &c) { return c.SetTAVOChGain(7, -32768, 1); }, std::nullopt,
         "Errore in SetTAVOChGain: Subscript out of range"},
        {"channel 0 of a limiter", [](ocxTeranox &c) { return b(c.SetTavoChLimiterEnable(7, 0, T::ClipLimiter, true)); }, false,
         "Errore in SetTavoChLimiterEnable: Subscript out of range"},
        {"limiter type 8", [](ocxTeranox &c) { return b(c.SetTavoChLimiterThreshold(7, 1, static_cast<T>(8), 5)); }, false,
         "Errore in SetTavoChLimiterThreshold: Invalid procedure call or argument"},
        {"limiter type -1", [](ocxTeranox &c) { return b(c.SetTavoChLimiterEnable(7, 1, static_cast<T>(-1), true)); }, false,
         "Errore in SetTavoChLimiterEnable: Invalid procedure call or argument"},
        {"gate beyond 16 bits", [](ocxTeranox &c) { return c.SetTAVOChGateHoldTime(7, 1, 40000); }, std::nullopt,
         "Errore in SetTAVOChGateHoldTime: Overflow"},
        {"gate below 16 bits", [](ocxTeranox &c) { return c.SetTAVOChGateAttenuation(7, 1, -32769); }, std::nullopt,
         "Errore in SetTAVOChGateAttenuation: Overflow"},
        {"beyond a float", [](ocxTeranox &c) { return b(c.SetTAVOChPhysicalSpeakModeSD(7, 1, 1e300)); }, false,
         "Errore in SetTAVOChPhysicalSpeakModeSD:Overflow"},
        {"not a number", [](ocxTeranox &c) { return c.SetTAVOChGain(7, 1, std::nan("")); }, std::nullopt,
         "Errore in SetTAVOChGain: Overflow"},
        {"not a number as a delay", [](ocxTeranox &c) { double v = std::nan(""); return c.SetTAVOChDelay(7, 1, v); }, false,
         "Errore in SetTAVOChDelay: Overflow"},
        {"beyond a Long", [](ocxTeranox &c) { return b(c.SetTAVOChOverCurrentProtection(7, 1, 3e9)); }, false,
         "Errore in SetTAVOChOverCurrentProtection:Overflow"},
        {"a coefficient beyond a float", [](ocxTeranox &c) { return b(c.SetTAVOChEqParams(7, 1, 2, 1e300, 1, 1, 1, 1)); }, false,
         "Errore in SetTAVOChEqParams: Overflow"},
    };
    // Collects the coefficients of equalizer items 1 and 2. The bands follow them, band 1 being
    // item 3 and band 16 item 18, so an unchecked band 0 would land in item 2 and overwrite a
    // crossover.
    const auto crossovers = [&] {
        QList<float> out;
        for (int p = 1; p <= 2; ++p)
            out += stored().Equalizer()->Item(p)->Filters()->Item(1)->GetArray();
        return out;
    };
    const QList<float> crossoversBefore = crossovers();
    // Collects the enable flags of the eight limiter types 0 to 7, so that a call with type 8 or
    // -1 falling through to some existing limiter would show.
    const auto enables = [&] {
        QList<bool> out;
        for (int t = 0; t < 8; ++t)
            out.append(stored().TAVOLimiter()->limiterOf(static_cast<T>(t))->Enable());
        return out;
    };
    const QList<bool> enablesBefore = enables();
    // There is no settle() between the rows, so requests and log lines are not reset. The counts
    // still hold because no row sends anything and every row expects a different log text; a new
    // row needs a text of its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(*control), c.result);
        EXPECT_TRUE(sent().isEmpty());
        EXPECT_EQ(logLines(c.line).size(), c.lines) << qPrintable(c.line);
        EXPECT_EQ(probe().trasmissionState(), state) << "no command was under way";
    }
    // The one change is the preparing call with 1234; none of the refused calls added to it.
    EXPECT_EQ(record(kId).lngChangeCounter, counter + 1);
    EXPECT_EQ(stored().Rp(), 1234.0f);
    EXPECT_EQ(stored().GateHoldTime(), 100);
    EXPECT_EQ(crossovers(), crossoversBefore) << "a band outside 1-16 never reaches the crossovers";
    EXPECT_EQ(enables(), enablesBefore) << "an unknown limiter type changes no limiter";
}

TEST_F(TavoTest, DevicesWithoutATavoConfigurationOrOfAnotherModelAreLeftAlone)
{
    // A device of another family, known to the control but without a TAVO configuration. Together
    // with the unknown ids 44 and 45 it covers both ways in which the configuration can be absent.
    addAmplifier(3, ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier);
    settle();
    const qint16 state = probe().trasmissionState();
    // Setters that pass such a device over quietly...
    EXPECT_FALSE(control->SetTAVOChSafeMode(3, 1, true));
    EXPECT_FALSE(control->SetTAVOChSpeakModeSD(44, 1, 0.2)) << "an unknown id is added, then passed over";
    EXPECT_EQ(probe().tableSize(), 4u);
    // Has to stand before the next group of setters, which do write error lines.
    EXPECT_TRUE(logLines(QStringLiteral("Errore in")).isEmpty());
    // ...and those that log it; none sends anything.
    EXPECT_EQ(control->SetTAVOChGain(3, 1, 2), std::nullopt);
    EXPECT_EQ(control->SetTAVOChPolarity(45, 1, true), std::nullopt);
    EXPECT_FALSE(control->SetTavoChLimiterEnable(3, 1, T::ClipLimiter, true));
    EXPECT_EQ(logLines(QStringLiteral("Errore in SetTAVOChGain: Object variable or With block variable not set")).size(), 1);
    EXPECT_EQ(logLines(QStringLiteral("Errore in SetTAVOChPolarity: Object variable")).size(), 1);
    EXPECT_EQ(logLines(QStringLiteral("Errore in SetTavoChLimiterEnable: Object variable")).size(), 1);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(probe().trasmissionState(), state);
    EXPECT_EQ(record(3).lngChangeCounter, 0);

    // A TAVO amplifier that reports another model than the one configured.
    record(kId).deviceModel.edit().setID(Real_Device_Model::REAL_MODEL_R3_Amplifier);
    const qint32 counter = record(kId).lngChangeCounter;
    // The configuration is still present here and only the reported model differs. This setter
    // would normally mute first, so the empty list of requests below shows that the model is
    // checked before the mute.
    EXPECT_FALSE(control->SetTAVOChDSPMode(kId, 1, 1));
    double delay = 9;
    EXPECT_EQ(control->SetTAVOChDelay(kId, 1, delay), std::nullopt);
    EXPECT_FALSE(control->SetTAVOChEqParams(kId, 1, 1, 1, 1, 1, 1, 1));
    EXPECT_TRUE(sent().isEmpty()) << "no mute, no command";
    EXPECT_EQ(record(kId).lngChangeCounter, counter);
    // Unlike a refused command, which stores its value, a call for the wrong model leaves the
    // configuration as it was: the delay stays 0 instead of becoming 9.
    EXPECT_EQ(stored().Delay(), 0);
    EXPECT_EQ(stored().Mode(), 0);
}

TEST_F(TavoTest, TheModeChangesBetweenAMuteAndAnUnmute)
{
    // Unmuted: mute, mode, at least 200 ms, unmute.
    QList<std::pair<QByteArray, qint64>> seen;
    // Notes the mute state and the clock at each status event, which gives both the order of mute
    // and unmute and the time between them.
    QObject::connect(control.get(), &ocxTeranox::StatusChanged, [&](qint16, const Amplifiers &a) {
        seen.append({a.blnMute0 ? "muted" : "unmuted", clock->monotonicMs()});
    });
    EXPECT_TRUE(control->SetTAVOChDSPMode(kId, 1, 1));
    // One letter for each request in the order sent: m for a mute command, x for the TAVO command.
    EXPECT_EQ(letters(), "mxm");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].first, "muted");
    EXPECT_EQ(seen[1].first, "unmuted");
    EXPECT_GE(seen[1].second - seen[0].second, 200);
    // Channel 1 of the control is entry 0 in the emulated amplifier's state.
    EXPECT_FALSE(amp->state().mute[0]);
    EXPECT_EQ(stored().Mode(), 1);

    // Muted already: the mode alone, and the channel stays muted.
    control->SetMute(kId, 1, true);
    settle();
    // No m may appear for this call. An unmute at the end would open a channel that the user had
    // muted.
    EXPECT_TRUE(control->SetTAVOChDSPMode(kId, 1, 0));
    EXPECT_EQ(letters(), "x");
    EXPECT_TRUE(amp->state().mute[0]);
}

TEST_F(TavoTest, TheModeSetterNeverLeavesTheChannelMuted)
{
    // The mode command refused: unmuted all the same.
    amp->queueFault(silence(), 'x');
    amp->queueFault(silence(), 'x');
    amp->queueFault(silence(), 'x');
    // Several silences are queued so that a repeated mode command finds no answer either. The
    // faults apply to x alone, so the mute and unmute around it are answered normally.
    EXPECT_FALSE(control->SetTAVOChDSPMode(kId, 1, 1));
    EXPECT_EQ(stored().Mode(), 1) << "stored whatever the answer";
    EXPECT_FALSE(amp->state().mute[0]);
    EXPECT_EQ(probe().trasmissionState(), 1) << "the unmute is the last command";

    // An error after the mute (the configuration gone while muting): unmuted too.
    settle();
    // Lets the handler take the configuration away only once, at the first event that reports the
    // channel muted, which is before the mode command.
    bool removed = false;
    QObject::connect(control.get(), &ocxTeranox::StatusChanged, [&](qint16, const Amplifiers &a) {
        if (a.blnMute0 && !removed) {
            removed = true;
            record(kId).objTAVOConfig.reset();
        }
    });
    EXPECT_FALSE(control->SetTAVOChDSPMode(kId, 1, 0));
    EXPECT_TRUE(removed);
    // The mode command still goes out after the configuration is gone. The call then ends in an
    // error, and the second m shows that the unmute is sent on this path too.
    EXPECT_EQ(letters(), "mxm");
    EXPECT_FALSE(amp->state().mute[0]);
    EXPECT_EQ(logLines(QStringLiteral("Errore in SetTAVOChDSPMode:Object variable")).size(), 1);
}

TEST_F(TavoTest, ACommandCutShortEndsAsAFailure)
{
    // The configuration taken away while the command waits for its answer:
    // the command went out, nothing can be stored, and the state says failure.
    amp->setReplyDelayMs(20);
    // Fires after 5 ms, while the answer takes 20 ms, so the configuration disappears between
    // sending and storing. This works only because the control lets timers run while it waits.
    platform::Timer meanwhile;
    meanwhile.setSingleShot(true);
    QObject::connect(&meanwhile, &platform::Timer::timeout, [&] { record(kId).objTAVOConfig.reset(); });
    meanwhile.start(5);
    // The result is empty rather than false, since the call ended in an error and not with a
    // refused command.
    EXPECT_EQ(control->SetTAVOChGateThreshold(kId, 1, 30), std::nullopt);
    EXPECT_EQ(tavoSets().size(), 1);
    EXPECT_EQ(probe().trasmissionState(), 4);
    // The public status uses other numbers than the internal state: the failure that is 4 inside
    // is reported here as 2.
    EXPECT_EQ(control->TrasmissionStatus(), 2);
    EXPECT_EQ(logLines(QStringLiteral("Errore in SetTAVOChGateThreshold: Object variable")).size(), 1);
}

TEST_F(TavoTest, BandCoefficientsGoAsFloatsAndLandInTheBandsFilter)
{
    EXPECT_TRUE(control->SetTAVOChEqParams(kId, 1, 1, -1.5, 0.5625, 0.25, 0.1, -0.75));
    const QList<ampsim::Request> requests = sent();
    ASSERT_EQ(requests.size(), 1);
    // Band parameter 6 of band 0, channel 0, on the target the coefficients travel with.
    EXPECT_TRUE(requests[0].params.startsWith("03H060000")) << requests[0].params.constData();
    const QByteArray floats = amp->dsp().value("03", "060000").value_or(QByteArray());
    // Five coefficients of eight hex digits each. The length is fixed first because the loop cuts
    // the text into pieces of eight.
    ASSERT_EQ(floats.size(), 40);
    const QList<float> expected{-1.5f, 0.5625f, 0.25f, 0.1f, -0.75f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(floatOfText(floats.mid(8 * i, 8)), expected[i]);
    // The control's band 1 is equalizer item 3, as the first two items are the crossovers. The
    // filter's array has six values; the five coefficients fill the front and the last one stays
    // 0.
    EXPECT_EQ(stored().Equalizer()->Item(3)->Filters()->Item(1)->GetArray(), expected + QList<float>{0.0f});

    settle();
    EXPECT_TRUE(control->SetTAVOChEqParams(kId, 1, 16, 1, 2, 3, 4, 5));
    // Band numbers are sent counted from 0 in hex, so band 16 goes out as 0F, while in the
    // configuration it is item 18.
    EXPECT_TRUE(sent()[0].params.startsWith("03H060F00"));
    EXPECT_EQ(stored().Equalizer()->Item(18)->Filters()->Item(1)->GetArray(), (QList<float>{1, 2, 3, 4, 5, 0}));
}

TEST_F(TavoTest, ASetterMarksWhenTheChannelWasLastSet)
{
    // Time moves on first, so that a mark left over from the set-up would not match the tick read
    // afterwards.
    clock->advance(5000);
    EXPECT_TRUE(control->SetTAVOChRP(kId, 1, 2000));
    EXPECT_EQ(static_cast<quint32>(stored().TickLastSetting()), platform::GetTickCount());
}

// A record's copy of its TAVO configuration, made when the host still holds
// an earlier copy, keeps the checksums and marks the read-backs go by.
TEST_F(TavoTest, TheRecordsOwnCopyKeepsTheTavoBookkeeping)
{
    // The three checksums differ from one another, so a copy that mixed up the channel, limiter
    // and equalizer fields would be noticed. They are set before the host's copy is made, because
    // the edit after it is the one meant to cause the separation.
    storedForEdit().setSettingsCRC(0x1111);
    storedForEdit().TAVOLimiter()->setSettingsCRC(0x2222);
    storedForEdit().TAVOLimiter()->setChangedFromLocale(1);
    storedForEdit().TAVOLimiter()->setInitialized(true);
    storedForEdit().Equalizer()->setSettingsCRC(0x3333);
    storedForEdit().Equalizer()->setInitialized(true);
    // Copying the record shares the TAVO configuration at first. The next edit through the record
    // has to separate the two, and the bookkeeping must come along into the new object.
    Amplifiers hostCopy = record(kId);
    storedForEdit().setDelay(5); // the record gets a copy of its own
    // Without this the checks below would prove nothing, since they would read the very object on
    // which the marks were set.
    ASSERT_FALSE(record(kId).objTAVOConfig.sharesWith(hostCopy.objTAVOConfig));
    // The host's copy keeps the old delay of 0 while the record now has 5, so an edit never alters
    // a copy already handed out.
    EXPECT_EQ(hostCopy.objTAVOConfig->Item(1)->Delay(), 0);
    EXPECT_EQ(stored().SettingsCRC(), 0x1111);
    EXPECT_EQ(stored().TAVOLimiter()->SettingsCRC(), 0x2222);
    EXPECT_EQ(stored().TAVOLimiter()->ChangedFromLocale(), 1);
    EXPECT_TRUE(stored().TAVOLimiter()->Initialized());
    EXPECT_EQ(stored().Equalizer()->SettingsCRC(), 0x3333);
    EXPECT_TRUE(stored().Equalizer()->Initialized());
}
