// The amplifier command methods of clsProtocol on a fake clock and an
// in-memory line with emulated amplifiers: parameter texts, time-outs, tries,
// results, the events their replies raise, and what the amplifier made of them.
#include "CommonError.h"
#include "ProtocolFixture.h"

#include <QMap>

using namespace ProtocolConst;

namespace {

// One command with what it must put on the line. The tables of the tests below are driven by these
// rows, so a command added here is checked for its text, time-out and tries, and for its answer if
// it waits for one.
struct CommandCase
{
    // Also the key into the effects table of the answered-commands test, so renaming a row there
    // and not here silently drops its check.
    const char *name;
    std::function<qint16(clsProtocol &, qint16)> call;
    char letter;
    QByteArray params;
    // Milliseconds for one try, not for the whole call. 0 means that the request is sent and not
    // waited for.
    qint32 timeOut;
    // Requests sent when no try succeeds. A first OK ends the call earlier.
    int tries;
};

// Every command, the examples of their parameter texts among them.
const QList<CommandCase> &commandCases()
{
    // Numbers travel mostly as fixed-width hex. In SetRSettings the values 10, 12, 100, 200 and 16
    // give 0A 0C 64 C8 10, the four flags true, false, false, true give 09 (bits 0 and 3), and 300
    // gives 012C. Channel numbers are a single digit, so SetVolume 2 10 is "20A".
    // GetTechInformation appears twice because a time-out of 0 also cuts its tries from three to
    // one.
    static const QList<CommandCase> cases = {
        {"SetOnOff true", [](clsProtocol &p, qint16 id) { return p.SetOnOff(id, true); }, 'p', "1", 120, 3},
        {"SetOnOff false", [](clsProtocol &p, qint16 id) { return p.SetOnOff(id, false); }, 'p', "0", 120, 3},
        {"SetTemperature", [](clsProtocol &p, qint16 id) { return p.SetTemperature(id, 2, 5); }, 't', "205", 120, 3},
        {"GetAmpSyncStatus", [](clsProtocol &p, qint16 id) { QByteArray r; return p.GetAmpSyncStatus(id, r); }, 'S', "", 120, 3},
        {"SetLedTemperature 2 false", [](clsProtocol &p, qint16 id) { return p.SetLedTemperature(id, 2, false); }, 'l', "20", 120, 3},
        {"GetTechInformation 300", [](clsProtocol &p, qint16 id) { return p.GetTechInformation(id, 300); }, 'T', "", 300, 3},
        {"GetTechInformation 0", [](clsProtocol &p, qint16 id) { return p.GetTechInformation(id, 0); }, 'T', "", 0, 1},
        {"Reset", [](clsProtocol &p, qint16 id) { return p.Reset(id, 12); }, 'r', "12", 120, 3},
        {"SetMute 1 true", [](clsProtocol &p, qint16 id) { return p.SetMute(id, 1, true); }, 'm', "11", 120, 3},
        {"SetChOnOff", [](clsProtocol &p, qint16 id) { return p.SetChOnOff(id, 2, true); }, 'c', "21", 120, 3},
        {"SetVolume 2 10", [](clsProtocol &p, qint16 id) { return p.SetVolume(id, 2, 10); }, 'v', "20A", 120, 3},
        {"SetVolume 1 255", [](clsProtocol &p, qint16 id) { return p.SetVolume(id, 1, 255); }, 'v', "1FF", 120, 3},
        {"SetVolumes", [](clsProtocol &p, qint16 id) { return p.SetVolumes(id, 0, 255, 16, 1, 0, 0); }, 'w', "00FF10010000", 120, 3},
        {"SetRSettings", [](clsProtocol &p, qint16 id) { return p.SetRSettings(id, 10, 12, 100, 200, true, false, false, true, 16, 300); },
         'R', "0A0C64C81009012C", 120, 3},
        {"SearchId", [](clsProtocol &p, qint16 id) { return p.SearchId(id); }, '?', "", 120, 1},
        {"GetAmpStatus", [](clsProtocol &p, qint16 id) { return p.GetAmpStatus(id, 250, false); }, 'S', "", 250, 1},
        {"FlashReadChar", [](clsProtocol &p, qint16 id) { return p.FlashReadChar(id, 300); }, 'Y', "012C", 500, 1},
        {"FlashWriteChar 10 255", [](clsProtocol &p, qint16 id) { return p.FlashWriteChar(id, 10, 255); }, 'y', "000AFF", 120, 1},
        {"GetLevmon", [](clsProtocol &p, qint16 id) { return p.GetLevmon(id); }, 'L', "", 0, 1},
        {"SetTime", [](clsProtocol &p, qint16 id) { return p.SetTime(id, "12:30:00 08/03/24"); }, 'o', "12:30:00 08/03/24", 120, 1},
        {"SetInformations", [](clsProtocol &p, qint16 id) { return p.SetInformations(id, "1.0,HALL \xC8,SN00123456"); },
         'i', "1.0,HALL \xC8,SN00123456", 25000, 1},
        {"ResetEEPROM", [](clsProtocol &p, qint16 id) { return p.ResetEEPROM(id); }, 'f', "", 350000, 1},
        {"GetInformations", [](clsProtocol &p, qint16 id) { return p.GetInformations(id); }, 'I', "", 2000, 1},
        {"GetInformationsSync", [](clsProtocol &p, qint16 id) { QByteArray r; return p.GetInformationsSync(id, r); }, 'I', "", 2000, 1},
        {"LifeTime", [](clsProtocol &p, qint16 id) { return p.LifeTime(id); }, 'N', "", 2000, 1},
        {"GetNumTurnOn", [](clsProtocol &p, qint16 id) { return p.GetNumTurnOn(id); }, 'A', "", 2000, 1},
        {"GetNumProt", [](clsProtocol &p, qint16 id) { return p.GetNumProt(id); }, 'P', "", 2000, 1},
        {"GetTemperature", [](clsProtocol &p, qint16 id) { return p.GetTemperature(id); }, 'B', "00", 20000, 1},
        {"LastEvent", [](clsProtocol &p, qint16 id) { return p.LastEvent(id); }, 'U', "", 2000, 1},
        {"EventAddr 4660", [](clsProtocol &p, qint16 id) { return p.EventAddr(id, 4660); }, 'E', "1234", 2000, 1},
        {"GetSamples 1 2 0", [](clsProtocol &p, qint16 id) { return p.GetSamples(id, 1, 2, 0); }, 'd', "120", 5000, 1},
        {"GetVoltCurrSamples 2 1000 2 1", [](clsProtocol &p, qint16 id) { return p.GetVoltCurrSamples(id, 2, 1000, 2, 1, false); },
         'D', "03E8080101", 5000, 1},
        {"SetDefault", [](clsProtocol &p, qint16 id) { return p.SetDefault(id, 1, 2, 3, 4, 5, 6, 1, 255); }, 'e', "01020304050601FF", 1000, 1},
        {"SetInputSelect AES3Out", [](clsProtocol &p, qint16 id) { return p.SetInputSelect(id, InputType::AES3Out); }, 'Z', "02", 120, 3},
    };
    return cases;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class CommandsTest : public FakeLineTest
{
};

} // namespace

TEST_F(CommandsTest, EachCommandSendsItsTextWithItsTimeOutAndTries)
{
    ampsim::Fault silent;
    silent.silent = true;
    // The fault set here holds for every request that follows, so no command in the table gets an
    // answer and each has to use up all its tries.
    serial->addAmplifier(12).setFault(silent);
    for (const CommandCase &c : commandCases()) {
        SCOPED_TRACE(c.name);
        settle();
        // Taken after settle, which itself moves the clock by 50 ms.
        const qint64 before = clock->monotonicMs();
        const qint16 result = c.call(*proto, 12);
        // A command that does not wait cannot know its outcome and reports UNKNOW_RESULT, while a
        // waiting one ends in TIME_OUT.
        EXPECT_EQ(result, c.timeOut == 0 ? UNKNOW_RESULT : TIME_OUT);
        // SetMute waits 3 times 120 = 360 ms. ResetEEPROM waits 350000 ms, which is practical only
        // because the clock is a fake one.
        EXPECT_EQ(clock->monotonicMs() - before, qint64(c.timeOut) * c.tries) << "waited its time-out on every try";
        const QList<ampsim::Request> sent = requestsWritten();
        // Has to end the test on a mismatch of counts, as the checks after it look at every
        // request as a try of this command.
        ASSERT_EQ(sent.size(), c.tries);
        for (const ampsim::Request &r : sent) {
            EXPECT_TRUE(r.checksumOk);
            EXPECT_EQ(r.id, 12);
            EXPECT_EQ(r.command, c.letter);
            EXPECT_EQ(r.params, c.params) << "every try sends the same text";
        }
        // Each try that runs out raises its own Timeout event, not just the last one.
        EXPECT_EQ(events.timeouts.size(), c.timeOut == 0 ? 0 : c.tries);
        proto->StopTrasmissionInProgress(); // a request sent without waiting stays in flight
    }
}

TEST_F(CommandsTest, AnsweredCommandsReturnOkAfterOneTryAndChangeTheAmplifier)
{
    // What each command leaves in an amplifier fresh from the factory.
    using State = ampsim::AmpState;
    // Keyed by the row's name. Rows without an entry are still run, but only their result, timing
    // and number of requests are checked. Channel n of a command is entry n - 1 of the state, so
    // SetVolume 2 10 shows in volume[1].
    const QMap<QByteArray, std::function<void(const State &)>> effects = {
        {"SetOnOff true", [](const State &s) { EXPECT_TRUE(s.power); EXPECT_EQ(s.turnOns, 1); }},
        {"SetOnOff false", [](const State &s) { EXPECT_FALSE(s.power); }},
        {"SetTemperature", [](const State &s) { EXPECT_EQ(s.temperatureStatus[1], 5); }},
        {"SetMute 1 true", [](const State &s) { EXPECT_TRUE(s.mute[0]); EXPECT_FALSE(s.mute[1]); }},
        {"SetVolume 2 10", [](const State &s) { EXPECT_EQ(s.volume[1], 10); }},
        {"SetVolume 1 255", [](const State &s) { EXPECT_EQ(s.volume[0], 255); }},
        {"SetVolumes",
         [](const State &s) {
             EXPECT_EQ(s.volume[0], 0);
             EXPECT_EQ(s.volume[1], 255);
             EXPECT_EQ(s.volume[2], 16);
         }},
        {"SetRSettings",
         [](const State &s) {
             EXPECT_EQ(s.r.inputGain, (std::array<quint8, 2>{10, 12}));
             EXPECT_EQ(s.r.maxOutVoltage, (std::array<quint8, 2>{100, 200}));
             EXPECT_EQ(s.r.clipLimiter, (std::array<bool, 2>{true, false}));
             EXPECT_EQ(s.r.gate, (std::array<bool, 2>{false, true}));
             EXPECT_EQ(s.r.maxMainsCurrent, 16);
             EXPECT_EQ(s.r.idleTime, 300);
         }},
        {"FlashWriteChar 10 255", [](const State &s) { EXPECT_EQ(s.flash.value(10), 255); }},
        {"SetTime", [](const State &s) { EXPECT_EQ(s.clock, "12:30:00 08/03/24"); }},
        {"SetInformations", [](const State &s) { EXPECT_EQ(s.information, "1.0,HALL \xC8,SN00123456"); }},
        {"SetDefault", [](const State &s) { EXPECT_EQ(s.defaults, (std::array<quint8, 8>{1, 2, 3, 4, 5, 6, 1, 255})); }},
        {"SetInputSelect AES3Out", [](const State &s) { EXPECT_EQ(s.inputSelect, 2); }},
        {"SearchId", [](const State &s) { EXPECT_EQ(s.identifyRequests, 1); }},
        {"ResetEEPROM", [](const State &s) { EXPECT_EQ(s.eepromResets, 1); }},
    };
    for (const CommandCase &c : commandCases()) {
        if (c.timeOut == 0)
            continue; // not waited for: see GetLevmonAndTechInformationWithoutWaiting
        SCOPED_TRACE(c.name);
        // A new amplifier for each row, so an effect cannot be left over from an earlier command.
        // The reference is valid only until the next call of amp(), which clears the list.
        auto &fresh = amp(12);
        // Well below 120 ms, the shortest time-out that is waited for, so that a reply which
        // really ends the wait can be told from a wait that ran out.
        fresh.setReplyDelayMs(20);
        settle();
        // No amplifier has a channel 12: it refuses the reset, every try.
        const bool refused = c.letter == 'r';
        const qint64 before = clock->monotonicMs();
        EXPECT_EQ(c.call(*proto, 12), refused ? NACK : OK);
        // A refusal ends its try after 20 ms, so the three tries of Reset take 60 ms and not 360.
        EXPECT_EQ(clock->monotonicMs() - before, refused ? 20 * c.tries : 20) << "the reply ends the wait";
        EXPECT_EQ(requestsWritten().size(), refused ? c.tries : 1);
        EXPECT_TRUE(events.timeouts.isEmpty());
        // value() gives an empty function for a name without an entry, and that tests as false.
        if (const auto effect = effects.value(c.name))
            effect(fresh.state());
    }
}

// A set command's reply is its letter and one acknowledgement byte. A lone
// NAK or ENQ is the amplifier's refusal: the try ends at once, the command's
// other tries go, and it reports not taken. Any other answer (an ACK, none,
// another byte, more than one) is taken, as peers answer differently.
TEST_F(CommandsTest, ASetCommandRefusedIsNotTaken)
{
    struct Answer
    {
        const char *name;
        QByteArray params; // what the reply carries, for every try
        qint16 result;
        // Decides the expected number of requests: all the tries of the command when set,
        // otherwise one.
        bool refused; // every try goes
    };
    // Only a reply of exactly one byte, NAK or ENQ, counts as a refusal. The last two rows end in
    // NAK but are longer than that, so they are taken like any other answer.
    const Answer answers[] = {
        {"ACK", QByteArray(1, '\x06'), OK, false},
        {"NAK", QByteArray(1, '\x15'), NACK, true},
        {"ENQ", QByteArray(1, '\x05'), UNKNOW_PARAMETER_FORMAT, true},
        {"no parameters", QByteArray(), OK, false},
        {"another byte", QByteArray("?"), OK, false},
        {"NAK twice", QByteArray("\x15\x15"), OK, false},
        {"data ending in NAK", QByteArray("1\x15"), OK, false},
    };
    // Picks the set commands out of the shared table; case matters, as 'r' is Reset and 'R' is
    // SetRSettings. SetInputSelect ('Z') is not among them; its refusal is checked in
    // RetriesStopAtTheFirstOkAndRepeatTheSameText.
    const QByteArray setLetters("pmcltvrwReoify");
    auto &a = amp(12);
    a.setReplyDelayMs(20);
    for (const CommandCase &c : commandCases()) {
        if (!setLetters.contains(c.letter))
            continue;
        for (const Answer &answer : answers) {
            SCOPED_TRACE(std::string(c.name) + ", " + answer.name);
            ampsim::Fault f;
            f.replaceParams = true;
            f.params = answer.params;
            // Replaces the previous answer and stays in force, so the second and third tries are
            // refused like the first.
            a.setFault(f);
            settle();
            const qint64 before = clock->monotonicMs();
            EXPECT_EQ(c.call(*proto, 12), answer.result);
            // A refused SetMute sends 3 requests in 60 ms and a refused SetTime, which has one
            // try, 1 request in 20 ms. An accepted command sends one in either case.
            const int tries = answer.refused ? c.tries : 1;
            EXPECT_EQ(requestsWritten().size(), tries);
            EXPECT_EQ(clock->monotonicMs() - before, 20 * tries) << "each refusal ends its try at once";
            EXPECT_TRUE(events.timeouts.isEmpty());
            EXPECT_TRUE(events.replies.isEmpty()) << "a set command's reply raises nothing";
        }
    }
    // A status or a query answered with one NAK byte is data: no set refused.
    ampsim::Fault f;
    f.replaceParams = true;
    f.params = QByteArray(1, '\x15');
    a.setFault(f);
    settle();
    // The same single NAK byte that refuses a set command is here the text of the reply, so the
    // query succeeds and its event is raised.
    EXPECT_EQ(proto->GetInformations(12), OK);
    EXPECT_EQ(events.count(QStringLiteral("InformationArrival"), 12), 1);
}

TEST_F(CommandsTest, ResetEEPROMRestoresTheFactorySettingsOnly)
{
    auto &a = amp(12);
    a.setReplyDelayMs(20);
    // These three calls first move the amplifier away from its factory state. Without them the
    // checks after the reset would pass even if it did nothing.
    ASSERT_EQ(proto->SetRSettings(12, 10, 12, 100, 200, true, false, false, true, 16, 300), OK);
    ASSERT_EQ(proto->SetMute(12, 1, true), OK);
    ASSERT_EQ(proto->SetInformations(12, "1.0,HALL"), OK);
    EXPECT_EQ(proto->ResetEEPROM(12), OK);
    const ampsim::AmpState &s = a.state();
    EXPECT_EQ(s.eepromResets, 1);
    EXPECT_EQ(s.r, ampsim::RSettings{}) << "the settings are the factory's again";
    EXPECT_FALSE(s.mute[0]);
    EXPECT_EQ(s.information, "1.0,HALL") << "texts and counters stay";
}

TEST_F(CommandsTest, QueryRepliesArriveAsTheirEvents)
{
    auto &amp = serial->addAmplifier(12);
    // Known values make the reply texts predictable: the counter comes back as "1234" behind the
    // model prefix, and flash address 300 as 012C followed by 5A.
    amp.state().turnOns = 0x1234;
    amp.state().flash[300] = 0x5A;
    struct Case
    {
        const char *event;
        std::function<qint16()> call;
        // Left empty where only the arrival of some text matters, not its content.
        QByteArray text;
    };
    const Case cases[] = {
        {"InformationArrival", [&] { return proto->GetInformations(12); }, "R0" + amp.state().information},
        {"NumTurnOnArrival", [&] { return proto->GetNumTurnOn(12); }, "R01234"},
        {"FlashReadCharArrival", [&] { return proto->FlashReadChar(12, 300); }, "012C5A"},
        {"TemperatureArrival", [&] { return proto->GetTemperature(12); }, "1E1E"},
        {"TechInformationArrival", [&] { return proto->GetTechInformation(12, 120); }, {}},
        {"LifeTimeArrival", [&] { return proto->LifeTime(12); }, {}},
        {"NumProt", [&] { return proto->GetNumProt(12); }, {}},
        {"LastEventArrival", [&] { return proto->LastEvent(12); }, {}},
        {"EventAddrArrival", [&] { return proto->EventAddr(12, 1); }, {}},
        {"GetSamplesArrival", [&] { return proto->GetSamples(12, 1, 2, 0); }, {}},
        {"GetVoltCurrArrival", [&] { return proto->GetVoltCurrSamples(12, 2, 1000, 2, 1, false); }, {}},
        {"StatusArrival", [&] { return proto->GetAmpStatus(12, 120, false); }, "R0STATUS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        settle();
        EXPECT_EQ(c.call(), OK);
        // One reply raises exactly one event, whatever its kind. It also has to be an ASSERT
        // because first() needs an entry.
        ASSERT_EQ(events.replies.size(), 1);
        const auto &[event, id, text] = events.replies.first();
        EXPECT_EQ(event, QString::fromLatin1(c.event));
        EXPECT_EQ(id, 12);
        if (!c.text.isEmpty())
            EXPECT_EQ(text, c.text);
        else
            EXPECT_FALSE(text.isEmpty());
    }
    // Set commands raise nothing.
    settle();
    // An accepted set command is seen in its return value alone, so a listener to the events never
    // learns of it.
    EXPECT_EQ(proto->SetVolume(12, 1, 3), OK);
    EXPECT_EQ(proto->SetTime(12, "T"), OK);
    EXPECT_TRUE(events.replies.isEmpty());
}

TEST_F(CommandsTest, GetLevmonAndTechInformationWithoutWaiting)
{
    auto &amp = serial->addAmplifier(12);
    // The delay keeps the reply away until the clock is moved by hand, which makes the time
    // between sending and answer visible.
    amp.setReplyDelayMs(30);
    const qint64 before = clock->monotonicMs();
    EXPECT_EQ(proto->GetLevmon(12), UNKNOW_RESULT) << "returns at once with 9 when the request went out";
    EXPECT_EQ(clock->monotonicMs(), before);
    EXPECT_FALSE(proto->StatusReady(12)) << "the channel stays busy until the reply";
    // Exactly the reply delay: the reply arrives within this step, raises its event and frees the
    // channel.
    clock->advance(30);
    EXPECT_TRUE(proto->StatusReady(12));
    EXPECT_EQ(events.count(QStringLiteral("LevmonArrival"), 12), 1);

    // Also forgets the GetLevmon request, so that the count below sees only GetTechInformation.
    settle();
    EXPECT_EQ(proto->GetTechInformation(12, 0), UNKNOW_RESULT);
    EXPECT_EQ(requestsWritten().size(), 1) << "sent exactly once";
    clock->advance(30);
    EXPECT_EQ(events.count(QStringLiteral("TechInformationArrival"), 12), 1);
}

TEST_F(CommandsTest, RetriesStopAtTheFirstOkAndRepeatTheSameText)
{
    auto &amp = serial->addAmplifier(12);
    // The first request gets no answer, so the first try times out and the second one succeeds;
    // the third is never sent.
    amp.dropNext(1);
    EXPECT_EQ(proto->SetVolume(12, 2, 10), OK);
    QList<ampsim::Request> sent = requestsWritten();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].params, "20A");
    EXPECT_EQ(sent[1].params, "20A");
    // The lost try stays in the amplifier's count although the command as a whole returned OK.
    EXPECT_EQ(proto->NumTimeOut(12), 1);

