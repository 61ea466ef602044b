/*
 * Checks a single filter entry and the lists that hold such entries, from the descriptors and
 * coefficient sections inside an entry up to the standard list built for an amplifier model. An
 * entry holds its sections and descriptors through shared pointers; assigning IsFilter replaces
 * the sections, and cloning makes new objects at each level. The last tests join the parts: the
 * standard list builder fills a list from an initialised model, and the frequency limits of an
 * entry follow from its kind, its side and the model family.
 */
#include "CommonError.h"
#include "DspSettings.h"
#include "ModelType.h"
#include "StandardFilterList.h"
#include "Tools.h"

#include <gtest/gtest.h>

namespace {

// What a new section holds: six coefficients, all 0 apart from a 1 at index 2.
const QList<float> kPassThrough{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};

QList<QList<float>> sectionsOf(const DspSetting &s)
{
    QList<QList<float>> out;
    for (const auto &section : *s.Filters())
        out.append(section->GetArray());
    return out;
}

std::shared_ptr<ModelType> modelOf(Device_Model family, qint16 channels, bool dsp)
{
    auto m = std::make_shared<ModelType>();
    m->Initialize(family, channels, dsp);
    return m;
}

} // namespace

TEST(DspSetting, NewObjectAndSectionsRebuiltOnEveryIsFilterAssignment)
{
    DspSetting s;
    EXPECT_EQ(s.Filters()->Count(), 0);
    EXPECT_DOUBLE_EQ(s.QBw(), 1.4);
    EXPECT_EQ(s.PresetTag(), -1330);
    EXPECT_EQ(s.PresetVersion(), 25);
    EXPECT_EQ(s.FilterType(), enFilterType::LOPASS);
    EXPECT_EQ(s.EType()->Code(), TypeCode::PEAKING);
    EXPECT_EQ(toInt(s.model()->ModelCode()), 0);

    // Assigning true makes four sections and false makes one, all at the pass-through values.
    // Because the setter discards what was there, coefficients have to be written after IsFilter,
    // not before.
    s.setIsFilter(true);
    EXPECT_EQ(sectionsOf(s), QList<QList<float>>(4, kPassThrough));

    s.Filters()->Item(1)->SetBiquadFilter(0.5f, 0);
    s.setIsFilter(true); // the same value still discards the coefficients
    EXPECT_EQ(sectionsOf(s), QList<QList<float>>(4, kPassThrough));

    s.setIsFilter(false);
    EXPECT_EQ(sectionsOf(s), QList<QList<float>>(1, kPassThrough));
}

TEST(DspSetting, DescriptorsAreNeverReadAsNull)
{
    DspSetting s;
    const auto type = s.EType();
    EXPECT_EQ(s.EType(), type); // created once, then kept
    // The setters accept null, and the next read then creates a new default descriptor, so a
    // caller need not test for null but loses what the old descriptor held.
    s.setEType(nullptr);
    s.setModel(nullptr);
    s.setShape(nullptr);
    ASSERT_NE(s.EType(), nullptr);
    EXPECT_NE(s.EType(), type);
    EXPECT_EQ(s.EType()->Description(), QStringLiteral("Peaking"));
    ASSERT_NE(s.model(), nullptr);
    ASSERT_NE(s.Shape(), nullptr);

    // Two entries given the same descriptor would both see an edit to it; cloning an entry is what
    // gives the copy a descriptor of its own.
    auto shared = std::make_shared<EqType>();
    s.setEType(shared);
    EXPECT_EQ(s.EType(), shared); // stored by reference, no copy
}

