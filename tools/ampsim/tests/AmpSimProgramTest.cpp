// The emulator program as a person or a script starts it: an option of the
// other mode is refused before anything is opened, and the plant's own options
// start either mode.
#include "PlantOptions.h"
#include "TestEnv.h"

#include <QCommandLineParser>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Checks which plant options the emulator takes in each mode, on two levels. Two tests start the
// executable named by AMPSIM_EXE: runToEnd collects the exit code and both output streams of a run
// that must refuse, while bannerOf gathers the output of a run that must stay up and then kills
// it. The last test parses a command line in-process and calls optionsApplyTo for both modes.
struct Ended
{
    // -1 marks a run without a usable exit code: runToEnd returns it after a timeout and sets it
    // after a crash, so neither can pass for the 2 that a refusal gives.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program to its end (it refuses, so it ends at once).
Ended runToEnd(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(AMPSIM_EXE), arguments);
    Ended r;
    // False after 20 s, and also when the program could not be started at all.
    if (!p.waitForFinished(20000)) {
        p.kill();
        // kill() does not wait for the end. Waiting here means p is not destroyed while its
        // process still runs.
        p.waitForFinished();
        ADD_FAILURE() << "still running: " << arguments.join(QLatin1Char(' ')).toStdString();
        return r;
    }
    // QProcess gives a meaningful exitCode() only after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Starts the program and waits for the line that says its plant is up, then
// ends it.
QByteArray bannerOf(const QStringList &arguments, const QByteArray &upLine)
{
    QProcess p;
    p.start(QStringLiteral(AMPSIM_EXE), arguments);
    QByteArray seen;
    // Output comes in pieces, so the search runs over all that was gathered, and a line split over
    // two reads is still found. The 20 s apply to each wait, not to the whole loop. If the program
    // ends early, the wait returns false and the loop stops.
    while (!seen.contains(upLine) && p.waitForReadyRead(20000))
        seen += p.readAllStandardOutput();
    // Added so that the failure message of a test shows why a program did not come up.
    seen += p.readAllStandardError();
    p.kill();
    p.waitForFinished();
    return seen;
}

QStringList demoPlant()
{
    // A file that cannot be opened gives an empty list, which the caller asserts against before it
    // starts anything.
    QFile file(QStringLiteral(CORVANTA_SOURCE_DIR "/scripts/demo/plant.args"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // simplified() turns line breaks and runs of blanks into one space, so the file may spread its
    // arguments over lines. An argument cannot itself contain a space.
    return QString::fromUtf8(file.readAll()).simplified().split(QLatin1Char(' '));
}

} // namespace

TEST(AmpSimProgram, RefusesAnOptionOfTheOtherMode)
{
    struct Row
    {
        QStringList args;
        const char *message;
    };
    // With two foreign options, as in the first row, the message names one, --line-flips. A value
    // of 0 is refused like any other, and a command line without a mode is judged as serial.
    const Row rows[] = {
        {{"udp", "--line-flips", "0.5", "--line-drops", "0.5"}, "ampsim: --line-flips applies to serial only, not to udp\n"},
        {{"udp", "--line-drops", "0.1"}, "ampsim: --line-drops applies to serial only, not to udp\n"},
        {{"udp", "--ids", "1,2", "--line-garbage", "0"}, "ampsim: --line-garbage applies to serial only, not to udp\n"},
        {{"serial", "--udp-late", "0.1"}, "ampsim: --udp-late applies to udp only, not to serial\n"},
        {{"serial", "--udp-late-ms", "600-2000"}, "ampsim: --udp-late-ms applies to udp only, not to serial\n"},
        {{"serial", "--udp-double", "0.1"}, "ampsim: --udp-double applies to udp only, not to serial\n"},
        {{"serial", "--live", "--udp-reorder", "0.1"}, "ampsim: --udp-reorder applies to udp only, not to serial\n"},
        {{"serial", "--udp-stray", "0.1"}, "ampsim: --udp-stray applies to udp only, not to serial\n"},
        {{"serial", "--udp-cross", "0.1"}, "ampsim: --udp-cross applies to udp only, not to serial\n"},
        {{"serial", "--address", "127.0.0.11"}, "ampsim: --address applies to udp only, not to serial\n"},
        {{"--port", "8002"}, "ampsim: --port applies to udp only, not to serial\n"},
        {{"serial", "--broadcast", "127.0.0.250"}, "ampsim: --broadcast applies to udp only, not to serial\n"},
        {{"serial", "--broadcast-port", "8002"}, "ampsim: --broadcast-port applies to udp only, not to serial\n"},
        {{"tcp", "--ids", "1"}, "ampsim: mode must be serial or udp\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.args.join(QLatin1Char(' ')).toStdString());
        const Ended r = runToEnd(row.args);
        EXPECT_EQ(r.exitCode, 2);
        // Compared whole, line end included, so a second message on stderr fails too.
        EXPECT_EQ(r.err, QByteArray(row.message));
        EXPECT_TRUE(r.out.isEmpty()) << "nothing opened: " << r.out.toStdString();
    }
}

TEST(AmpSimProgram, TheDemoPlantAndEachModesOwnOptionsStart)
{
    const QStringList plant = demoPlant();
    ASSERT_FALSE(plant.isEmpty());
    const QString port = QString::number(testenv::freeUdpPort());
    const QByteArray serial =
        bannerOf(QStringList{"serial"} + plant + QStringList{"--line-flips", "0.01", "--line-drops", "0.01",
                                                            "--line-garbage", "0.1", "--noise-towards", "both"},
                 "serial line: ");
    EXPECT_TRUE(serial.contains("serial line: /dev/pts/")) << serial.toStdString();
    // Reading stops once "broadcasts: " is seen, so the amplifier lines checked below have to be
    // printed before that line.
    const QByteArray udp = bannerOf(QStringList{"udp"} + plant +
                                        QStringList{"--address", "127.0.0.41", "--port", port, "--udp-late", "0.1",
                                                    "--udp-late-ms", "600-2000", "--udp-double", "0.1", "--udp-reorder",
                                                    "0.1", "--udp-stray", "0.1", "--udp-cross", "0.1", "--broadcast",
                                                    "127.0.0.250", "--broadcast-port", port},
                                    "broadcasts: ");
    // The base address ends in 41 and amplifier 4 is expected three further on, at 44.
    EXPECT_TRUE(udp.contains("amplifier 4: 127.0.0.44:" + port.toUtf8())) << udp.toStdString();
    EXPECT_TRUE(udp.contains("broadcasts: 127.0.0.250:" + port.toUtf8())) << udp.toStdString();
}

// What decides it, without a process: only the options given count, never a
// default, and an option both modes use is taken by both.
TEST(PlantOptions, OnlyTheOptionsGivenAreCheckedAgainstTheMode)
{
    struct Row
    {
        QStringList args;
        bool serial;
        bool udp;
    };
    // An option with value 0 still counts as given, so "--line-flips 0" rules out udp. The last
    // row has one option of each mode and therefore fits neither.
    const Row rows[] = {
        {{}, true, true},
        {{"--ids", "1,2", "--live", "--on", "--moving", "--factory", "--delay", "5", "--fault-rate", "0.1", "--seed", "3",
          "--noise-towards", "both", "--noise-seed", "9", "--join-late", "2=100", "--models", "1=vw"},
         true, true},
        {{"--line-flips", "0"}, true, false},
        {{"--udp-late-ms", "700"}, false, true},
        {{"--line-garbage", "0.2", "--udp-cross", "0.2"}, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.args.join(QLatin1Char(' ')).toStdString());
        // A new parser for each row, so that no option of an earlier row counts as given.
        QCommandLineParser parser;
        ampsim::addPlantOptions(parser);
        // parse() takes the first entry as the program name, so one is put before the row's
        // arguments.
        ASSERT_TRUE(parser.parse(QStringList{QStringLiteral("ampsim")} + row.args));
        QString why;
        EXPECT_EQ(ampsim::optionsApplyTo(parser, QStringLiteral("serial"), &why), row.serial) << why.toStdString();
        EXPECT_EQ(ampsim::optionsApplyTo(parser, QStringLiteral("udp"), &why), row.udp) << why.toStdString();
    }
}
