// The memory readers against the emulated amplifiers: time and event texts,
// the tagged reply slot, the general information of both series, the event
// walk (with a corrupt chain) and the two reports.
#include "AmpFixture.h"

#include "AnsiText.h"
#include "GroupAdministrator.h"
#include "SafeFile.h"

#include <QSet>

using namespace amptest;
using AmpTest::LastInformationReply;

namespace {

// Covers the readers in two layers. The free tests feed fixed strings to the text converters and
// drive the static reply slot by hand, while the MemoryReaders tests let an emulated amplifier
// answer and compare what the readers assemble from its replies. Each of those tests first shapes
// the emulator's state or the network control's record, then calls a reader or a report builder.
// The fixture's request list and its set of silent commands show how often a reader asked and
// where it gave up.
TEST(HexToHoursMinutes, TurnsMinutesOfWorkIntoHoursAndMinutes)
{
    // An empty text counts as zero, but a sign or a leading blank is refused. 0000C8 is 200
    // minutes, hence 3 hours and 20 minutes.
    struct Row { QString text; bool ok; QString upper, hours, minutes; };
    const Row rows[] = {
        {"3D", true, "3D", "1", "1"},
        {"0", true, "0", "0", "0"},
        {"a", true, "A", "0", "10"},
        {"A", true, "A", "0", "10"},
        {"0000C8", true, "0000C8", "3", "20"},
        {"", true, "", "0", "0"},
        {"3G", false, "3G", "h", "m"},
        {"-1", false, "-1", "h", "m"},
        {" 3D", false, " 3D", "h", "m"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        // The letters are sentinels: a refused text must leave both outputs as they were, so the
        // failing rows expect "h" and "m" back.
        QString text = r.text, hours = "h", minutes = "m";
        EXPECT_EQ(AmpTest::HexToHoursMinutes(text, hours, minutes), r.ok);
        EXPECT_EQ(text, r.upper);
        EXPECT_EQ(hours, r.hours);
        EXPECT_EQ(minutes, r.minutes);
    }
}

TEST(EventTexts, FollowTheCodeTablesOfBothSeries)
{
    // A record is 14 digits: six for the minutes in hex, two for the channel, two for the event
    // code and four for the link. In 0000C80101FFFF the minutes are 200, the channel 01 and the
    // code 01. The V/W text prints the channel field, while the R text takes its channel from the
    // code, so code 01 reads as Ch2. An unknown V/W code leaves the name empty but keeps the time;
    // a bad hex digit or a short record gives an empty text.
    struct Row { QString record; QString vw, r; };
    const Row rows[] = {
        {"0000C80101FFFF", "High Temp. of channel 01 after 3h  20min of work", "Protection Ch2  after 3h  20min of work"},
        {"00003D0000FFFF", "Protection  after 1h  1min of work", "Protection Ch1  after 1h  1min of work"},
        {"0000000207ABCD", "Normal Working of channel 02 after 0h  0min of work", "Vext Fault  after 0h  0min of work"},
        {"000000000C0001", " after 0h  0min of work", "192kHz clock fault  after 0h  0min of work"},
        {"000000000E0001", " after 0h  0min of work", "Normal Working Ch2  after 0h  0min of work"},
        {"00000G0101FFFF", "", ""},
        {"0000C801", "", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.record.toStdString());
        EXPECT_EQ(AmpTest::VwEventText(r.record), r.vw);
        EXPECT_EQ(AmpTest::REventText(r.record), r.r);
    }
}

TEST(LastInformationReply, TakesOnlyTheReplyOfItsDeviceAndKind)
{
    // Arms the slot for one device and one command; the next two offers each differ in one of them
    // and must leave it empty.
    LastInformationReply::expect(5, ProtocolCmd::ProtocolCmd_GetLifeTime);
    LastInformationReply::offer(6, ProtocolCmd::ProtocolCmd_GetLifeTime, "OTHER");
    LastInformationReply::offer(5, ProtocolCmd::ProtocolCmd_GetNumTurnOn, "KIND");
    EXPECT_FALSE(LastInformationReply::reply().has_value());
    LastInformationReply::offer(5, ProtocolCmd::ProtocolCmd_GetLifeTime, "3D");
    // The first matching reply stays: a second one, such as the late answer to a repeated request,
    // must not overwrite it.
    LastInformationReply::offer(5, ProtocolCmd::ProtocolCmd_GetLifeTime, "LATE");
    EXPECT_EQ(LastInformationReply::reply(), QByteArray("3D"));
    // Clearing also disarms the slot, so an offer that would have matched a moment ago is dropped.
    LastInformationReply::clear();
    LastInformationReply::offer(5, ProtocolCmd::ProtocolCmd_GetLifeTime, "UNASKED");
    EXPECT_FALSE(LastInformationReply::reply().has_value());
}

class MemoryReaders : public AmpFixture
{
protected:
    void SetUp() override
    {
        // This override hides the base set-up from GoogleTest, so it has to be called here, before
        // the fixture's members are used.
        AmpFixture::SetUp();
        answerReadsDirectly();
        amp->state().lifeTimeMinutes = 0x3D;
        amp->state().turnOns = 0x102;
        amp->state().protections = 7;
    }
};

TEST_F(MemoryReaders, GeneralInformationOfTheVwSeries)
{
    ampsim::Amplifier &vw = addVw();
    vw.state().lifeTimeMinutes = 0x0000C8;
    vw.state().turnOns = 0x1F;
    vw.state().protections = 2;
    const QByteArray general = "V2 POWER AMPLIFIER 2X1200W      REV 3";
    struct Row { QByteArray text; QString amplifierSerial, controlSerial; };
    // Positions count from 1. In the second row X and 38 dots put ABCDEF at position 40 of the
    // text, which is 39 of a tail starting at 2; CMODUL follows at 45 of that tail.
    const Row rows[] = {
        {general + "X-" + QByteArray(11, '.') + "S/N 123456" + QByteArray(24, '.') + "654321", "123456", "654321"},
        // Without "S/N" the serial stands at 39 of the tail; without "-" the tail starts at 2.
        {"X" + QByteArray(38, '.') + "ABCDEF" + "CMODUL", "ABCDEF", "CMODUL"},
    };
    for (const Row &r : rows) {
        vw.state().information = r.text;
        AmpTest::GeneralInformation i;
        ASSERT_TRUE(AmpTest::ReadGeneralInformation(kVw, i));
        // The general text is cut at 37 characters whatever stands there; in the second row that
        // is the X and 36 dots.
        EXPECT_EQ(i.general, QString::fromLatin1(r.text.left(37)));
        EXPECT_EQ(i.amplifierSerial, r.amplifierSerial);
        // The field changes its meaning with the series: the control serial here, the version pair
        // such as 1.0/2.3 for the R series.
        EXPECT_EQ(i.third, r.controlSerial);
        EXPECT_EQ(i.workingTime, "3h 20min");
        EXPECT_EQ(i.turnOns, "31");
        EXPECT_EQ(i.channels, "2");
        EXPECT_EQ(i.protections, "2");
        EXPECT_EQ(i.meanTemperature, QString::fromUtf8("41°C"));
    }
}

TEST_F(MemoryReaders, AnUnansweredReadFailsAfterThreeAttemptsKeepingWhatWasRead)
{
    // The reader asks for the life time first, then the turn-ons, then the protections, so
    // silencing the second leaves one value read and one never requested.
    silent.insert(ProtocolCmd::ProtocolCmd_GetNumTurnOn);
    AmpTest::GeneralInformation i;
    EXPECT_FALSE(AmpTest::ReadGeneralInformation(kId, i));
    EXPECT_EQ(i.workingTime, "1h 1min");
    EXPECT_TRUE(i.turnOns.isEmpty());
    EXPECT_EQ(requests.count(ProtocolCmd::ProtocolCmd_GetNumTurnOn), 3);
    EXPECT_EQ(requests.count(ProtocolCmd::ProtocolCmd_GetNumProt), 0);
}

TEST_F(MemoryReaders, GeneralInformationOfTheRSeriesFromItsCommaParts)
{
    amp->state().information = "1.0/2.3,R3 DSP AMPLIFIER,SN: 778899";
    AmpTest::GeneralInformation i;
    ASSERT_TRUE(AmpTest::ReadGeneralInformationSync(kId, i));
    EXPECT_EQ(i.third, "1.0/2.3") << "without the model prefix";
    EXPECT_EQ(i.general, "R3 DSP AMPLIFIER");
    EXPECT_EQ(i.amplifierSerial, "778899");
    EXPECT_EQ(i.workingTime, "1h 1min");
    EXPECT_EQ(i.turnOns, "258");
    // This text splits into two parts where the reader needs three, so the read fails although the
    // amplifier answered.
    amp->state().information = "only one, comma";
    EXPECT_FALSE(AmpTest::ReadGeneralInformationSync(kId, i));
}

TEST_F(MemoryReaders, EventMemoryIsReadNewestFirstUpToTheOldestLink)
{
    struct Row { QList<QByteArray> events; QStringList expected; };
    const Row rows[] = {
        {{}, {}},
        // The oldest record carries the link "FFFF": it ends the walk unread, as
        // the amplifier's own tools read the memory.
        {{"0000C80101"}, {}},
        {{"0000C80101", "0001000202", "0002000303"}, {"00020003030002", "00010002020001"}},
    };
    for (const Row &r : rows) {
        amp->state().events = r.events;
        // The stale entry shows that the reader empties the list itself, which matters in the rows
        // that expect no events.
        QStringList events{"stale"};
        EXPECT_TRUE(AmpTest::ReadEventMemory(kId, events));
        EXPECT_EQ(events, r.expected);
    }
}

TEST_F(MemoryReaders, ACorruptEventChainEndsAtTheFirstRepeatedAddress)
{
    amp->state().events = {"0000C80101", "0001000202", "0002000303"};
    // The walk reads record 3, follows its link to 2 and is then sent back to 3. It must stop
    // there, since following the link would go round 3, 2, 3 without end. The result is still true
    // and holds the two records read.
    amp->state().eventLinks[2] = "0003"; // record 2 points back to record 3
    QStringList events;
    EXPECT_TRUE(AmpTest::ReadEventMemory(kId, events));
    EXPECT_EQ(events, (QStringList{"00020003030002", "00010002020003"}));
    EXPECT_EQ(requests.count(ProtocolCmd::ProtocolCmd_GetEventAddr), 2);
}

TEST_F(MemoryReaders, TechnicalReportOfAConnectedAndADisconnectedAmplifier)
{
    ampsim::Amplifier &vw = addVw();
    vw.state().information = QByteArray(37, 'G') + "X-" + QByteArray(11, '.') + "S/N 123456" + QByteArray(24, '.') + "654321";
    record(kVw).intTemp0 = 45;
    record(kVw).intP12p = 80;
    record(kVw).intP12m = -80;
    record(kVw).intA12p = 15;
    record(kVw).intA12m = -15;
    record(kVw).intNChannel = 2;
    record(kVw).blnCk12 = false;
    const QString report = AmpTest::BuildAmplifierReport(kVw);
    EXPECT_TRUE(report.startsWith("Plant Name: \r\nAmplifier Name: \r\nId. Amplifier: 7\r\nGENERAL: GGGG"));
    EXPECT_TRUE(report.contains("SN Amplifier: 123456\r\nWORKING TIME: 0h 0min\r\n"));
    EXPECT_TRUE(report.contains("Temperature Ch 1-2 = 45\r\nVpow+ = 80\r\nVpow- = -80\r\nVaux+ = 15\r\nVaux- = -15\r\n"));
    EXPECT_TRUE(report.endsWith("Clock = ERROR\r\nInternal Memory Informations\r\n"));

    record(kVw).blnCk12 = true;
    record(kVw).intNChannel = 4;
    record(kVw).intTemp1 = 50;
    const QString four = AmpTest::BuildAmplifierReport(kVw);
    // With four channels the sensors swap places: intTemp1 is printed for channels 1-2 and
    // intTemp0, still 45, for channels 3-4. With two channels intTemp0 belongs to 1-2.
    EXPECT_TRUE(four.contains("Temperature Ch 1-2 = 50\r\nTemperature Ch 3-4 = 45\r\n"));
    EXPECT_TRUE(four.endsWith("Clock = OK\r\n\r\nInternal Memory Informations\r\n"));

    record(kVw).intConnected = 0;
    EXPECT_EQ(AmpTest::BuildAmplifierReport(kVw),
              "Plant Name: \r\nAmplifier Name: \r\nId. Amplifier: 7\r\n\r\n     AMPLIFIER NOT CONNECTED");
}

TEST_F(MemoryReaders, PlantReportListsEveryAmplifierWithItsState)
{
    GroupAdministrator group;
    PlantInfo plant;
    plant.strPlantName = "Arena";
    plant.strAdminTelephone = "555";
    group.SetPlantInformations(plant);
    // The host holds a plain pointer, so the group has to stay alive for both report calls.
    ampwindows::host().group = &group;
    const QString file = platform::programFilePath(QStringLiteral("plant.txt"));
    // Id 0 is skipped as an empty place in the list, so this report ends right after the telephone
    // line.
    const QString empty = AmpTest::BuildPlantReport({0}, file);
    EXPECT_TRUE(empty.endsWith("       Telephone: 555\r\n\r\n"));
    EXPECT_TRUE(empty.contains("\r\nPlant Informations: Arena\r\n   Name: Arena\r\n"));
    QByteArray written;
    ASSERT_TRUE(platform::readWholeFile(file, written));
    // The date heads the file in ASCII digits whatever digits the screen shows.
    EXPECT_EQ(written, platform::toAnsiReadable(empty + "\r\n"));
    EXPECT_TRUE(written.at(0) >= '0' && written.at(0) <= '9') << written.constData();
    EXPECT_FALSE(written.contains('?')) << written.constData();

    // All three ready flags are set to get "State: OK". Amplifier 33 was never added and is still
    // listed, as disconnected.
    record(kId).blnReady0 = record(kId).blnReady1 = record(kId).blnReady2 = true;
    const QString two = AmpTest::BuildPlantReport({0, kId, 33}, QString());
    EXPECT_TRUE(two.endsWith("\r\nAmplifier Name: \r\nId. Amplifier: 4\r\nState: OK\r\n"
                             "\r\nAmplifier Name: \r\nId. Amplifier: 33\r\nState: Disconnected\r\n"));
    QFile::remove(file);
}

} // namespace
