// The scheduler editor's Apply All over a plant of 99 amplifiers in 30
// groups, through the real main window as start-up builds it: every
// programme written into the schedule store (about 12 KB) in one save, the
// next switch times worked out again and the list rebuilt with the new
// summaries. The goal is well under 100 ms a click.
#include "GroupAdministrator.h"
#include "OpenWindows.h"
#include "SafeFile.h"
#include "UiScript.h"
#include "app/StartUp.h"
#include "schedule/frmScheduler.h"
#include "window/frmGroup.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "GuiBenchMain.h"

namespace {

constexpr qint16 kAmplifiers = 99;
constexpr int kGroups = 30;

void BM_SchedulerApplyAll(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray oldFolder = qgetenv("CORVANTA_PROGRAM_DIR");
    qputenv("CORVANTA_PROGRAM_DIR", folder.path().toLocal8Bit());
    platform::UiScript ui;
    frmGroup *main = StartUp::ShowMainWindow();
    if (!main) {
        state.SkipWithError("the main window did not open");
        return;
    }
    GroupAdministrator *g = main->GroupAdministrator1;
    for (int n = 1; n <= kGroups; ++n)
        g->NewFolder(QStringLiteral("Group %1").arg(n));
    for (qint16 id = 1; id <= kAmplifiers; ++id)
        g->NewAmp(id, QStringLiteral("Amp %1").arg(id), false, false, true, true, 2, QStringLiteral("R3"));
    main->menuItem(QStringLiteral("mnuAmpProperties"))->trigger();
    QPointer<frmScheduler> editor = qobject_cast<frmScheduler *>(main->schedulerWindow());
    if (!editor || editor->ListView1->topLevelItemCount() != kAmplifiers) {
        state.SkipWithError("the editor does not list the 99 amplifiers");
        return;
    }
    editor->txtDays->setText(QStringLiteral("1"));
    editor->txtOff->setText(QStringLiteral("20:00"));
    editor->txtOn->setText(QStringLiteral("07:00"));
    editor->cmdApplyAll_Click();

    int saves = 0;
    platform::setSaveInterruptionForTests([&saves](const QString &) { ++saves; });
    bool early = false;
    for (auto _ : state) {
        // Another programme every click, so that each one has something to save.
        early = !early;
        editor->txtOn->setText(early ? QStringLiteral("06:00") : QStringLiteral("08:00"));
        editor->cmdApplyAll_Click();
    }
    platform::setSaveInterruptionForTests(nullptr);
    state.counters["saves_per_click"] = static_cast<double>(saves) / static_cast<double>(state.iterations());
    if (ui.unanswered() > 0)
        state.SkipWithError("a message was shown");

    for (QWidget *w : platform::OpenWindows::list()) {
        if (w != main)
            w->close();
    }
    StartUp::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qputenv("CORVANTA_PROGRAM_DIR", oldFolder);
}

} // namespace

BENCHMARK(BM_SchedulerApplyAll)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
