// Technical information decoded into the records; the information text, the
// counters and the event memory requested and relayed; the information text
// written with the serial numbers. Against emulated amplifiers.
#include "ControlFixture.h"
#include "SerialBus.h"

using namespace ProtocolConst;

namespace {

using Family = ampsim::Family;
using Model = Real_Device_Model;

// Collects what the control signals while a test drives it: TechInfoArrival goes into techInfo
// with a copy of its record, and the six text signals share the list texts, where the signal's
// name tells them apart. Tests compare both with the control's records and with what the emulated
// amplifiers received.
class InfoTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        QObject::connect(control.get(), &ocxTeranox::TechInfoArrival,
                         [this](qint16 id, const Amplifiers &a) { techInfo.append({id, a}); });
        // The name is captured as a pointer, which works because the callers pass string literals;
        // a temporary string would be gone when the signal fires.
        const auto relay = [this](auto signal, const char *name) {
            QObject::connect(control.get(), signal, [this, name](qint16 id, const QByteArray &text) {
                texts.append({QString::fromLatin1(name), id, text});
            });
        };
        relay(&ocxTeranox::InformtionArrival, "InformtionArrival");
        relay(&ocxTeranox::LifeTimeArrival, "LifeTimeArrival");
        relay(&ocxTeranox::LifeTurnOn, "LifeTurnOn");
        relay(&ocxTeranox::LifeNumProt, "LifeNumProt");
        relay(&ocxTeranox::LastEvent, "LastEvent");
        relay(&ocxTeranox::EventAddr, "EventAddr");
    }

    // The poll's request, and the reply's arrival.
    void askTechInfo(qint16 id)
    {
        // Emptied first, so a check on techInfo sees the events of the last request alone. A test
        // that asks several times has to check each event before it asks again.
        techInfo.clear();
        control->GetTechInformation(id);
        // The request doesn't wait for its reply, which is delivered as the clock moves on.
        // Without this step the record would still hold its old values.
        clock->advance(50);
    }

    // The amplifier answers its next technical-information request with this text.
    static void answerTechInfo(ampsim::Amplifier &amp, const QByteArray &text)
    {
        ampsim::Fault f;
        f.replaceParams = true;
        f.params = text;
        amp.queueFault(f, 'T');
    }

    struct Text
    {
        QString event;
        qint16 id = 0;
        QByteArray text;
    };
    QList<std::pair<qint16, Amplifiers>> techInfo;
    QList<Text> texts;
};

} // namespace

// ---- technical information --------------------------------------------------------

