// Level meters, temperature series and samples as the host receives them, and
// the long-term data of a record: the temperature ring and the learning of
// the output impedance, on the fake clock.
#include "ControlFixture.h"
#include "ocxTeranoxReplies.h"

using Family = ampsim::Family;
using Model = Real_Device_Model;

namespace {

// Keeps what the control's arrival signals last delivered, so that a test can emit a raw reply on
// proto() and compare the decoded numbers. Each arrival also appends a letter to arrivals, which
// shows which signals came and in what order.
class MetersTest : public ControlTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the connections below need control to exist.
        ControlTest::SetUp();
        QObject::connect(control.get(), &ocxTeranox::LevmonArrival,
                         [this](qint16 id, qint16 i0, qint16 i1, qint16 i2, qint16 i3, qint16 i4, qint16 i5, qint16 o0,
                                qint16 o1, qint16 o2, qint16 o3, qint16 o4, qint16 o5) {
                             arrivals.append("L");
                             levels = {id, i0, i1, i2, i3, i4, i5, o0, o1, o2, o3, o4, o5};
                         });
        QObject::connect(control.get(), &ocxTeranox::TAVOGainReductionArrival,
                         [this](qint16 id, qint16 channel, qint16 g1, qint16 g2, qint16 g3, qint16 g4, qint16 g5,
                                qint16 g6, qint16 g7, qint16 g8) {
                             arrivals.append("G");
                             reductions = {id, channel, g1, g2, g3, g4, g5, g6, g7, g8};
                         });
        // Generic in the signal, as one slot body serves three array signals. The slot copies this
        // and name, so it stays valid after SetUp returns; its parameter hides the member of the
        // same name, hence this->values.
        const auto array = [this](auto signal, const char *name) {
            QObject::connect(control.get(), signal, [this, name](qint16, const QList<qint16> &values) {
                arrivals.append(name);
                this->values = values;
            });
        };
        array(&ocxTeranox::TemperatureArrival, "B");
        array(&ocxTeranox::SamplesArrival, "d");
        array(&ocxTeranox::VoltCurrSamplesArrival, "D");
    }

    QStringList arrivals;
    // The latest arrival only: the id, then six inputs, then six outputs.
    QList<qint16> levels;
    QList<qint16> reductions;
    QList<qint16> values;
};

