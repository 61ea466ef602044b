// What an event costs the network control: the copy of a device record that
// every event carries (a DSP amplifier's, with its configuration), against
// the deep clone of that configuration alone, which a copy that shared
// nothing by cloning would pay every time.
#include "Amplifiers.h"
#include "ModelType.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

Amplifiers dspRecord()
{
    auto model = std::make_shared<ModelType>();
    model->InitializeByRealModel(Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    Amplifiers rec;
    rec.intIdDevice = 12;
    rec.deviceModel.reset(model);
    rec.uiDeviceModel.reset(model->Clone());
    auto config = std::make_shared<DSPConfig>();
    config->InitializeDspSettings(*model);
    rec.objDspConfig.reset(config);
    rec.arrEvents = QList<typeEvent>(31);
    rec.strAmpNick = QStringLiteral("STAGE LEFT");
    return rec;
}

} // namespace

static void BM_RecordCopyForAnEvent(benchmark::State &state)
{
    const Amplifiers table = dspRecord();
    for (auto _ : state) {
        Amplifiers copy = table;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["copies/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordCopyForAnEvent);

static void BM_DspConfigurationDeepClone(benchmark::State &state)
{
    const Amplifiers table = dspRecord();
    for (auto _ : state) {
        auto clone = table.objDspConfig.clone();
        benchmark::DoNotOptimize(clone);
    }
    state.counters["clones/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DspConfigurationDeepClone);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