TEST_F(InfoTest, RSeriesTechnicalInformationIsDecodedIntoTheRecord)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // The supply counts as on when intA12p is above 10 or intA12m below -10, after rounding half
    // to even: a raw 105 is 10.5, becomes 10 and means off, while 110 becomes 11 and means on.
    struct Case
    {
        const char *name;
        // In order: intA12p, intA12m, int5V, intMainsV, intMainsI, intVext, then intPowP and
        // intPowN for index 1 and for index 2. The first three and intVext are tenths, the others
        // whole units. intA12m and intPowN are stored negated, so 101 reads back as -101.
        std::array<quint8, 10> readings;
        // Bit 0 is blnCk12, bit 1 blnPS_Vaux, bit 2 blnPS_IGBT, bit 3 blnPS_Boost. Four cases set
        // a single bit each, so two bits swapped in the decoder would show.
        quint8 flags;
        qint16 a12p, a12m;
        bool switchOn, ck12, vaux, igbt, boost;
    };
    const Case cases[] = {
        {"halves up to even, negative rail", {155, 155, 50, 230, 12, 240, 100, 101, 102, 103}, 0x0F, 16, -16, true,
         true, true, true, true},
        {"halves down to even", {145, 145, 50, 230, 12, 240, 100, 101, 102, 103}, 0x01, 14, -14, true, true, false,
         false, false},
        {"rails at 10 V: off", {100, 100, 50, 230, 12, 240, 100, 101, 102, 103}, 0x00, 10, -10, false, false, false,
         false, false},
        {"10.5 V rounds to 10: off", {105, 105, 50, 230, 12, 240, 100, 101, 102, 103}, 0x02, 10, -10, false, false,
         true, false, false},
        {"positive rail up", {110, 0, 50, 230, 12, 240, 100, 101, 102, 103}, 0x04, 11, 0, true, false, false, true,
         false},
        {"negative rail up", {0, 110, 50, 230, 12, 240, 100, 101, 102, 103}, 0x08, 0, -11, true, false, false, false,
         true},
    };
    // Fields of the other layout stay as they were.
    record(2).intA34p = 77;
    record(2).intP12m = -55;
    record(2).blnCk56 = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        amp.state().tech.readings = c.readings;
        amp.state().tech.flags = c.flags;
        // Set low so that a restart to 5 can be told from the value the previous case left.
        record(2).intConnected = 1;
        askTechInfo(2);
        const Amplifiers &r = record(2);
        EXPECT_EQ(r.intA12p, c.a12p);
        EXPECT_EQ(r.intA12m, c.a12m);
        EXPECT_EQ(r.int5V, 5);
        EXPECT_EQ(r.intMainsV, 230);
        EXPECT_EQ(r.intMainsI, 12);
        EXPECT_EQ(r.intVext, 24);
        EXPECT_EQ(r.intPowP[1], 100);
        EXPECT_EQ(r.intPowN[1], -101);
        EXPECT_EQ(r.intPowP[2], 102);
        EXPECT_EQ(r.intPowN[2], -103);
        EXPECT_EQ(r.blnSwitchOn, c.switchOn);
        EXPECT_EQ(r.blnCk12, c.ck12);
        EXPECT_EQ(r.blnPS_Vaux, c.vaux);
        EXPECT_EQ(r.blnPS_IGBT, c.igbt);
        EXPECT_EQ(r.blnPS_Boost, c.boost);
        EXPECT_EQ(r.intConnected, 5) << "the countdown restarts";
        EXPECT_EQ(r.intA34p, 77);
        EXPECT_EQ(r.intP12m, -55);
        EXPECT_TRUE(r.blnCk56);
        ASSERT_EQ(techInfo.size(), 1);
        EXPECT_EQ(techInfo[0].first, 2);
        EXPECT_EQ(techInfo[0].second.intA12p, c.a12p) << "the event carries the decoded record";
    }
}

TEST_F(InfoTest, VwTechnicalInformationIsDecodedWithTheChannelCount)
{
    auto &v = addAmplifier(7, Family::VW, Model::REAL_MODEL_V_Amplifier);
    auto &w = addAmplifier(8, Family::VW, Model::REAL_MODEL_W_Amplifier);
    ASSERT_EQ(record(7).intNChannel, 4);
    ASSERT_EQ(record(8).intNChannel, 2);

    // Raw zeros: the negative rails' offsets show.
    v.state().tech.vwRails = {};
    // 6 is binary 110: the bit of blnCk12 is clear, those of blnCk34 and blnCk56 are set.
    v.state().tech.vwClocks = 6;
    record(7).intMainsV = 231;
    record(7).blnPS_IGBT = true;
    askTechInfo(7);
    const Amplifiers &r = record(7);
    EXPECT_EQ(r.intA12p, 0);
    EXPECT_EQ(r.intA12m, -15);
    EXPECT_EQ(r.intA34m, -15);
    EXPECT_EQ(r.intA56m, -15);
    EXPECT_EQ(r.intP12p, 0);
    EXPECT_EQ(r.intP12m, -161);
    EXPECT_EQ(r.intP56m, -161);
    EXPECT_TRUE(r.blnSwitchOn) << "intA12m below -10";
    EXPECT_FALSE(r.blnCk12);
    EXPECT_TRUE(r.blnCk34);
    EXPECT_TRUE(r.blnCk56);
    EXPECT_EQ(r.intMainsV, 231) << "the R fields stay";
    EXPECT_TRUE(r.blnPS_IGBT);
    EXPECT_EQ(techInfo.size(), 1);

    // Only the rails of channels 3-4 up (193 is 0 V on a negative rail).
    const std::array<quint8, 12> rails34{0, 193, 190, 2, 0, 193, 125, 124, 125, 124, 125, 124};
    // The bytes run A12p, A12m, A34p, A34m, A56p, A56m, then the P rails likewise. 190 decodes to
    // 15 and 2 to -15, so only the 3-4 pair passes 10. The P rails, at 80 and -80, don't count for
    // blnSwitchOn. Both amplifiers get the same bytes, so the channel count alone makes the
    // difference.
    for (auto *amp : {&v, &w})
        amp->state().tech.vwRails = rails34;
    askTechInfo(7);
    askTechInfo(8);
    EXPECT_EQ(record(7).intA34p, 15);
    EXPECT_EQ(record(7).intA34m, -15);
    EXPECT_EQ(record(7).intP12p, 80);
    EXPECT_EQ(record(7).intP12m, -80);
    EXPECT_TRUE(record(7).blnSwitchOn) << "four channels: the 3-4 rails count";
    EXPECT_FALSE(record(8).blnSwitchOn) << "two channels: they do not";
}

