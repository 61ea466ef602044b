// R-series settings, input selection and the other single requests: their
// wire, what the amplifier and the record keep, and the arguments refused.
#include "ControlFixture.h"
#include "DSPConfig.h"

using namespace ProtocolConst;

namespace {

using Family = ampsim::Family;
using Model = Real_Device_Model;

} // namespace

TEST_F(ControlTest, RSettingsTravelAsEightBytesAndAreStored)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    // The arguments are the device, two input gains, two output voltages, two clip limiters, two
    // gates, the mains current and the idle time. On the wire 26 is 1A and 15 is 0F, the flags
    // share one byte (the two that are true give 09), and the idle time takes two bytes, high byte
    // first: 300 is 01 2C.
    EXPECT_TRUE(control->SetRSettings(2, 26, 26, 0, 0, true, false, false, true, 15, 300));
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(testenv::hex(QByteArray::fromHex(sent()[0].params)), QStringLiteral("1A 1A 00 00 0F 09 01 2C"));
    const ampsim::RSettings &s = amp.state().r;
    EXPECT_EQ(s.idleTime, 300);
    EXPECT_EQ(s.clipLimiter, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(s.gate, (std::array<bool, 2>{false, true}));
    const Amplifiers &r = record(2);
    EXPECT_EQ(r.intInputGain[0], 26);
    EXPECT_EQ(r.intMaxOutputVoltage[1], 0);
    EXPECT_TRUE(r.blnClipLimiter[0]);
    EXPECT_TRUE(r.blnGate[1]);
    EXPECT_EQ(r.intMaxMainsCurrent, 15);
    EXPECT_EQ(r.lngIdleTime, 300);
    EXPECT_EQ(r.lngChangeCounter, 1);
}

// The amplifier's change counter did not move: neither does the record's.
TEST_F(ControlTest, AFailedRSettingsRequestStillStoresButCountsNothing)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // Three losses use up every try of one request, so the amplifier never takes the settings and
    // the call returns False.
    amp.dropNext(3);
    settle();
    record(2).blnInitialized = true; // read from the amplifier: it keeps what was asked
    EXPECT_FALSE(control->SetRSettings(2, 10, 11, 100, 101, false, true, true, false, 9, 32767));
    EXPECT_EQ(sent().size(), 3);
    EXPECT_EQ(record(2).intInputGain[1], 11);
    EXPECT_EQ(record(2).lngIdleTime, 32767);
    EXPECT_EQ(record(2).lngChangeCounter, 0);
    EXPECT_EQ(control->TrasmissionStatus(), 2);
}