    // The acknowledgement decides SetInputSelect: a refusal is tried three times.
    settle();
    // 21 is NAK, and it stays the acknowledgement until it is set back to 6 (ACK) below.
    amp.setAckByte(21);
    EXPECT_EQ(proto->SetInputSelect(12, InputType::CobranetDSPOut), NACK);
    sent = requestsWritten();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].params, "05");
    // So does it every other set command's.
    settle();
    EXPECT_EQ(proto->SetMute(12, 1, true), NACK);
    EXPECT_EQ(requestsWritten().size(), 3);
    amp.setAckByte(6);
    settle();
    EXPECT_EQ(proto->SetInputSelect(12, InputType::AnalogOut), OK);
    EXPECT_EQ(amp.state().inputSelect, 0);

    // An acknowledgement that may be the late one of a try of another level
    // leaves every further try in the same doubt: one try only.
    amp.setReplyDelayMs(200);
    // The answer needs 200 ms and the try waits 120, so its acknowledgement is still under way
    // when the call returns.
    EXPECT_EQ(send('v', 12, "105", 120), TIME_OUT);
    amp.setReplyDelayMs(20);
    // Only 50 of the remaining 80 ms go by here, so the old acknowledgement is still to come when
    // the next volume is sent.
    settle();
    // The new request's own answer is due after 20 ms and the old one after 30. An acknowledgement
    // does not say which level it belongs to, so neither OK nor a refusal can be reported, and the
    // two remaining tries are not made.
    EXPECT_EQ(proto->SetVolume(12, 2, 10), UNCONFIRMED);
    EXPECT_EQ(requestsWritten().size(), 1);
}