TEST_F(InfoTest, RepliesThatAreNotDecodedChangeNothing)
{
    auto &vw = addAmplifier(7, Family::VW, Model::REAL_MODEL_V_Amplifier);
    auto &tavo = addAmplifier(9, Family::TAVO, Model::REAL_MODEL_TAVO);
    serial->addAmplifier(12, Family::RSeries); // on the line, not in the table
    record(7).intConnected = 1;
    // A V/W reply has 28 characters: two hex digits for each of the twelve rails, then four more.
    // The loop tries 27 and 29. Had either been decoded, the zero rails would have put -15 in
    // intA12m, so the 0 checked below proves that nothing was written.
    const QByteArray good = QByteArray(24, '0') + "0600";
    for (const QByteArray &text : {good.chopped(1), good + "0"}) {
        SCOPED_TRACE(text.size());
        answerTechInfo(vw, text);
        askTechInfo(7);
        EXPECT_EQ(record(7).intA12m, 0);
        EXPECT_FALSE(record(7).blnCk34);
        EXPECT_EQ(record(7).intConnected, 1) << "a V/W reply of another length is ignored whole";
    }
    record(9).intConnected = 1;
    tavo.state().tech.readings[0] = 200;
    askTechInfo(9);
    EXPECT_EQ(record(9).intA12p, 0);
    EXPECT_EQ(record(9).intConnected, 1) << "a TAVO amplifier's technical information is not decoded";
    askTechInfo(12);
    EXPECT_EQ(control->intFindDevice(12), -1) << "outside a scan an unknown device is ignored";
    EXPECT_TRUE(techInfo.isEmpty());
}

TEST_F(InfoTest, ADamagedReplyKeepsWhatWasDecodedBeforeTheDamage)
{
    auto &r = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    auto &vw = addAmplifier(7, Family::VW, Model::REAL_MODEL_V_Amplifier);
    record(2).intConnected = 1;
    record(2).int5V = 9;
    // After the prefix R0, 9B is 155, so 15.5, rounded to 16, for both rails; ZZ is no hex number
    // and decoding stops there. Fields are written as they are read, so the rails are new while
    // int5V keeps its 9.
    answerTechInfo(r, "R09B9BZZ");
    askTechInfo(2);
    EXPECT_EQ(record(2).intA12p, 16);
    EXPECT_EQ(record(2).intA12m, -16);
    EXPECT_EQ(record(2).int5V, 9);
    EXPECT_FALSE(record(2).blnSwitchOn) << "not recomputed";
    EXPECT_EQ(record(2).intConnected, 5);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in TechInformationArrival_R: ")));

    // Cut short before the flags.
    answerTechInfo(r, "R09B9B32E60CF064656667");
    askTechInfo(2);
    // 32 is 50 and gives 5; the last byte, 67, is 103 and lands negated in intPowN[2]. The ten
    // readings are complete, yet blnSwitchOn stays false, because it is worked out only after the
    // flags.
    EXPECT_EQ(record(2).int5V, 5);
    EXPECT_EQ(record(2).intPowN[2], -103);
    EXPECT_FALSE(record(2).blnSwitchOn);

    // 4 + 20 + 4 characters make 28, so the text passes the length check and fails only at the
    // third rail. BE is 190 and gives 15, 02 gives -15. A V/W text has no R0 in front.
    answerTechInfo(vw, "BE02" + QByteArray(20, 'G') + "0600");
    askTechInfo(7);
    EXPECT_EQ(record(7).intA12p, 15);
    EXPECT_EQ(record(7).intA12m, -15);
    EXPECT_FALSE(record(7).blnSwitchOn);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in TechInformationArrival_Vw: BE02GGGG")));
    EXPECT_TRUE(techInfo.isEmpty());
}

