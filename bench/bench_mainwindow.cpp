// The whole main window running a plant: 99 emulated amplifiers (R with and
// without DSP, V/W and TAVO in turn, the ampsim program in its own process,
// each at its own loopback address), all in the plant of the group view,
// polled by the main window's network control for 60 s (BENCH_MAIN_SECONDS
// to change it), every event going through the main window's handlers; once
// with no window open and once with 16 amplifier windows open (the most the
// program allows; mixed kinds), opened as a double click on the plant opens
// them.
//
// Reported: the main thread's busy share of one core (the goal is under 20 %),
// the network control's events per second, whether the poll kept up (polls
// per second of each amplifier, time-outs), and whether a backlog grew: every
// event also posts a probe through the event queue, so events raised minus
// probes handled is the number of events still queued; beside it the wait of
// a queued call, the lateness of a 100 ms timer and the bytes waiting in the
// UDP socket's receive queue, sampled every second and printed per 10 s.
#include "BenchSupport.h"
#include "GroupAdministrator.h"
#include "NetworkAlive.h"
#include "OpenWindows.h"
#include "app/StartUp.h"
#include "Wait.h"
#include "clsProtocol.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "GuiBenchMain.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr qint16 kAmplifiers = 99;
constexpr int kMostWindows = 16;

// CPU time of the calling thread, in seconds.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// R (every other one with DSP), V/W and TAVO in turn by id, as the emulator's
// "mixed" family and --models make them.
bool withDsp(qint16 id)
{
    return id % 3 == 1 && id % 2 == 1;
}

Real_Device_Model modelOf(qint16 id)
{
    switch (id % 3) {
    case 1: return withDsp(id) ? Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier : Real_Device_Model::REAL_MODEL_R3_Amplifier;
    case 2: return Real_Device_Model::REAL_MODEL_V_Amplifier; // the emulator's V/W amplifiers have four channels
    default: return Real_Device_Model::REAL_MODEL_TAVO;
    }
}

QString dspModels()
{
    QStringList pairs;
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        if (withDsp(id))
            pairs << QStringLiteral("%1=r-dsp").arg(id);
    }
    return pairs.join(QLatin1Char(','));
}