TEST_F(CommandsTest, BroadcastCommandsAreSentEveryTryWithoutWaiting)
{
    clock->setTickCount(100000); // the network's first check is due
    ASSERT_TRUE(proto->Inizializza_Sock(testenv::freeUdpPort(), testenv::freeUdpPort()));
    const qint64 before = clock->monotonicMs();
    // For id 255 no acknowledgement is waited for. All three tries go out at once, each raises its
    // Timeout event, and the result is TIME_OUT although no time has passed. Callers must not take
    // this result as a failure to send.
    EXPECT_EQ(proto->SetMute(255, 0, true), TIME_OUT);
    EXPECT_EQ(clock->monotonicMs(), before);
    EXPECT_EQ(events.timeouts.size(), 3);
    // No amplifier listens on the chosen port, so the log is what shows that three datagrams were
    // sent.
    EXPECT_EQ(static_cast<int>(log.text().count(QStringLiteral("SentCommand to IP127.0.0.1:m : "))), 3);
    EXPECT_TRUE(serial->written.isEmpty()) << "a broadcast goes out on the network";
}

TEST_F(CommandsTest, GetAmpStatusLeavesABusyChannelAlone)
{
    serial->addAmplifier(12);
    serial->addAmplifier(13).dropNext(1);
    // The answer of 13 is dropped, so this request stays in flight and keeps the serial channel
    // busy, for amplifier 12 as well.
    EXPECT_EQ(proto->GetLevmon(13), UNKNOW_RESULT);
    // Moves the clock by just 50 ms, too little for the request in flight to expire, and clears
    // the line so that anything written later is the status request.
    settle();
    // Returns 0 without sending or waiting: a periodic status gives way and does not cut off the
    // request of another amplifier.
    EXPECT_EQ(proto->GetAmpStatus(12, 120, false), 0);
    EXPECT_TRUE(serial->written.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("GetAmpStatus timeout - Device 12")));

    // Once the request in flight has expired it is ended and the status goes out.
    clock->advance(600);
    EXPECT_EQ(proto->GetAmpStatus(12, 120, false), OK);
    EXPECT_EQ(requestsWritten().size(), 1);
}