TEST_F(InfoTest, DuringAScanTheReplyOfAnUnknownDeviceAddsIt)
{
    serial->addAmplifier(12, Family::RSeries);
    // The flag decides whether an unknown id is dropped or gets a record. The reply is then
    // decoded into the new record, so the readings are there although the model is still unknown.
    probe().setScanning(true);
    askTechInfo(12);
    ASSERT_GT(control->intFindDevice(12), 0);
    EXPECT_EQ(record(12).deviceModel->ID(), Model::REAL_MODEL_UNKNOWN);
    EXPECT_EQ(record(12).intA12p, 15);
    EXPECT_TRUE(record(12).blnSwitchOn);
    EXPECT_EQ(techInfo.size(), 1);
}

// ---- information text and counters ------------------------------------------------------

TEST_F(InfoTest, CounterAndInformationRepliesAreRelayedWithoutTheModelPrefix)
{
    auto &r = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    auto &vw = addAmplifier(7, Family::VW, Model::REAL_MODEL_V_Amplifier);
    r.state().information = "2.1/3.0,STAGE RACK,SN00123456";
    vw.state().information = "1.4,OLD RACK,SN00000042";
    // Counters are relayed as hex text with leading zeros, not converted: 0x12345 arrives as
    // 00012345, 0x102 as 0102, 7 as 0007. Whoever handles these signals has to parse them.
    r.state().lifeTimeMinutes = 0x12345;
    r.state().turnOns = 0x102;
    r.state().protections = 7;
    // Address 2 returns the second entry, 0001000202, followed by four more digits, 0001;
    // GetLastEvent returns the same entry but ends in 0002. Amplifier 7 is given no events, and
    // its address 300 comes back as ten zeros and FFFF.
    r.state().events = {"0000C80101", "0001000202"};
    struct Case
    {
        const char *event;
        // A function, so that the request goes out inside the loop, after settle() and the
        // clearing of texts, and not while the table is built.
        std::function<bool()> call;
        char letter;
        qint16 id;
        QByteArray text;
    };
    const Case cases[] = {
        {"InformtionArrival", [&] { return control->GetInfomation(2); }, 'I', 2, "2.1/3.0,STAGE RACK,SN00123456"},
        {"InformtionArrival", [&] { return control->GetInfomation(7); }, 'I', 7, "1.4,OLD RACK,SN00000042"},
        {"LifeTimeArrival", [&] { return control->GetLifeTime(2); }, 'N', 2, "00012345"},
        {"LifeTurnOn", [&] { return control->GetNumTurnOn(2); }, 'A', 2, "0102"},
        {"LifeNumProt", [&] { return control->GetNumProt(2); }, 'P', 2, "0007"},
        {"LastEvent", [&] { return control->GetLastEvent(2); }, 'U', 2, "00010002020002"},
        {"EventAddr", [&] { return control->GetEventAddr(2, 2); }, 'E', 2, "00010002020001"},
        {"EventAddr", [&] { return control->GetEventAddr(7, 300); }, 'E', 7, QByteArray(10, '0') + "FFFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.letter);
        settle();
        texts.clear();
        // Neither a restart to 5 nor a step down to 1 could pass for this value.
        record(c.id).intConnected = 2;
        EXPECT_TRUE(c.call());
        EXPECT_EQ(control->TrasmissionStatus(), 1);
        EXPECT_EQ(letters(), QByteArray(1, c.letter));
        // The signal has already fired when the call returns, so no clock step is needed here,
        // unlike in askTechInfo.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].event, QString::fromLatin1(c.event));
        EXPECT_EQ(texts[0].id, c.id);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(record(c.id).intConnected, 2) << "a relay leaves the countdown alone";
    }
    EXPECT_EQ(record(2).strInformation, QStringLiteral("2.1/3.0,STAGE RACK,SN00123456"));
    EXPECT_EQ(record(7).strInformation, QStringLiteral("1.4,OLD RACK,SN00000042"));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Information arrival")));
}

TEST_F(InfoTest, AnUnansweredCounterRequestIsSentOnceAndFails)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // One lost request is enough to prove that there is no second try: a repeat would be answered
    // and the call would return true.
    amp.dropNext(1);
    settle();
    EXPECT_FALSE(control->GetNumTurnOn(2));
    EXPECT_EQ(letters(), "A") << "sent once";
    EXPECT_EQ(control->TrasmissionStatus(), 2);
    EXPECT_EQ(probe().trasmissionState(), 4);
    EXPECT_TRUE(texts.isEmpty());
    // The time-out itself counts (as every time-out does); the request adds nothing of its own.
    EXPECT_EQ(record(2).intConnected, 4);
}