// Bytes waiting in the receive queue of the UDP socket bound to the port on
// 127.0.0.1 or any address; -1 when it is not found.
qint64 udpReceiveQueue(quint16 port)
{
    QFile f(QStringLiteral("/proc/net/udp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    f.readLine(); // the header
    while (!f.atEnd()) {
        const QList<QByteArray> fields = f.readLine().simplified().split(' ');
        // sl local_address rem_address st tx_queue:rx_queue ...
        if (fields.size() < 5 || !fields.at(1).endsWith(':' + wanted))
            continue;
        const QList<QByteArray> queues = fields.at(4).split(':');
        bool ok = false;
        const qint64 rx = queues.value(1).toLongLong(&ok, 16);
        return ok ? rx : -1;
    }
    return -1;
}

// One second of the run, as sampled at its end.
struct Sample
{
    qint64 raised = 0;        // events of the network control in the second
    qint64 queued = 0;        // of all so far, those whose probe waits in the queue
    double queuedWaitMs = 0;  // longest wait of a queued call in the second
    double timerLateMs = 0;   // latest 100 ms tick in the second
    qint64 receiveQueue = 0;  // bytes in the socket's receive queue
};

// The main window over the emulated plant, on line, every amplifier found.
class PlantRun
{
public:
    ~PlantRun()
    {
        for (QWidget *w : platform::OpenWindows::list()) {
            if (w != main)
                w->close();
        }
        if (control)
            control->setOnLine(false);
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        emulator.terminate();
        emulator.waitForFinished(2000);
    }

    // An empty text when it is running, else why not.
    QString start()
    {
        qputenv("CORVANTA_PROGRAM_DIR", folder.path().toLocal8Bit());
        const quint16 ampPort = bench::freePort();
        if (!bench::startEmulatedPlant(emulator, QStringLiteral(AMPSIM_EXE), kAmplifiers, QStringLiteral("mixed"),
                                       QStringLiteral("127.0.3.1"), QStringLiteral("127.0.3.250"), ampPort,
                                       dspModels()))
            return QStringLiteral("the emulator did not start");
        main = StartUp::ShowMainWindow();
        if (!main)
            return QStringLiteral("the main window did not open");
        main->resize(1100, 640);
        control = main->ocxTeranox1;
        clsProtocol &proto = *control->ProtocollClass();
        proto.setNetworkAliveQuery(&alive);
        proto.setBroadcastAddress(QStringLiteral("127.0.3.250"));
        proto.setDefaultLocalPort(bench::freePort());
        proto.setDefaultRemotePort(ampPort);
        control->setUseSocket(true);
        GroupAdministrator *g = main->GroupAdministrator1;
        for (qint16 id = 1; id <= kAmplifiers; ++id) {
            control->AddDevice(id, modelOf(id));
            const bool tavo = modelOf(id) == Real_Device_Model::REAL_MODEL_TAVO;
            const bool vw = modelOf(id) == Real_Device_Model::REAL_MODEL_V_Amplifier;
            g->NewAmp(id, QStringLiteral("Amp %1").arg(id), false, false, true, true, tavo ? 1 : vw ? 4 : 2,
                      tavo ? QStringLiteral("TAVO") : vw ? QStringLiteral("V") : QStringLiteral("R3"));
        }
        const auto count = [this](auto signal) {
            QObject::connect(control, signal, main, [this](auto &&...) {
                ++raised;
                QMetaObject::invokeMethod(
                    main, [this] { ++handled; }, Qt::QueuedConnection);
            });
        };
        count(&ocxTeranox::StatusChanged);
        count(&ocxTeranox::ReadOnlyStatusChanged);
        count(&ocxTeranox::StatusManuallyChanged);
        count(&ocxTeranox::TemperaturesChanged);
        count(&ocxTeranox::LevmonArrival);
        count(&ocxTeranox::NewEvent);
        count(&ocxTeranox::DspStatusChanged);
        count(&ocxTeranox::TAVOStatusChanged);
        count(&ocxTeranox::TAVOGainReductionArrival);

        // As "Find amplifiers" puts it on line as a PC slave.
        g->setOnLine(true);
        control->SetOnLine(true, true);
        if (!bench::waitForPlant(proto, *control, kAmplifiers))
            return QStringLiteral("not every amplifier was found");
        platform::waitMs(2000);
        return {};
    }

    // Opens the windows of amplifiers 1 to n as the operator's selection does;
    // the number open.
    int openWindows(int n)
    {
        for (qint16 id = 1; id <= n; ++id)
            emit main->GroupAdministrator1->AmpSelected(id);
        platform::waitMs(2000);
        return openAmplifierWindows();
    }

    static int openAmplifierWindows()
    {
        int open = 0;
        for (QWidget *w : platform::OpenWindows::list())
            open += w->objectName().startsWith(QLatin1String("frmAmp")) && w->isVisible() ? 1 : 0;
        return open;
    }

    // Runs the plant for the seconds and reports on it.
    void measure(benchmark::State &state, const char *label, int seconds)
    {
        std::vector<Sample> samples;
        double wall = 0;
        double busy = 0;
        qint64 requests = 0;
        qint64 timeouts = 0;
        for (auto _ : state) {
            const qint32 sentBefore = control->PacketSent(100);
            const qint32 timeoutsBefore = control->TimeoutReceived(100);
            const qint64 raisedBefore = raised;
            const quint16 port = control->ProtocollClass()->boundLocalPort();
            Sample current;
            QElapsedTimer clock;
            // Lateness of a 100 ms tick, and the wait of a call queued at each.
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            qint64 nextTickNs = 0;
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const qint64 now = clock.nsecsElapsed();
                current.timerLateMs = std::max(current.timerLateMs, (now - nextTickNs) / 1e6);
                nextTickNs = now + 100'000'000;
                QMetaObject::invokeMethod(
                    &tick, [&, posted = now] {
                        current.queuedWaitMs = std::max(current.queuedWaitMs, (clock.nsecsElapsed() - posted) / 1e6);
                    },
                    Qt::QueuedConnection);
            });
            QTimer second;
            qint64 raisedAtSample = raisedBefore;
            QObject::connect(&second, &QTimer::timeout, [&] {
                current.raised = raised - raisedAtSample;
                raisedAtSample = raised;
                current.queued = raised - handled;
                current.receiveQueue = udpReceiveQueue(port);
                samples.push_back(current);
                current = Sample{};
            });
            QEventLoop loop;
            QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
            const double cpuBefore = threadCpu();
            clock.start();
            nextTickNs = 100'000'000;
            tick.start(100);
            second.start(1000);
            loop.exec();
            wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            busy = threadCpu() - cpuBefore;
            requests = control->PacketSent(100) - sentBefore;
            timeouts = control->TimeoutReceived(100) - timeoutsBefore;
            state.SetIterationTime(wall);
        }
        report(state, label, samples, wall, busy, requests, timeouts);
    }

    frmGroup *main = nullptr;
    ocxTeranox *control = nullptr;

private:
    void report(benchmark::State &state, const char *label, const std::vector<Sample> &samples, double wall,
                double busy, qint64 requests, qint64 timeouts) const
    {
        double worstWait = 0;
        double worstLate = 0;
        qint64 worstQueue = 0;
        qint64 mostQueued = 0;
        qint64 raisedInRun = 0;
        for (const Sample &s : samples) {
            worstWait = std::max(worstWait, s.queuedWaitMs);
            worstLate = std::max(worstLate, s.timerLateMs);
            worstQueue = std::max(worstQueue, s.receiveQueue);
            mostQueued = std::max(mostQueued, s.queued);
            raisedInRun += s.raised;
        }
        std::fprintf(stderr, "%s: per 10 s: events raised, most events still queued at a sample, worst queued "
                             "wait ms, worst 100 ms tick lateness ms, most bytes in the UDP receive queue\n",
                     label);
        for (size_t from = 0; from < samples.size(); from += 10) {
            const size_t to = std::min(samples.size(), from + 10);
            qint64 raisedThere = 0;
            qint64 queued = 0;
            double wait = 0;
            double late = 0;
            qint64 queue = 0;
            for (size_t i = from; i < to; ++i) {
                raisedThere += samples[i].raised;
                queued = std::max(queued, samples[i].queued);
                wait = std::max(wait, samples[i].queuedWaitMs);
                late = std::max(late, samples[i].timerLateMs);
                queue = std::max(queue, samples[i].receiveQueue);
            }
            std::fprintf(stderr, "  %3zu-%3zu s: %7lld  %5lld  %7.2f  %7.2f  %7lld\n", from, to,
                         static_cast<long long>(raisedThere), static_cast<long long>(queued), wait, late,
                         static_cast<long long>(queue));
        }
        state.counters["main_thread_busy_%"] = 100.0 * busy / wall;
        state.counters["events/s"] = static_cast<double>(raisedInRun) / wall;
        state.counters["most_events_queued"] = static_cast<double>(mostQueued);
        state.counters["polls/s/amplifier"] = static_cast<double>(requests) / wall / kAmplifiers;
        state.counters["timeouts"] = static_cast<double>(timeouts);
        state.counters["worst_queued_wait_ms"] = worstWait;
        state.counters["worst_tick_late_ms"] = worstLate;
        state.counters["worst_udp_queue_bytes"] = static_cast<double>(worstQueue);
    }

    QTemporaryDir folder;
    QProcess emulator;
    bench::AlwaysAlive alive;
    qint64 raised = 0;
    qint64 handled = 0;
};

int measuredSeconds()
{
    return qEnvironmentVariableIsSet("BENCH_MAIN_SECONDS") ? qEnvironmentVariableIntValue("BENCH_MAIN_SECONDS") : 60;
}

} // namespace

// windows: the amplifier windows open during the run (ids 1 to windows).
static void BM_MainWindowWith99Amplifiers(benchmark::State &state, int windows)
{
    PlantRun run;
    QString failure = run.start();
    if (failure.isEmpty() && windows > 0 && run.openWindows(windows) != windows)
        failure = QStringLiteral("not all %1 amplifier windows opened").arg(windows);
    if (!failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    const std::string label = windows > 0 ? std::to_string(windows) + " amplifier windows open" : "no window open";
    run.measure(state, label.c_str(), measuredSeconds());
    // Still open at the end: none closed itself meanwhile.
    state.counters["windows"] = PlantRun::openAmplifierWindows();
}
BENCHMARK_CAPTURE(BM_MainWindowWith99Amplifiers, no_window, 0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_MainWindowWith99Amplifiers, 16_windows, kMostWindows)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