TEST_F(CommandsTest, GetAmpStatusCanForceTheSerialLine)
{
    // Amplifier 4 is bound to a network channel; forced, its status goes on the line.
    probe().receive(ampsim::wire::encode(4, 'S', "R0"), QStringLiteral("127.0.0.4:8002"));
    serial->addAmplifier(4);
    // The last argument overrides the binding, so the request goes to the serial line and not to
    // the network channel of amplifier 4.
    EXPECT_EQ(proto->GetAmpStatus(4, 120, true), OK);
    ASSERT_EQ(requestsWritten().size(), 1);
    EXPECT_EQ(requestsWritten()[0].id, 4);
}

TEST_F(CommandsTest, GetAmpSyncStatusKeepsOnlyItsOwnReplyFromTheHandlers)
{
    auto &amp = serial->addAmplifier(12);
    // Leaves room for the timer below, which fires after 10 ms, in the middle of the wait for this
    // reply.
    amp.setReplyDelayMs(40);
    const QString eth = QStringLiteral("127.0.0.4:8002");
    probe().receive(ampsim::wire::encode(4, 'S', "R0"), eth);
    settle();

    // While the status of 12 is awaited, amplifier 4 answers on its own channel.
    auto *t = new platform::Timer(proto.get());
    t->setSingleShot(true);
    QObject::connect(t, &platform::Timer::timeout, proto.get(), [&] {
        probe().receive(ampsim::wire::encode(4, 'S', "R0OTHER"), eth);
        probe().receive(ampsim::wire::encode(4, 'I', "R0INFO"), eth);
    });
    t->start(10);
    QByteArray params = "untouched";
    EXPECT_EQ(proto->GetAmpSyncStatus(12, params), OK);
    EXPECT_EQ(params, "R0STATUS");
    EXPECT_EQ(events.count(QStringLiteral("StatusArrival"), 12), 0) << "the awaited reply raises nothing";
    EXPECT_EQ(events.count(QStringLiteral("StatusArrival"), 4), 1) << "another channel's status keeps its event";
    EXPECT_EQ(events.count(QStringLiteral("InformationArrival"), 4), 1);
    // Only the event is held back. The reply still passes through the rest of the receive path,
    // which is what binds 12 to a channel.
    EXPECT_TRUE(probe().channels().FindCommChannelByConnectedDevice(12)) << "the reply still binds the amplifier";

    // Afterwards the status of 12 raises its event again.
    EXPECT_EQ(proto->GetAmpStatus(12, 120, false), OK);
    EXPECT_EQ(events.count(QStringLiteral("StatusArrival"), 12), 1);

    // A late reply of a try that timed out is not raised either.
    settle();
    ampsim::Fault late;
    // Longer than the 120 ms of one try, so the first try times out and the second request is
    // already out when this reply comes. The fault is queued for one request only.
    late.delayMs = 150;
    amp.queueFault(late);
    params.clear();
    EXPECT_EQ(proto->GetAmpSyncStatus(12, params), OK);
    EXPECT_EQ(params, "R0STATUS");
    // The second request proves that the first try really ran out; otherwise the missing event
    // below would say nothing about late replies.
    EXPECT_EQ(requestsWritten().size(), 2);
    EXPECT_EQ(events.count(QStringLiteral("StatusArrival"), 12), 0);
}