TEST_F(InfoTest, TheInformationOfADeviceOutsideTheTableIsRelayedNotStored)
{
    // On the line only, without a record in the control. The relay needs none, and unlike
    // GetInfomationSync this call doesn't create one.
    auto &amp = serial->addAmplifier(12, Family::RSeries);
    EXPECT_TRUE(control->GetInfomation(12));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].text, amp.state().information);
    EXPECT_EQ(control->intFindDevice(12), -1);
}

TEST_F(InfoTest, TheSynchronousReadReturnsTheWholeText)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    QByteArray text;
    // The text comes back through the argument with its R0 prefix, which the text of the signal
    // lacks; a caller that compares the two has to allow for that.
    EXPECT_TRUE(control->GetInfomationSync(2, text));
    EXPECT_EQ(text, "R0" + amp.state().information) << "prefix included";
    EXPECT_EQ(control->TrasmissionStatus(), 1);
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));

    // An unknown id is added first, also outside a scan.
    serial->addAmplifier(12, Family::VW);
    EXPECT_TRUE(control->GetInfomationSync(12, text));
    EXPECT_GT(control->intFindDevice(12), 0);

    // A failure counts the device down and releases the channel.
    amp.dropNext(1);
    record(2).intConnected = 3;
    EXPECT_FALSE(control->GetInfomationSync(2, text));
    // A request that was sent and failed empties the caller's buffer; one refused before sending,
    // as at the end of this test, leaves it as it was.
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(probe().trasmissionState(), 4);
    EXPECT_LT(record(2).intConnected, 3);
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));

    // The model the amplifier reports is not the one configured: nothing sent.
    auto other = std::make_shared<ModelType>();
    other->InitializeByRealModel(Model::REAL_MODEL_R4_Amplifier);
    record(2).deviceModel.reset(other);
    settle();
    text = "kept";
    EXPECT_FALSE(control->GetInfomationSync(2, text));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(text, "kept");
}

// ---- writing the information text ------------------------------------------------------

TEST_F(InfoTest, TheInformationWriteIsFiftyCharactersAndClearsTheReadings)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    struct Case
    {
        QString text, snAmp, snCard;
        // 38 characters of text and 6 for each serial number, cut or padded with spaces: 38 + 6 +
        // 6 = 50. The first text loses its last two characters and ABCDEFGH its GH. The accented
        // letter travels as the single Latin-1 byte C8, so "Hall" with it takes 6 characters and
        // 32 spaces follow.
        QByteArray block;
    };
    const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
    const Case cases[] = {
        {forty, QStringLiteral("12"), QStringLiteral("ABCDEFGH"), forty.left(38).toLatin1() + "12    ABCDEF"},
        {QStringLiteral("Hall \u00C8"), QString(), QStringLiteral("C1"),
         "Hall \xC8" + QByteArray(32, ' ') + "      C1    "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        for (int ch = 1; ch <= 6; ++ch) {
            record(2).Mute(ch) = true;
            record(2).Volume(ch) = 20;
        }
        settle();
        EXPECT_TRUE(control->SetInfomation(2, c.text, c.snAmp, c.snCard));
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(sent()[0].command, 'i');
        EXPECT_EQ(sent()[0].params, c.block);
        EXPECT_EQ(sent()[0].params.size(), 50);
        EXPECT_EQ(amp.state().information, c.block);
        for (int ch = 1; ch <= 6; ++ch) {
            EXPECT_FALSE(record(2).Mute(ch));
            EXPECT_EQ(record(2).Volume(ch), 0);
        }
        EXPECT_EQ(control->TrasmissionStatus(), 1);
    }
}