TEST(EqType, CodesDeriveTextsAndFlags)
{
    struct Row
    {
        TypeCode code;
        const char *description;
        const char *shortDescription;
        bool enableGain;
        bool typeSlope;
        bool enableQBw;
        bool enableFreq;
    };
    // The space at the end of the two shelving descriptions is part of the expected text. Those
    // two rows are also the only ones with a type slope, and the last row switches all four flags
    // off.
    const Row rows[] = {
        {TypeCode::PEAKING, "Peaking", "Pk", true, false, true, true},
        {TypeCode::LOW_SHV, "LO Shelving ", "LSH", true, true, true, true},
        {TypeCode::HIGH_SHV, "HI Shelving ", "HSH", true, true, true, true},
        {TypeCode::LPEQ, "LO Pass EQ", "LPEQ", false, false, true, true},
        {TypeCode::HPEQ, "HI Pass EQ", "HPEQ", false, false, true, true},
        {TypeCode::BAND_PASS, "Band pass", "BP", true, false, true, true},
        {TypeCode::BAND_STOP, "Band stop", "BS", false, false, true, true},
        {TypeCode::ALL_PASS, "All pass", "AP", false, false, true, true},
        {TypeCode::CUSTOM, "Coefficients", "Coeff", false, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toInt(row.code));
        EqType t;
        t.setCode(row.code);
        EXPECT_EQ(t.Code(), row.code);
        EXPECT_EQ(t.Description().toStdString(), row.description);
        EXPECT_EQ(t.ShortDescription().toStdString(), row.shortDescription);
        EXPECT_EQ(t.EnableGain(), row.enableGain);
        EXPECT_EQ(t.TypeSlope(), row.typeSlope);
        EXPECT_EQ(t.EnableQBw(), row.enableQBw);
        EXPECT_EQ(t.EnableFreq(), row.enableFreq);
    }

    // A new object is a peaking band.
    EqType fresh;
    EXPECT_EQ(fresh.Description(), QStringLiteral("Peaking"));
    EXPECT_EQ(fresh.ShortDescription(), QStringLiteral("Pk"));
    EXPECT_TRUE(fresh.EnableQBw());
    EXPECT_TRUE(fresh.EnableGain());
    EXPECT_TRUE(fresh.EnableFreq());
    EXPECT_FALSE(fresh.TypeSlope());

    // A code outside the table keeps the texts and resets the flags.
    EqType t;
    // The start from CUSTOM matters: all its flags are false, so the reset to the flags of a new
    // object, true for three and false for the slope, can be seen. The code 42 matches no row and
    // so leaves the CUSTOM texts standing.
    t.setCode(TypeCode::CUSTOM);
    t.setCode(static_cast<TypeCode>(42));
    EXPECT_EQ(t.Description(), QStringLiteral("Coefficients"));
    EXPECT_EQ(t.ShortDescription(), QStringLiteral("Coeff"));
    EXPECT_TRUE(t.EnableQBw());
    EXPECT_TRUE(t.EnableGain());
    EXPECT_TRUE(t.EnableFreq());
    EXPECT_FALSE(t.TypeSlope());
}

TEST(EqType, CloneRederivesOnlyEnableQBw)
{
    EqType t;
    t.setCode(TypeCode::CUSTOM);
    t.setDescription(QStringLiteral("mine"));
    // CUSTOM has just set these flags to false; turning them on by hand makes them disagree with
    // the code, so a clone that derived them again would show false.
    t.setEnableGain(true);
    t.setEnableFreq(true);
    t.setTypeSlope(true);
    const auto c = t.Clone();
    EXPECT_EQ(c->Description(), QStringLiteral("Coefficients")); // the code derives the texts again
    EXPECT_TRUE(c->EnableGain());
    EXPECT_TRUE(c->EnableFreq());
    EXPECT_TRUE(c->TypeSlope());
    EXPECT_FALSE(c->EnableQBw());

    // Code 50 is outside the table, so no text is derived and the source's own description
    // survives, while EnableQBw goes from false back to true. Such a clone does not match its
    // source in that flag.
    EqType odd;
    odd.setCode(static_cast<TypeCode>(50));
    odd.setDescription(QStringLiteral("kept"));
    odd.setEnableQBw(false);
    const auto oc = odd.Clone();
    EXPECT_EQ(oc->Description(), QStringLiteral("kept"));
    EXPECT_TRUE(oc->EnableQBw());
}

