/*
 * Lays out a model's standard filters and sets the frequency range each may take. build creates
 * the entries and applyLimits revisits existing ones; both take their limits from minFreqAdmitted
 * and maxFreqAdmitted, so the two agree. build knows the kind of each entry it creates, while
 * applyLimits has to recover it through kindOf.
 */
#include "StandardFilterList.h"

#include "DspSettings.h"
#include "ModelType.h"

namespace StandardFilterList {

Kind kindOf(const DspSetting &entry)
{
    // IsFilter decides first, because build gives a band no FilterType. Among filters, whatever is
    // not HIPASS counts as low-pass.
    if (!entry.IsFilter())
        return Kind::Band;
    return entry.FilterType() == enFilterType::HIPASS ? Kind::HighPass : Kind::LowPass;
}

qint32 minFreqAdmitted(Kind kind)
{
    return kind == Kind::Band ? 20 : 10;
}

qint32 maxFreqAdmitted(Kind kind, Device_Model innerModel)
{
    // Tested before the kind, so on this model a high-pass also ends at 500 instead of 16000.
    if (innerModel == Device_Model::MODEL_TAVO)
        return 500;
    switch (kind) {
    case Kind::LowPass:
        return 30000;
    case Kind::HighPass:
        return 16000;
    case Kind::Band:
        break;
    }
    return 20000;
}

double startFrequency(Device_Model innerModel)
{
    return innerModel == Device_Model::MODEL_TAVO ? 300.0 : 1000.0;
}

namespace {

std::shared_ptr<DspSetting> crossover(const char *description, enFilterType side, Kind kind,
                                      Device_Model innerModel)
{
    auto f = std::make_shared<DspSetting>();
    f->setDescription(QString::fromLatin1(description));
    f->setSlope(24);
    f->setFilterType(side);
    f->model()->setModelCode(enModelCode::Quorvel);
    f->setIsFilter(true);
    f->setMinFreqAdmitted(minFreqAdmitted(kind));
    f->setMaxFreqAdmitted(maxFreqAdmitted(kind, innerModel));
    f->setFrequency(startFrequency(innerModel));
    return f;
}

} // namespace

void build(DspSettings &list, const ModelType &model)
{
    const Device_Model inner = model.InnerModel();
    // Emptying first keeps a second build from appending to the earlier list.
    list.Clear();
    if (model.HasLowPass())
        list.Append(crossover("LP", enFilterType::LOPASS, Kind::LowPass, inner));
    if (model.HasHiPass())
        list.Append(crossover("HP", enFilterType::HIPASS, Kind::HighPass, inner));

    const qint16 bands = model.NEqFilter();
    // Counting from 1 gives the names their numbers: three bands become Eq1, Eq2 and Eq3, and a
    // count of zero or less adds none.
    for (qint32 i = 1; i <= bands; ++i) {
        auto band = std::make_shared<DspSetting>();
        band->EType()->setCode(TypeCode::PEAKING);
        band->setQBw(1.4);
        band->setSlope(0.5);
        band->setGain(0);
        band->setIsFilter(false);
        band->setDescription(QStringLiteral("Eq") + QString::number(i));
        band->model()->setModelCode(enModelCode::Quorvel);
        band->setMinFreqAdmitted(minFreqAdmitted(Kind::Band));
        band->setMaxFreqAdmitted(maxFreqAdmitted(Kind::Band, inner));
        band->setFrequency(startFrequency(inner));
        list.Append(band);
    }
}

void applyLimits(DspSettings &list, const ModelType &model)
{
    const Device_Model inner = model.InnerModel();
    for (const auto &entry : list) {
        const Kind kind = kindOf(*entry);
        entry->setMinFreqAdmitted(minFreqAdmitted(kind));
        entry->setMaxFreqAdmitted(maxFreqAdmitted(kind, inner));
    }
}

} // namespace StandardFilterList