TEST_F(InfoTest, AFailedInformationWriteKeepsTheMutesAndVolumes)
{
    auto &amp = addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    record(2).blnMute0 = true;
    record(2).intV1 = 18;
    // Only the write is dropped. Mutes and volumes may be cleared only after the amplifier has
    // answered; cleared earlier, they would be lost with a failed write.
    amp.dropNext(1, 'i');
    settle();
    EXPECT_FALSE(control->SetInfomation(2, QStringLiteral("TEXT"), QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(letters(), "i") << "sent once";
    EXPECT_EQ(probe().trasmissionState(), 4);
    EXPECT_TRUE(record(2).blnMute0) << "the next realignment must not unmute the amplifier";
    EXPECT_EQ(record(2).intV1, 18);
    EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));

    // A device the table lacks gets the write; nothing is added.
    serial->addAmplifier(12, Family::VW);
    EXPECT_TRUE(control->SetInfomation(12, QStringLiteral("TEXT"), QString(), QString()));
    EXPECT_EQ(control->intFindDevice(12), -1);
}

// ---- over a pseudo-terminal, on the real clock ----------------------------------------------

TEST(InfoSerialLinkTest, InformationCountersAndTechnicalInformationOverTheLine)
{
    ampsim::SerialBus bus;
    ASSERT_TRUE(bus.isOpen());
    ampsim::Amplifier &r = bus.addAmplifier(3, Family::RSeries);
    ampsim::Amplifier &vw = bus.addAmplifier(7, Family::VW);
    r.state().turnOns = 12;
    // Has to be set before the control is constructed, because the constructor opens port 1 and
    // takes its path from here.
    qputenv("CORVANTA_COM1", bus.devicePath().toLocal8Bit());
    auto control = std::make_unique<ocxTeranox>();
    control->setOnLine(true);
    control->AddDevice(3, Model::REAL_MODEL_R3_Amplifier);
    control->AddDevice(7, Model::REAL_MODEL_V_Amplifier);
    QList<QByteArray> texts;
    QList<qint16> decoded;
    QObject::connect(control.get(), &ocxTeranox::LifeTurnOn,
                     [&](qint16, const QByteArray &text) { texts.append(text); });
    QObject::connect(control.get(), &ocxTeranox::InformtionArrival,
                     [&](qint16, const QByteArray &text) { texts.append(text); });
    QObject::connect(control.get(), &ocxTeranox::TechInfoArrival,
                     [&](qint16 id, const Amplifiers &) { decoded.append(id); });

    EXPECT_TRUE(control->GetNumTurnOn(3));
    EXPECT_TRUE(control->GetInfomation(7));
    // 12 turn-ons arrive as 000C. The order is fixed because each call returns only after its
    // reply has been relayed.
    EXPECT_EQ(texts, (QList<QByteArray>{"000C", vw.state().information}));
    EXPECT_TRUE(control->SetInfomation(3, QStringLiteral("FOH RACK"), QStringLiteral("A1"), QStringLiteral("B2")));
    EXPECT_TRUE(r.state().information.startsWith("FOH RACK "));
    control->GetTechInformation(3);
    // The second request goes out only once the first reply is decoded, which keeps the two counts
    // apart.
    EXPECT_TRUE(platform::waitUntil([&] { return decoded.size() == 1; }, 2000));
    control->GetTechInformation(7);
    EXPECT_TRUE(platform::waitUntil([&] { return decoded.size() == 2; }, 2000));
    Amplifiers rec;
    control->ReadStatus(3, rec);
    EXPECT_EQ(rec.intMainsV, 230);
    control->ReadStatus(7, rec);
    EXPECT_EQ(rec.intP12p, 80);
    control.reset();
    qunsetenv("CORVANTA_COM1");
}

TEST_F(InfoTest, AControlDestroyedWhileAnInformationReplyIsHandledIsNotTouchedAgain)
{
    addAmplifier(2, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    settle();
    // The host's handler closes the window that holds the control.
    QObject::connect(control.get(), &ocxTeranox::InformtionArrival, [this] { control.reset(); });
    // The smart pointer is null once the handler has run, so the call goes through a plain
    // pointer. The object is deleted while GetInfomation is still on the stack: after raising the
    // signal that method may not touch a member, and raw may not be used again here.
    ocxTeranox *raw = control.get();
    raw->GetInfomation(2);
    EXPECT_EQ(control, nullptr);
}