TEST(FilterShapeAndEqModel, NewObjectsCodesAndClones)
{
    FilterShape shape;
    EXPECT_EQ(shape.ShapeCode(), enShapeType::BUTTER);
    EXPECT_FALSE(shape.EnableSlope());
    // Assigning BUTTER to an object that already reports BUTTER still turns the flag on, because
    // the setter derives it and a new object starts with it off.
    shape.setShapeCode(enShapeType::BUTTER);
    EXPECT_TRUE(shape.EnableSlope());
    shape.setShapeCode(enShapeType::FIR);
    EXPECT_FALSE(shape.EnableSlope());
    shape.setShapeCode(enShapeType::FIR_PLUS);
    EXPECT_FALSE(shape.EnableSlope());
    shape.setShapeCode(enShapeType::LRILEY);
    // This comes after setShapeCode, which can write the same flag. The clone then has to keep the
    // false set by hand.
    shape.setEnableSlope(false);
    shape.setDescription(QStringLiteral("LR"));
    shape.setMaxSlope(48);
    shape.setMinSlope(12);
    shape.setSlopeStep(12);
    const auto sc = shape.Clone();
    EXPECT_EQ(sc->ShapeCode(), enShapeType::LRILEY);
    EXPECT_FALSE(sc->EnableSlope());
    EXPECT_EQ(sc->Description(), QStringLiteral("LR"));
    EXPECT_EQ(sc->MaxSlope(), 48);
    EXPECT_EQ(sc->MinSlope(), 12);
    EXPECT_EQ(sc->SlopeStep(), 12);

    EqModel model;
    EXPECT_EQ(toInt(model.ModelCode()), 0);
    EXPECT_FALSE(model.Q());
    model.setModelCode(enModelCode::LAKE);
    model.setQ(true);
    model.setQBwMax(10);
    model.setQBwMin(0.1);
    model.setDescription(QStringLiteral("m"));
    const auto mc = model.Clone();
    EXPECT_EQ(mc->ModelCode(), enModelCode::LAKE);
    EXPECT_TRUE(mc->Q());
    EXPECT_EQ(mc->QBwMax(), 10);
    EXPECT_EQ(mc->QBwMin(), 0.1);
    EXPECT_EQ(mc->Description(), QStringLiteral("m"));
}

TEST(BiquadFilter, CoefficientsArrayAndRangeErrors)
{
    BiquadFilter b;
    EXPECT_EQ(b.GetArray(), kPassThrough);

    QList<float> got = b.GetArray();
    got[2] = 7.0f;
    EXPECT_EQ(b.GetArray(), kPassThrough); // a copy

    // Six values are taken and the seventh is dropped without an error; a longer array is
    // accepted, a shorter one is not.
    b.SetArray({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(b.GetArray(), (QList<float>{1, 2, 3, 4, 5, 6}));

    // Indexes run from 0 to 5, so 6 and -1 are the nearest ones outside and both raise.
    EXPECT_THROW(b.SetBiquadFilter(9.0f, 6), CommonError);
    EXPECT_THROW(b.SetBiquadFilter(9.0f, -1), CommonError);
    b.SetBiquadFilter(9.0f, 5);
    EXPECT_EQ(b.GetArray().at(5), 9.0f);

    // A short array: the positions it has are taken, then the error.
    EXPECT_THROW(b.SetArray({-1, -2}), CommonError);
    // There is no rollback: -1 and -2 have replaced positions 0 and 1, while 3, 4 and 5 remain
    // from the earlier array and 9 from the single write to index 5.
    EXPECT_EQ(b.GetArray(), (QList<float>{-1, -2, 3, 4, 5, 9}));

    const auto c = b.Clone();
    b.SetBiquadFilter(0.0f, 0);
    EXPECT_EQ(c->GetArray(), (QList<float>{-1, -2, 3, 4, 5, 9}));
}

TEST(FilterLists, PositionsFromOneAndMissingEntries)
{
    DspSettings list;
    // Reading outside 1 to Count gives null rather than an error, while Remove raises for such
    // positions.
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(1), nullptr);
    auto a = std::make_shared<DspSetting>();
    auto b = std::make_shared<DspSetting>();
    auto c = std::make_shared<DspSetting>();
    list.Append(a);
    list.Append(nullptr); // ignored
    list.Append(b);
    list.Append(c);
    list.Append(a); // the same reference may stand twice
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(1), a);
    EXPECT_EQ(list.Item(4), a);
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(5), nullptr);
    EXPECT_EQ(list.Item(-3), nullptr);

    EXPECT_THROW(list.Remove(5), CommonError);
    EXPECT_THROW(list.Remove(0), CommonError);
    EXPECT_EQ(list.Count(), 4);
    // The null appended second took no place, so position 2 is b, and what stays is a, c, a.
    list.Remove(2);
    EXPECT_EQ(list.NewEnum(), (QList<std::shared_ptr<DspSetting>>{a, c, a}));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // The list held this entry twice, so Clear has to drop both references before the local one is
    // the only owner left.
    EXPECT_EQ(a.use_count(), 1);

    BiquadFilters sections;
    sections.Append(std::make_shared<BiquadFilter>());
    EXPECT_NE(sections.Item(1), nullptr);
    EXPECT_EQ(sections.Item(2), nullptr);
}