TEST_F(CommandsTest, GetAmpSyncStatusWithoutAnyChannel)
{
    // A fresh object off line: its try "succeeds" without a channel to read.
    auto fresh = std::make_unique<clsProtocol>();
    FakeSerialControl line;
    fresh->setNewCom(&line);
    fresh->setLogFile(&log.log);
    QByteArray params = "untouched";
    EXPECT_EQ(fresh->GetAmpSyncStatus(12, params), OK);
    // OK does not promise a text here: the caller's array is left as it was, and only the log
    // tells of the error.
    EXPECT_EQ(params, "untouched");
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in GetAmpSyncStatus:Object variable or With block variable not set")));
    // Must come before the end of the test: locals are destroyed in reverse order, so the line
    // would otherwise go before the object that uses it.
    destroyQuickly(fresh);
}

TEST_F(CommandsTest, GetInformationsSyncHandsBackTheReplyText)
{
    auto &amp = serial->addAmplifier(12, ampsim::Family::TAVO);
    // Filled beforehand to show that the reply replaces the old content and is not added to it.
    QByteArray text = "stale";
    EXPECT_EQ(proto->GetInformationsSync(12, text), OK);
    EXPECT_EQ(text, "T0" + amp.state().information) << "the model prefix stays in front";
    // Unlike GetAmpSyncStatus, this call hands back the text and raises the event as well.
    EXPECT_EQ(events.count(QStringLiteral("InformationArrival"), 12), 1);
    amp.dropNext(1);
    // The command has a single try, so one lost reply is enough for TIME_OUT. The text is emptied
    // then, so the previous answer cannot be mistaken for a new one.
    EXPECT_EQ(proto->GetInformationsSync(12, text), TIME_OUT);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(CommandsTest, ArgumentsThatCannotTravelAreRefusedAndLogged)
{
    serial->addAmplifier(12);
    // Each number travels as one character at 48 plus its value, as 1, 2, 0 become "120". 300
    // would give 348 and -49 would give -1, neither of which fits a byte, so the call returns 0
    // and writes nothing.
    EXPECT_EQ(proto->GetSamples(12, 1, 300, 0), 0);
    EXPECT_EQ(proto->GetSamples(12, -49, 0, 0), 0);
    EXPECT_TRUE(serial->written.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in GetSamples: Invalid procedure call or argument")));
    // Codes of GetVoltCurrSamples outside its table are 0; the divider flag is 0 when dividing by 4.
    EXPECT_EQ(proto->GetVoltCurrSamples(12, 3, 255, 1, 1, true), OK);
    // 255 travels as 00FF. The other fields are 00, the last because the flag for dividing by 4 is
    // set.
    EXPECT_EQ(requestsWritten().last().params, "00FF000000");
    EXPECT_EQ(proto->GetVoltCurrSamples(12, 1, 256, 2, 2, false), OK);
    // 256 is 0100, followed by the codes 02 and 02 for the other choices, and by 01 because the
    // flag is false. The line is not cleared between the calls, so last() picks the newer request.
    EXPECT_EQ(requestsWritten().last().params, "0100020201");
}