TEST_F(MetersTest, LevelMetersOfEachFamily)
{
    struct Case
    {
        QByteArray reply;
        QList<qint16> levels; // id, inputs 1-6, outputs 1-6
    };
    // Without a prefix each hex digit is one level. After "R0" come four bytes, two inputs and two
    // outputs, each divided by 9 and rounded: 0x0E = 14 gives 2, 0x51 = 81 gives 9, 0x87 = 135
    // gives 15. In the third reply 4 / 9 rounds down to 0.
    const QList<Case> cases = {
        {"0123456789AB", {5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"R00E518790", {5, 2, 9, 0, 0, 0, 0, 15, 15, 0, 0, 0, 0}}, // 144 / 9 = 16 is held at 15
        {"R000010304", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        emit proto().LevmonArrival(5, c.reply);
        EXPECT_EQ(levels, c.levels);
    }
    EXPECT_EQ(control->intFindDevice(5), -1) << "an unknown device is decoded, not added";
}

TEST_F(MetersTest, ATavoMeterBringsItsGainReductionsFirst)
{
    QByteArray reply = "T0";
    // The first three words are inputs 1-3, the next six the outputs, and the last one is input 4.
    // 0xFFFF is to come out as -1, since levels are signed 16-bit values.
    for (int v : {1, 2, 3, 10, 11, 12, 13, 14, 0xFFFF, 4})
        reply += ampsim::handlers::hexWord(v);
    // The steps reach 160, above 127, so a reduction byte read as signed would show.
    for (int g = 1; g <= 8; ++g)
        reply += ampsim::handlers::hexByte(g * 20);
    emit proto().LevmonArrival(9, reply);
    EXPECT_EQ(arrivals, (QStringList{"G", "L"}));
    EXPECT_EQ(reductions, (QList<qint16>{9, 1, 20, 40, 60, 80, 100, 120, 140, 160}));
    EXPECT_EQ(levels, (QList<qint16>{9, 1, 2, 3, 4, 0, 0, 10, 11, 12, 13, 14, -1}));
}

TEST_F(MetersTest, AMeterReplyRestartsTheCountdownAndABadOneIsLogged)
{
    addAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
    // Set below the full count of 5, so that the restart by the reply is visible.
    record(12).intConnected = 1;
    emit proto().LevmonArrival(12, "R00E518790");
    EXPECT_EQ(record(12).intConnected, 5);
    arrivals.clear();
    // Only two of the four bytes follow the prefix, so no level may be raised from it.
    emit proto().LevmonArrival(12, "R00E51");
    EXPECT_TRUE(arrivals.isEmpty());
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in LevmonArrival: R00E51 Type mismatch")));
}

TEST_F(MetersTest, TemperatureSeriesAndSamples)
{
    struct Case
    {
        const char *name;
        // The cases emit different signals, so each holds its emission as a function, run only
        // once the recorders are reset.
        std::function<void()> reply;
        QString event;
        QList<qint16> values;
    };
    // Groups are two hex digits. "R01E2D4" splits after "R0" into 1E = 30, 2D = 45 and a single
    // last digit 4. In "0AXX0C5" the unreadable XX keeps its place as 0, while the lone 5 at the
    // end yields no sample.
    const QList<Case> cases = {
        {"R series: degrees as they are", [&] { emit proto().TemperatureArrival(3, "R01E2D4"); }, "B", {30, 45, 4}},
        {"V/W: sensor codes converted", [&] { emit proto().TemperatureArrival(3, "0001020364FF"); }, "B",
         {0, 0, 0, 22, 63, 128}},
        {"waveform: element 0 is always 0", [&] { emit proto().GetSamplesArrival(3, "R00A0B0C"); }, "d",
         {0, 10, 11, 12}},
        {"waveform: a bad group reads 0", [&] { emit proto().GetSamplesArrival(3, "0AXX0C5"); }, "d", {0, 10, 0, 12}},
        {"voltage/current: the first group is no sample", [&] { emit proto().GetVoltCurrArrival(3, "000A0B0C"); },
         "D", {10, 11, 12}},
        {"voltage/current: too short", [&] { emit proto().GetVoltCurrArrival(3, "00"); }, "D", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arrivals.clear();
        // A value no case expects: the too-short reply must deliver an empty list, not merely
        // leave an old one in place.
        values = {-99};
        c.reply();
        EXPECT_EQ(arrivals, QStringList{c.event});
        EXPECT_EQ(values, c.values);
    }
    arrivals.clear();
    emit proto().TemperatureArrival(3, "R0");
    EXPECT_TRUE(arrivals.isEmpty()) << "no digits after the prefix";
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in clsamp_TemperatureArrival: ")));
}

// ---- temperature history and impedance learning ----------------------------------------

class HistoryTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // In seconds: the learning test below still sums at 119999 ms and has its average at
        // 120000 ms.
        control->setZ_AVERAGE_TIME(120);
        amp = &addAmplifier(12, Family::RSeries, Model::REAL_MODEL_R3_Amplifier);
        amp->live().enabled = true;
        amp->state().power = true;
        amp->live().temperature[0] = 40;
    }
    // The status text is built from the amplifier at the moment of the call, so a change to amp
    // reaches the record only with the next arrive().
    void arrive() { deliverStatus(12, amp->statusText()); }

    ampsim::Amplifier *amp = nullptr;
};

TEST_F(HistoryTest, TheRingTakesASampleAtMostEveryTwoMinutes)
{
    arrive(); // the system has run for 1 s: no sample yet
    // The index names the slot the next sample goes to, and slots count from 1: after the first
    // sample it is 2 and the reading is in slot 1.
    EXPECT_EQ(record(12).intPuntTempIn, 1);
    clock->advance(120000);
    events.list.clear();
    arrive();
    EXPECT_EQ(record(12).intPuntTempIn, 2);
    EXPECT_EQ(record(12).btArrTemp12[1], 40);
    EXPECT_EQ(record(12).lngFirstTempTick, static_cast<qint32>(platform::GetTickCount()));
    EXPECT_EQ(events.count(QStringLiteral("TemperaturesChanged")), 1);

    clock->advance(60000);
    arrive();
    // The interval must be exceeded, not just reached: 120000 ms gives no sample, the one
    // millisecond added further down does.
    clock->advance(60000); // exactly two minutes after the sample
    arrive();
    EXPECT_EQ(record(12).intPuntTempIn, 2);
    amp->live().mains = false;
    arrive(); // the loss confirmed, still within the two minutes
    EXPECT_EQ(record(12).intPuntTempIn, 2);
    clock->advance(1);
    arrive();
    EXPECT_EQ(record(12).intPuntTempIn, 3);
    EXPECT_EQ(record(12).btArrTemp12[2], 0) << "0 without mains";

    amp->live().mains = true;
    // Each step is just over the interval and so adds one sample. Slots 1 and 2 are filled
    // already; 58 samples fill slots 3 to 60 and the 59th wraps to slot 1, leaving the index at 2.
    for (int i = 0; i < 59; ++i) {
        clock->advance(120001);
        arrive();
    }
    EXPECT_EQ(record(12).intPuntTempIn, 2) << "the 61st sample overwrote slot 1";
    for (int s = 1; s <= 60; ++s)
        EXPECT_EQ(record(12).btArrTemp34[s], 0) << "an R amplifier has one reading";
}

TEST_F(HistoryTest, ALearningWindowOpensWithSignalAndFixesTheAverage)
{
    // Impedances travel in hundredths, so 800 stands for 8.00. 0xFFFF means no measurement, and as
    // 655.35 it is also what the average shows until one is learnt.
    amp->live().impedance = {800, 0xFFFF};
    arrive(); // no signal yet: no window
    EXPECT_EQ(record(12).lngZFirstTickArrived[0], 0);
    amp->live().signal = {true, true};
    arrive();
    const qint32 opened = record(12).lngZFirstTickArrived[0];
    EXPECT_NE(opened, 0);
    EXPECT_EQ(record(12).lngZFirstTickArrived[1], 0) << "channel 2 reports no measurement";
    amp->live().signal = {false, false};
    amp->live().impedance[0] = 1000;
    clock->advance(119999);
    arrive(); // still summing, also without signal
    // The reading that opened the window counts too: 800 and 1000 make two.
    EXPECT_EQ(record(12).lngZAverageCont[0], 2);
    EXPECT_FLOAT_EQ(static_cast<float>(record(12).dblZOutAverage[0]), 655.35f);

    clock->advance(1);
    events.list.clear();
    // This arrival closes the window without adding its own reading: (800 + 1000) / 2 = 900, or
    // 9.0. A third value of 1000 would have given about 9.33.
    arrive();
    EXPECT_DOUBLE_EQ(record(12).dblZOutAverage[0], 9.0);
    EXPECT_EQ(events.count(QStringLiteral("StatusChanged")), 1) << "a new average is a full update";
    amp->live().impedance[0] = 400;
    arrive();
    EXPECT_DOUBLE_EQ(record(12).dblZOutAverage[0], 9.0) << "learnt: later values change nothing";

    control->RestartLearning();
    EXPECT_FLOAT_EQ(static_cast<float>(record(12).dblZOutAverage[0]), 655.35f);
    EXPECT_EQ(record(12).lngZFirstTickArrived[0], 0);
    // Signal went off earlier, and a new window needs it again to open. The impedance is still
    // 400, so the new average is 4.0, with nothing left of the earlier sum.
    amp->live().signal = {true, false};
    arrive();
    clock->advance(120000);
    arrive();
    EXPECT_DOUBLE_EQ(record(12).dblZOutAverage[0], 4.0);
}

} // namespace

// Compares the view with QByteArray::mid over positions before the start and past the end, and
// lengths that are negative, zero or too long, for a normal, an empty and a one-byte text. With
// mid, a length of -1 means up to the end, so the view has to follow that as well.
TEST(MidView, ReadsTheBytesMidWouldCopy)
{
    for (const QByteArray &text : {QByteArray("T01A2B"), QByteArray(), QByteArray("x")}) {
        for (qsizetype position = -3; position <= 8; ++position) {
            for (qsizetype length = -2; length <= 8; ++length) {
                EXPECT_EQ(ocx_replies::midView(text, position, length).toByteArray(), text.mid(position, length))
                    << text.constData() << " " << position << " " << length;
            }
        }
    }
}