namespace {

// Expects two entries to be equal in value and to share no object.
void expectIndependentCopy(const DspSetting &a, const DspSetting &b)
{
    EXPECT_NE(a.EType(), b.EType());
    EXPECT_NE(a.model(), b.model());
    EXPECT_NE(a.Shape(), b.Shape());
    EXPECT_NE(a.Filters(), b.Filters());
    ASSERT_EQ(a.Filters()->Count(), b.Filters()->Count());
    for (qint32 i = 1; i <= a.Filters()->Count(); ++i) {
        EXPECT_NE(a.Filters()->Item(i), b.Filters()->Item(i));
        EXPECT_EQ(a.Filters()->Item(i)->GetArray(), b.Filters()->Item(i)->GetArray());
    }
    EXPECT_EQ(a.Description(), b.Description());
    EXPECT_EQ(a.PresetTag(), b.PresetTag());
    EXPECT_EQ(a.PresetVersion(), b.PresetVersion());
    EXPECT_EQ(a.Slope(), b.Slope());
    EXPECT_EQ(a.IsFilter(), b.IsFilter());
    EXPECT_EQ(a.Frequency(), b.Frequency());
    EXPECT_EQ(a.Gain(), b.Gain());
    EXPECT_EQ(a.QBw(), b.QBw());
    EXPECT_EQ(a.FilterType(), b.FilterType());
    EXPECT_EQ(a.Enabled(), b.Enabled());
    EXPECT_EQ(a.MaxFreqAdmitted(), b.MaxFreqAdmitted());
    EXPECT_EQ(a.MinFreqAdmitted(), b.MinFreqAdmitted());
    EXPECT_EQ(a.EType()->Code(), b.EType()->Code());
    EXPECT_EQ(a.Shape()->ShapeCode(), b.Shape()->ShapeCode());
    EXPECT_EQ(a.model()->ModelCode(), b.model()->ModelCode());
}

std::shared_ptr<DspSetting> tunedEntry()
{
    auto s = std::make_shared<DspSetting>();
    s->setPresetTag(-13570);
    s->setPresetVersion(1);
    s->setDescription(QStringLiteral("Eq7"));
    s->EType()->setCode(TypeCode::HIGH_SHV);
    s->model()->setModelCode(enModelCode::BSSA);
    s->Shape()->setShapeCode(enShapeType::BESSEL);
    s->setSlope(6);
    // This must come before the sections are filled, since it replaces them with four new ones.
    s->setIsFilter(true);
    s->setFrequency(123.5);
    s->setGain(-3.5);
    s->setQBw(2.2);
    s->setFilterType(enFilterType::HIPASS);
    s->setEnabled(true);
    s->setMaxFreqAdmitted(16000);
    s->setMinFreqAdmitted(10);
    // Two sections with their own coefficients, not the four IsFilter made.
    s->Filters()->Clear();
    for (int k = 0; k < 2; ++k) {
        auto section = std::make_shared<BiquadFilter>();
        // The first value depends on k, giving 0 for the first section and 0.1 for the second, so
        // a clone that swapped them would fail.
        section->SetArray({0.1f * k, 0.2f, 0.3f, 0.4f, 0.5f, 0.0f});
        s->Filters()->Append(section);
    }
    return s;
}

} // namespace