TEST_F(ControlTest, ArgumentsARequestCannotCarryAreRefusedBeforeAnythingIsSent)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    struct Case
    {
        const char *name;
        std::function<bool()> call;
    };
    // Each case has one value outside what its field can carry: 256 does not fit a byte, and a
    // negative number has no form on the wire. The rest of its arguments are plain, so the refusal
    // can only be due to that one.
    const QList<Case> cases = {
        {"SetRSettings", [&] { return control->SetRSettings(2, 256, 0, 0, 0, false, false, false, false, 0, 0); }},
        {"SetRSettings", [&] { return control->SetRSettings(2, 0, 0, -1, 0, false, false, false, false, 0, 0); }},
        {"SetRSettings", [&] { return control->SetRSettings(2, 0, 0, 0, 0, false, false, false, false, 0, -1); }},
        {"SetInputSelect", [&] { return control->SetInputSelect(2, static_cast<InputType>(300)); }},
        {"SetTemperature", [&] { return control->SetTemperature(2, -1, 5); }},
        {"SetTemperature", [&] { return control->SetTemperature(2, 1, 256); }},
        {"SetLedTemperature", [&] { return control->SetLedTemperature(2, 7, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share a request name, so the log is removed before each; otherwise an
        // earlier case's line would satisfy a later check.
        QFile::remove(controlLogPath());
        EXPECT_FALSE(c.call());
        EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in %1: ").arg(c.name)));
    }
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(record(2).lngChangeCounter, 0);
    EXPECT_EQ(record(2).intInputGain[0], 26);
    // A refused request must also leave the line free, or the next one would find it held.
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
}

TEST_F(ControlTest, InputSelectionSetsTheProcessorsBypassAndSource)
{
    auto &amp = addAmplifier(1, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    struct Case
    {
        InputType input;
        bool bypass;
        qint32 mux;
    };
    // The selections that name DSP turn the bypass off and the others turn it on. The source
    // depends on the input alone: 0 for analog, 1 for AES3, 3 for Cobranet.
    const QList<Case> cases = {
        {InputType::AnalogOut, true, 0},   {InputType::AnalogDSPOut, false, 0}, {InputType::AES3Out, true, 1},
        {InputType::AES3DSPOut, false, 1}, {InputType::CobranetOut, true, 3},   {InputType::CobranetDSPOut, false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toInt(c.input));
        settle();
        EXPECT_TRUE(control->SetInputSelect(1, c.input));
        // The code travels as two digits, padded with a zero. value(0) gives an empty request when
        // nothing was sent, so the comparison fails instead of reading past the list.
        EXPECT_EQ(sent().value(0).params, QByteArray::number(toInt(c.input)).rightJustified(2, '0'));
        EXPECT_EQ(amp.state().inputSelect, toInt(c.input));
        EXPECT_EQ(record(1).InputSelection, c.input);
        EXPECT_EQ(record(1).objDspConfig->GlobalByPass(), c.bypass);
        EXPECT_EQ(record(1).objDspConfig->InputMux(), c.mux);
    }
    EXPECT_TRUE(control->SetInputSelect(2, InputType::AES3DSPOut));
    EXPECT_EQ(record(2).InputSelection, InputType::AES3DSPOut);
    EXPECT_FALSE(record(2).objDspConfig) << "no processor: only the selection";

    // The amplifier refuses a code it does not know: three tries, then False.
    settle();
    record(1).blnInitialized = true; // read from the amplifier: it keeps what was asked
    EXPECT_FALSE(control->SetInputSelect(1, static_cast<InputType>(9)));
    EXPECT_EQ(letters(), "ZZZ");
    EXPECT_EQ(record(1).InputSelection, static_cast<InputType>(9)) << "stored whatever the answer";
    // The loop's last case left the bypass off and the source at 3. An unknown code therefore does
    // change the processor's settings: to bypass on and source 0.
    EXPECT_TRUE(record(1).objDspConfig->GlobalByPass());
    EXPECT_EQ(record(1).objDspConfig->InputMux(), 0);
}

TEST_F(ControlTest, TheClockIsThePcsDateAndTimeWhenNoTextIsGiven)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    clock->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    // Empty on entry, the text is filled in by the call with what was sent; a text that is not
    // empty goes out unchanged. For 5 March 2024, 09:07:03 the parts 5, 3, 2024, 9, 7 and 3 are
    // joined without separators.
    QByteArray text;
    EXPECT_TRUE(control->SetTime(2, text));
    EXPECT_EQ(text, "53202497" "3") << "day, month, year, hour, minute, second, no zeros";
    EXPECT_EQ(amp.state().clock, text);
    QByteArray given("given text");
    EXPECT_TRUE(control->SetTime(2, given));
    EXPECT_EQ(given, "given text");
    EXPECT_EQ(amp.state().clock, "given text");
    EXPECT_EQ(record(2).lngChangeCounter, 0) << "not a setting";
    EXPECT_TRUE(control->SetTime(2));
}

TEST_F(ControlTest, TemperatureLedAndSamplesRequests)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    EXPECT_TRUE(control->SetTemperature(2, 2, 77));
    EXPECT_TRUE(control->SetLedTemperature(2, 1, true));
    EXPECT_TRUE(control->GetVoltCurrSamples(2, 2, 1000, 2, 1, true));
    EXPECT_TRUE(control->GetSamples(2, 1, 2, 0));
    EXPECT_TRUE(control->GetMeanTemperature(2));
    const QList<ampsim::Request> r = sent();
    ASSERT_EQ(r.size(), 5);
    // The channel is one digit and the value two hexadecimal ones: 77 is 4D. The voltage and
    // current request below begins with its 1000 as two bytes, 03 E8.
    EXPECT_EQ(r[0].params, "24D");
    EXPECT_EQ(r[1].params, "11");
    EXPECT_EQ(testenv::hex(QByteArray::fromHex(r[2].params)), QStringLiteral("03 E8 08 01 00"));
    EXPECT_EQ(r[3].params, "120");
    EXPECT_EQ(r[4].command, 'B');
    EXPECT_EQ(amp.state().temperatureStatus[1], 77);
    EXPECT_TRUE(amp.state().temperatureLed[0]);
    EXPECT_EQ(record(2).lngChangeCounter, 0);

    // Without the device in the table: the temperature value adds it, the LED does not.
    serial->addAmplifier(8, Family::RSeries);
    EXPECT_TRUE(control->SetLedTemperature(8, 1, false));
    EXPECT_EQ(control->intFindDevice(8), -1);
    EXPECT_TRUE(control->SetTemperature(8, 1, 1));
    EXPECT_GT(control->intFindDevice(8), 0);
}

TEST_F(ControlTest, GetStatusAsksOnlyKnownDevicesOutsideAScan)
{
    serial->addAmplifier(8, Family::RSeries);
    settle();
    EXPECT_FALSE(control->GetStatus(8));
    EXPECT_TRUE(sent().isEmpty());
    // While a scan runs, an id that is not in the table may be asked, as that is how amplifiers
    // are found: the same call now sends its 'S'.
    probe().setScanning(true);
    EXPECT_FALSE(control->GetStatus(8)) << "sent without waiting: always False";
    EXPECT_EQ(letters(), "S");
    probe().setScanning(false);
}

TEST_F(ControlTest, RecordSettersSendNothing)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // Set beforehand to show that naming the active preset clears it.
    record(2).blnPresetChanged = true;
    settle();
    control->SetActivePreset(2, QStringLiteral("Evening"));
    // The channel picks the link: 1 links channels 1 and 2, 0 links all of them, and 3 changes
    // nothing.
    control->SetChLink(2, 1, true);
    control->SetChLink(2, 3, true);
    control->SetChLink(2, 0, true);
    control->SetSafe(2, true);
    control->SetSafe(9, true); // unknown: added
    // Taken after device 9 was added, so the reference does not depend on whether a new entry
    // moves the records.
    const Amplifiers &r = record(2);
    EXPECT_EQ(r.strActivePresetName, QStringLiteral("Evening"));
    EXPECT_FALSE(r.blnPresetChanged);
    EXPECT_TRUE(r.blnCh12Link);
    EXPECT_FALSE(r.blnCh34Link) << "channel 3 names no link";
    EXPECT_TRUE(r.blnLinkAll);
    EXPECT_TRUE(r.blnSafe);
    EXPECT_TRUE(record(9).blnSafe);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(r.lngChangeCounter, 0);
}
