// Measures how long the program takes from its start to its main window on
// screen, and how much memory it holds then, against a bare Qt window.
//
//   corvanta_startprobe [runs]      (default 9 runs of each)
//
// Each run is a fresh process of this tool in one of two roles: "bare" shows
// an empty 800 x 560 window; "program" shows the main window as the start-up
// does when no account exists (the splash's fixed three seconds are left out),
// in a fresh program folder. A run reports when its window has painted the
// first time; the time is taken by the parent from starting the process to
// that report, the memory is the child's resident set (VmRSS) at that moment.
// Medians are printed. The platform plugin is the environment's
// (QT_QPA_PLATFORM), offscreen when there is no display.
#include "app/StartUp.h"
#include "window/frmGroup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Reports once the window has painted, then leaves at once: what the
// program does after its window is up is not measured.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, [] {
                std::printf("shown %ld\n", residentKb());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

int child(int argc, char **argv, bool program)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    FirstPaint watcher;
    QWidget *window = nullptr;
    if (program) {
        window = StartUp::ShowMainWindow();
    } else {
        window = new QWidget();
        window->resize(800, 560);
        window->show();
    }
    if (!window)
        return 1;
    window->installEventFilter(&watcher);
    window->update();
    return QApplication::exec();
}

struct Sample
{
    double ms;
    long kb;
};

bool run(const QString &self, const QString &role, Sample &out)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANTA_PROGRAM_DIR"), folder.path());
    env.insert(QStringLiteral("CORVANTA_UDP_BROADCAST"), QStringLiteral("127.0.0.1"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(self, {QStringLiteral("--role"), role});
    if (!process.waitForStarted(10000))
        return false;
    QByteArray output;
    while (!output.contains('\n')) {
        if (!process.waitForReadyRead(30000))
            return false;
        output += process.readAllStandardOutput();
    }
    out.ms = clock.nsecsElapsed() / 1e6;
    const QList<QByteArray> words = output.trimmed().split(' ');
    out.kb = words.value(1).toLong();
    process.waitForFinished(10000);
    return words.value(0) == "shown";
}

Sample median(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.ms < b.ms; });
    const double ms = samples[samples.size() / 2].ms;
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.kb < b.kb; });
    return {ms, samples[samples.size() / 2].kb};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--role")
        return child(argc, argv, QByteArray(argv[2]) == "program");

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<Sample> bare, program;
    for (int i = 0; i < runs; ++i) {
        Sample s{};
        if (!run(self, QStringLiteral("bare"), s)) {
            std::fprintf(stderr, "the bare window did not come up\n");
            return 1;
        }
        bare.push_back(s);
        if (!run(self, QStringLiteral("program"), s)) {
            std::fprintf(stderr, "the main window did not come up\n");
            return 1;
        }
        program.push_back(s);
    }
    const Sample b = median(bare);
    const Sample p = median(program);
    std::printf("%d runs each, medians\n", runs);
    std::printf("bare Qt window : %7.1f ms to shown, %7ld kB resident\n", b.ms, b.kb);
    std::printf("main window    : %7.1f ms to shown, %7ld kB resident\n", p.ms, p.kb);
    std::printf("ratio          : %7.2f x time,      %7.2f x memory (goal: at most 3 x each)\n", p.ms / b.ms,
                double(p.kb) / double(b.kb));
    return 0;
}