TEST(FilterLists, ClonesShareNothingWithTheirSource)
{
    const auto source = tunedEntry();
    const auto clone = source->Clone();
    expectIndependentCopy(*source, *clone);
    // Two, and not four: a clone that assigned IsFilter after copying the sections would have lost
    // them.
    EXPECT_EQ(clone->Filters()->Count(), 2);

    clone->Filters()->Item(1)->SetBiquadFilter(99.0f, 0);
    clone->EType()->setCode(TypeCode::PEAKING);
    EXPECT_EQ(source->Filters()->Item(1)->GetArray().at(0), 0.0f);
    EXPECT_EQ(source->EType()->Code(), TypeCode::HIGH_SHV);

    DspSettings list;
    list.Append(source);
    list.Append(std::make_shared<DspSetting>());
    list.setSettingsCRC(4711);
    list.setChangedFromLocale(true);
    list.setInitialized(true);

    const auto listClone = list.Clone();
    ASSERT_EQ(listClone->Count(), 2);
    for (qint32 i = 1; i <= 2; ++i) {
        EXPECT_NE(listClone->Item(i), list.Item(i));
        expectIndependentCopy(*list.Item(i), *listClone->Item(i));
    }
    EXPECT_EQ(listClone->SettingsCRC(), 4711);
    EXPECT_TRUE(listClone->ChangedFromLocale());
    EXPECT_TRUE(listClone->Initialized());

    DspSettings target;
    // The target begins with three entries, so a Copy that appended would end with five instead of
    // two.
    target.Append(std::make_shared<DspSetting>());
    target.Append(std::make_shared<DspSetting>());
    target.Append(std::make_shared<DspSetting>());
    target.Copy(list);
    ASSERT_EQ(target.Count(), 2);
    expectIndependentCopy(*list.Item(1), *target.Item(1));
    EXPECT_NE(target.Item(1), list.Item(1));
    EXPECT_EQ(target.SettingsCRC(), 4711);
    EXPECT_TRUE(target.ChangedFromLocale());
    EXPECT_TRUE(target.Initialized());

    // Copying a list onto itself keeps its entries.
    target.Copy(target);
    // With the same object on both sides, clearing the target before reading the source would
    // empty both; two entries and the frequency 123.5 show that this does not happen.
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.Item(1)->Frequency(), 123.5);
}

TEST(StandardFilterList, EntriesForEachKindOfModel)
{
    DspSettings list;
    // The entry placed here must be gone after the build: the count is 18, not 19.
    list.Append(std::make_shared<DspSetting>());
    StandardFilterList::build(list, *modelOf(Device_Model::MODEL_R5_Amplifier, 2, true));
    ASSERT_EQ(list.Count(), 18);

    const auto lp = list.Item(1);
    EXPECT_EQ(lp->Description(), QStringLiteral("LP"));
    EXPECT_EQ(lp->FilterType(), enFilterType::LOPASS);
    EXPECT_TRUE(lp->IsFilter());
    EXPECT_EQ(lp->Filters()->Count(), 4);
    EXPECT_EQ(lp->Slope(), 24);
    EXPECT_EQ(lp->Frequency(), 1000);
    EXPECT_EQ(lp->MinFreqAdmitted(), 10);
    EXPECT_EQ(lp->MaxFreqAdmitted(), 30000);
    EXPECT_EQ(lp->QBw(), 1.4);
    EXPECT_EQ(lp->model()->ModelCode(), enModelCode::Quorvel);

    const auto hp = list.Item(2);
    EXPECT_EQ(hp->Description(), QStringLiteral("HP"));
    EXPECT_EQ(hp->FilterType(), enFilterType::HIPASS);
    EXPECT_EQ(hp->MaxFreqAdmitted(), 16000);
    EXPECT_EQ(hp->MinFreqAdmitted(), 10);

    // Bands follow the two filters, so band n is at position n + 2: Eq1 at 3 and Eq16 at 18.
    for (qint32 n = 1; n <= 16; ++n) {
        const auto band = list.Item(n + 2);
        SCOPED_TRACE(n);
        EXPECT_EQ(band->Description(), QStringLiteral("Eq%1").arg(n));
        EXPECT_FALSE(band->IsFilter());
        EXPECT_EQ(band->Filters()->Count(), 1);
        EXPECT_EQ(band->EType()->Code(), TypeCode::PEAKING);
        EXPECT_EQ(band->QBw(), 1.4);
        EXPECT_EQ(band->Slope(), 0.5);
        EXPECT_EQ(band->Gain(), 0);
        EXPECT_EQ(band->Frequency(), 1000);
        EXPECT_EQ(band->MinFreqAdmitted(), 20);
        EXPECT_EQ(band->MaxFreqAdmitted(), 20000);
        EXPECT_EQ(band->model()->ModelCode(), enModelCode::Quorvel);
    }
    for (const auto &entry : list)
        EXPECT_FALSE(entry->Enabled());

    // The same list is built again, and its old entries are replaced. For this family the entries
    // start at 300 instead of 1000, which keeps them below the upper limit of 500.
    StandardFilterList::build(list, *modelOf(Device_Model::MODEL_TAVO, 1, true));
    ASSERT_EQ(list.Count(), 18);
    for (const auto &entry : list) {
        EXPECT_EQ(entry->Frequency(), 300);
        EXPECT_EQ(entry->MaxFreqAdmitted(), 500);
    }

    // A model never initialised has no filters and no bands.
    StandardFilterList::build(list, ModelType());
    // The 18 entries of the build before are removed even though there is nothing to put in their
    // place.
    EXPECT_EQ(list.Count(), 0);
}

