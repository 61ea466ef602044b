// The group file of a large plant: 99 amplifiers in 30 groups (ten of them
// nested), with a preset block per amplifier after the sections, as the host
// appends them. Measures the control's LoadGroup (read, check, rebuild the
// tree and the list) and SaveGroup (write a new file and rename it over the
// old one), and the parse and compose steps alone.
//
// The status list with 99 amplifier rows on line: the refresh pass that
// follows a status update (goal: well under 2 ms), when nothing changed, when
// one amplifier changed and when every one did, and with the repaint that the
// changed cells cause.
#include "GroupAdministrator.h"
#include "GroupFile.h"
#include "GuiBenchMain.h"

#include <SafeFile.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *folder = nullptr;

// A preset block like the host's: text elements and raw parameter blocks.
QByteArray presetBlock(int id)
{
    QByteArray raw(1200, '\0');
    for (int i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>((i * 131 + id * 7) & 0xFF);
    const QByteArray n = QByteArray::number(id);
    return "<Preset" + n + "><Model>\r\n2\r\n</Model>\r\n<Channels>\r\n4\r\n</Channels>\r\n<Volumes>\r\n"
           "0;0;-4;0;0;0;\r\n</Volumes>\r\n<DspCommon>" + raw + "</DspCommon>\r\n<DspCh1>" + raw +
           "</DspCh1></Preset" + n + ">";
}

// Builds the plant in a control and writes its file with the preset blocks.
QString writePlant()
{
    GroupAdministrator g;
    for (int n = 0; n < 20; ++n)
        g.NewFolder(QStringLiteral("Group %1").arg(n + 1));
    QVector<Albero> items = g.SystemStructure();
    // Ten more groups, one inside each of the first ten.
    groupfile::Plant plant;
    plant.info.strPlantName = QStringLiteral("Stadium");
    plant.items = items;
    for (int n = 0; n < 10; ++n) {
        Albero sub;
        sub.strReference = QStringLiteral("G%1").arg(22 + n);
        sub.strParent = items.at(2 + n).strReference;
        sub.strName = QStringLiteral("Sub %1").arg(n + 1);
        sub.blnIsGroup = true;
        plant.items.insert(plant.items.indexOf(items.at(2 + n)) + 1, sub);
    }
    // 99 amplifiers spread over the 30 groups.
    QStringList groupKeys;
    for (const Albero &a : std::as_const(plant.items))
        if (a.strReference.startsWith(QLatin1Char('G')))
            groupKeys << a.strReference;
    for (int id = 1; id <= 99; ++id) {
        const QString parent = groupKeys.at((id - 1) % groupKeys.size());
        int g = 0;
        while (plant.items.at(g).strReference != parent)
            ++g;
        Albero amp;
        amp.strReference = QStringLiteral("A%1").arg(id);
        amp.strParent = parent;
        amp.strName = QStringLiteral("Amplifier %1").arg(id);
        amp.blnBridged12 = id % 3 == 0;
        plant.items.insert(g + 1, amp);
    }
    QByteArray text = groupfile::compose(plant.info, plant.items);
    for (int id = 1; id <= 99; ++id)
        text += presetBlock(id);
    const QString path = folder->filePath(QStringLiteral("stadium.grp"));
    platform::saveFileAtomically(path, text + "\r\n");
    return path;
}

void BM_LoadGroup(benchmark::State &state)
{
    const QString path = writePlant();
    GroupAdministrator g;
    for (auto _ : state) {
        const bool ok = g.LoadGroup(path);
        if (!ok)
            state.SkipWithError(g.LastFileError().toUtf8().constData());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["items"] = static_cast<double>(g.SystemStructure().size() - 1);
}
BENCHMARK(BM_LoadGroup)->Unit(benchmark::kMillisecond);

void BM_SaveGroup(benchmark::State &state)
{
    GroupAdministrator g;
    g.LoadGroup(writePlant());
    const QString path = folder->filePath(QStringLiteral("saved.grp"));
    for (auto _ : state) {
        const bool ok = g.SaveGroup(path);
        if (!ok)
            state.SkipWithError(g.LastFileError().toUtf8().constData());
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SaveGroup)->Unit(benchmark::kMillisecond);

void BM_ParseGroupFile(benchmark::State &state)
{
    QByteArray text;
    platform::readWholeFile(writePlant(), text);
    for (auto _ : state) {
        groupfile::Plant plant;
        const bool ok = groupfile::parse(text, plant, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseGroupFile)->Unit(benchmark::kMicrosecond);

void BM_ComposeGroupFile(benchmark::State &state)
{
    GroupAdministrator g;
    g.LoadGroup(writePlant());
    const QVector<Albero> items = g.SystemStructure();
    const PlantInfo info = g.GetPlantInformations();
    for (auto _ : state) {
        const QByteArray text = groupfile::compose(info, items);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ComposeGroupFile)->Unit(benchmark::kMicrosecond);

// A plant of 99 amplifiers directly under the root, on line, each with a
// status stored, so that the list shows 99 drawn rows.
struct StatusPlant
{
    GroupAdministrator g;

    StatusPlant()
    {
        for (qint16 id = 1; id <= 99; ++id)
            g.NewAmp(id, QStringLiteral("Amplifier %1").arg(id), false, false, true, true, id % 3 ? 2 : 4,
                     QStringLiteral("R2"));
        g.setOnLine(true);
        reportAll(0);
        pass();
    }

    // A status that differs from the one of the step before in a few cells
    // (temperature, a signal lamp, the load), as live replies do.
    static ItemStatus status(qint16 id, int step)
    {
        ItemStatus st;
        st.blnOnOff = st.blnReady = st.blnConnection = st.blnMains = true;
        st.intNumCanali = id % 3 ? 2 : 4;
        st.intTemperature = static_cast<qint16>(40 + (id + step) % 30);
        st.blnChPres[0] = step % 2;
        st.blnChPres[1] = (step + id) % 2;
        st.sngLoadCh1 = 8.0f + static_cast<float>(step % 10) / 10.0f;
        st.sngLoadCh2 = 7.5f;
        st.sngAverageLoadCh1 = st.sngAverageLoadCh2 = 8;
        st.sngPercentageLoad = 20;
        st.strModelDesc = QStringLiteral("R2 DSP");
        st.blnCanZ = st.blnIdle = st.blnShowMains = st.blnShowSolo = true;
        return st;
    }

    // Every amplifier reports.
    void reportAll(int step)
    {
        for (qint16 id = 1; id <= 99; ++id)
            g.SetItemStatus(id, status(id, step));
    }

    // The tick of the refresh timer.
    void pass() { emit g.tmrRefresh->timeout(); }
};

void BM_StatusRefreshUnchanged(benchmark::State &state)
{
    StatusPlant plant;
    for (auto _ : state)
        plant.pass();
    state.counters["rows"] = plant.g.ListView1->itemCount();
}
BENCHMARK(BM_StatusRefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_StatusUpdateOneAmplifier(benchmark::State &state)
{
    StatusPlant plant;
    int step = 0;
    for (auto _ : state) {
        const qint16 id = static_cast<qint16>(step % 99 + 1);
        plant.g.SetItemStatus(id, StatusPlant::status(id, ++step));
        plant.g.RefreshList();
        plant.pass();
    }
}
BENCHMARK(BM_StatusUpdateOneAmplifier)->Unit(benchmark::kMicrosecond);

void BM_StatusUpdateEveryAmplifier(benchmark::State &state)
{
    StatusPlant plant;
    int step = 0;
    for (auto _ : state) {
        plant.reportAll(++step);
        plant.pass();
    }
}
BENCHMARK(BM_StatusUpdateEveryAmplifier)->Unit(benchmark::kMicrosecond);

void BM_StatusUpdateEveryAmplifierAndRepaint(benchmark::State &state)
{
    StatusPlant plant;
    plant.g.resize(1280, 700);
    plant.g.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        plant.reportAll(++step);
        plant.pass();
        // The changed cells repaint as the event loop gets to them.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StatusUpdateEveryAmplifierAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    folder = &dir;
    return bench::runGuiBenchmarks(argc, argv);
}