TEST(FilterFreqLimits, LimitsByKindAndModel)
{
    struct Row
    {
        bool isFilter;
        enFilterType side;
        Device_Model family;
        qint32 min;
        qint32 max;
    };
    // For bands the side makes no difference, as the two R5 band rows show; for filters it decides
    // the upper limit, except with MODEL_TAVO, where 500 applies to both sides.
    const Row rows[] = {
        {true, enFilterType::LOPASS, Device_Model::MODEL_R5_Amplifier, 10, 30000},
        {true, enFilterType::HIPASS, Device_Model::MODEL_R5_Amplifier, 10, 16000},
        {false, enFilterType::LOPASS, Device_Model::MODEL_R5_Amplifier, 20, 20000},
        {false, enFilterType::HIPASS, Device_Model::MODEL_R5_Amplifier, 20, 20000},
        {true, enFilterType::LOPASS, Device_Model::MODEL_TAVO, 10, 500},
        {true, enFilterType::HIPASS, Device_Model::MODEL_TAVO, 10, 500},
        {false, enFilterType::LOPASS, Device_Model::MODEL_TAVO, 20, 500},
        {true, enFilterType::HIPASS, Device_Model::MODEL_VW_Amplifier, 10, 16000},
        {false, enFilterType::HIPASS, Device_Model::MODEL_UNKNOWN, 20, 20000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(toInt(row.family)) + (row.isFilter ? " filter " : " band ")
                     + std::to_string(toInt(row.side)));
        auto entry = std::make_shared<DspSetting>();
        entry->setIsFilter(row.isFilter);
        entry->setFilterType(row.side);
        entry->setFrequency(45000); // outside every range: kept
        DspSettings list;
        list.Append(entry);
        auto model = std::make_shared<ModelType>();
        model->Initialize(row.family, row.family == Device_Model::MODEL_TAVO ? 1 : 2, false);
        Tools().setFilterFreqLimit(list, *model);
        EXPECT_EQ(entry->MinFreqAdmitted(), row.min);
        EXPECT_EQ(entry->MaxFreqAdmitted(), row.max);
        // 45000 lies above every upper limit in the table, and it stays: the call stores the
        // limits but does not clamp the frequency to them.
        EXPECT_EQ(entry->Frequency(), 45000);
        // Setting the limits leaves the sections as IsFilter made them, four for a filter and one
        // for a band.
        EXPECT_EQ(entry->Filters()->Count(), row.isFilter ? 4 : 1);
    }

    DspSettings empty;
    Tools().setFilterFreqLimit(empty, *modelOf(Device_Model::MODEL_R4_Amplifier, 2, true));
    EXPECT_EQ(empty.Count(), 0);
}
