/*
 * Checks how the edition named by a marker file called oem in the program folder decides which
 * amplifier models ModelType offers, what they are called and which abilities they report. The
 * fixture puts the marker in place, makes ModelType forget the edition it remembered, and the
 * tests then compare freshly set up objects with tables of expected answers. The marker on disk
 * and the remembered edition are state shared by the whole process, so a changed marker takes
 * effect only after ResetRunningEdition. Tests that choose no edition rely on the marker being
 * absent, which means Quorvel. The later tests build on the same objects to check mismatch
 * warnings and cloning.
 */
#include "EditionMarker.h"
#include "ModelType.h"
#include "ProgramFolder.h"
#include "Tools.h"

#include <QFile>
#include <gtest/gtest.h>

using R = Real_Device_Model;
using D = Device_Model;
using E = CustomerVersion;

namespace {

// A failed ASSERT in this void helper leaves just the helper: the failure is recorded, but the
// calling test carries on with whatever marker is on disk.
void writeMarker(const QByteArray &content)
{
    // The file is closed and flushed when f goes out of scope, so the whole content is on disk
    // before the caller asks for the edition again.
    QFile f(platform::programFolder() + QStringLiteral("/oem"));
    // Truncate matters when a shorter content follows a longer one; a leftover tail would make an
    // exact match fail.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
}

// QFile::remove just returns false when there is no file, and the result is ignored, so this can
// be called whether or not a marker exists.
void removeMarker()
{
    QFile::remove(platform::programFolder() + QStringLiteral("/oem"));
}

// Runs the test in one edition; the marker is removed again afterwards.
class ModelTypeEdition : public ::testing::Test
{
protected:
    // Both halves are needed: without the removal the next test would find this marker, and
    // without the reset it would still be given the edition remembered from it.
    void TearDown() override
    {
        removeMarker();
        ModelType::ResetRunningEdition();
    }

    // Quorvel has no marker of its own, so removing the file is all it takes. The Brevio code is
    // written bare and the Castrane code with a line end, so tests that use both editions cover
    // both accepted forms of the file.
    static void useEdition(E edition)
    {
        removeMarker();
        if (edition == E::Brevio)
            writeMarker(EditionMarker::kBrevioCode);
        else if (edition == E::Castrane)
            writeMarker(QByteArray(EditionMarker::kCastraneCode) + "\r\n");
        // This has to follow the writing. ModelType keeps the first edition it reads, so an answer
        // fetched earlier would outlive the new marker.
        ModelType::ResetRunningEdition();
        ASSERT_EQ(ModelType::RunningEdition(), edition);
    }
};

// TavoNotOffered is the mixed case: a TAVO was asked for in an edition that lacks it. The object
// then has an amplifier's frequency limits, but the DSP, FIR and protection flags of the TAVO
// family.
enum class Caps { Amplifier, Tavo, TavoNotOffered };

// Edition, family, channels and dsp go in; the remaining fields are what the object and the
// caller's flag must show afterwards. A refused combination is also a full row: 3 channels of the
// V/W family must give the unknown model with 2 channels.
struct InitRow
{
    E edition;
    D family;
    qint16 channels;
    bool dsp;
    R id;
    const char *description;
    bool hasDsp;
    // Can differ from the family passed in: an unknown family with 2 channels and dsp on ends up
    // as MODEL_VW_Amplifier.
    D innerModel;
    // Can differ from the number asked for. A TAVO requested with 2 channels reports 1, and a
    // refused model reports 2 whether 1, 2, 3 or 4 were requested.
    qint16 channelsAfter;
    bool dspFlagAfter; // the caller's variable after the call
    Caps caps;
};

// Compares in two groups because the values have two sources. Those that depend on the model
// finally chosen use tavo, and those that depend on the family requested use tavoFamily.
void expectCaps(const ModelType &m, Caps caps, const char *where)
{
    SCOPED_TRACE(where);
    // False for TavoNotOffered, so a refused TAVO is expected to show 96000 and 40000 here rather
    // than 6000 and 500.
    const bool tavo = caps == Caps::Tavo;
    EXPECT_EQ(m.SamplingFreq(), tavo ? 6000.0f : 96000.0f);
    EXPECT_EQ(m.NEqFilter(), 16);
    EXPECT_EQ(m.MinEqFreqDisplayed(), 10);
    EXPECT_EQ(m.MaxEqFreqDisplayed(), tavo ? 500 : 40000);
    EXPECT_TRUE(m.HasLowPass());
    EXPECT_TRUE(m.HasHiPass());
    EXPECT_EQ(m.HasShelving(), !tavo);
    EXPECT_FALSE(m.HasCustomBiquad());
    EXPECT_EQ(m.CanBeSolo(), !tavo);
    EXPECT_EQ(m.CanHaveMains(), !tavo);
    // Set by Initialize from the family, whatever the edition made of it.
    const bool tavoFamily = caps != Caps::Amplifier;
    EXPECT_EQ(m.HasDspModelType(), !tavoFamily);
    EXPECT_EQ(m.HasFirFilter(), !tavoFamily);
    EXPECT_EQ(m.FiltersProtected(), tavoFamily);
}

} // namespace

// Runs each row on a new object, so no value can be carried over from the row before it.
TEST_F(ModelTypeEdition, InitializeByEditionFamilyChannelsAndDsp)
{
    // The flag deserves attention. With 2 channels and dsp on, the V/W family switches the
    // caller's flag off and finds the W model; with 4 channels the flag stays on and no model
    // matches. Brevio refuses the V/W family, yet its 2-channel row with dsp on also ends with the
    // flag off, so that change does not depend on the model being offered. A TAVO reports a DSP
    // even when the flag passed in, and left, is false.
    const InitRow rows[] = {
        // The maker's edition.
        {E::Quorvel, D::MODEL_VW_Amplifier, 4, false, R::REAL_MODEL_V_Amplifier, "V/SX Amplifier", false, D::MODEL_VW_Amplifier, 4, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_VW_Amplifier, 2, false, R::REAL_MODEL_W_Amplifier, "W Amplifier", false, D::MODEL_VW_Amplifier, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_VW_Amplifier, 3, false, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_VW_Amplifier, 4, true, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, true, Caps::Amplifier},
        {E::Quorvel, D::MODEL_VW_Amplifier, 2, true, R::REAL_MODEL_W_Amplifier, "W Amplifier", false, D::MODEL_VW_Amplifier, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_UNKNOWN, 2, true, R::REAL_MODEL_W_Amplifier, "W Amplifier", false, D::MODEL_VW_Amplifier, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_UNKNOWN, 2, false, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R5_Amplifier, 2, true, R::REAL_MODEL_R5_DSP_Amplifier, "R5 DSP Amplifier", true, D::MODEL_R5_Amplifier, 2, true, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R5_Amplifier, 2, false, R::REAL_MODEL_R5_Amplifier, "R5 Amplifier", false, D::MODEL_R5_Amplifier, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R4_Amplifier, 2, true, R::REAL_MODEL_R4_DSP_Amplifier, "R4 DSP Amplifier", true, D::MODEL_R4_Amplifier, 2, true, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R3_Amplifier, 2, false, R::REAL_MODEL_R3_Amplifier, "R3 Amplifier", false, D::MODEL_R3_Amplifier, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R2_Amplifier, 2, true, R::REAL_MODEL_R2_DSP_Amplifier, "R2 DSP Amplifier", true, D::MODEL_R2_Amplifier, 2, true, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R6_Amplifier, 2, false, R::REAL_MODEL_R6_Amplifier, "R6 Amplifier", false, D::MODEL_R6_Amplifier, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R6_Amplifier, 2, true, R::REAL_MODEL_R6_DSP_Amplifier, "R6 DSP Amplifier", true, D::MODEL_R6_Amplifier, 2, true, Caps::Amplifier},
        {E::Quorvel, D::Model_R1_Amplifier, 2, true, R::REAL_MODEL_R1_DSP_Amplifier, "R1 DSP Amplifier", true, D::Model_R1_Amplifier, 2, true, Caps::Amplifier},
        {E::Quorvel, D::Model_R1_Amplifier, 2, false, R::REAL_MODEL_R1_Amplifier, "R1 Amplifier", false, D::Model_R1_Amplifier, 2, false, Caps::Amplifier},
        {E::Quorvel, D::MODEL_R3_Amplifier, 1, true, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, true, Caps::Amplifier},
        {E::Quorvel, D::MODEL_TAVO, 1, true, R::REAL_MODEL_TAVO, "TAVO", true, D::MODEL_TAVO, 1, true, Caps::Tavo},
        {E::Quorvel, D::MODEL_TAVO, 2, false, R::REAL_MODEL_TAVO, "TAVO", true, D::MODEL_TAVO, 1, false, Caps::Tavo},
        // Customer edition 1: no R2, no R6, no V/W, no TAVO.
        {E::Brevio, D::MODEL_R2_Amplifier, 2, true, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, true, Caps::Amplifier},
        {E::Brevio, D::MODEL_R6_Amplifier, 2, false, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Brevio, D::MODEL_R5_Amplifier, 2, true, R::REAL_MODEL_R5_DSP_Amplifier, "Brevio 5000 DSP", true, D::MODEL_R5_Amplifier, 2, true, Caps::Amplifier},
        {E::Brevio, D::MODEL_R3_Amplifier, 2, false, R::REAL_MODEL_R3_Amplifier, "Brevio 3000", false, D::MODEL_R3_Amplifier, 2, false, Caps::Amplifier},
        {E::Brevio, D::Model_R1_Amplifier, 2, true, R::REAL_MODEL_R1_DSP_Amplifier, "Brevio 1000 DSP", true, D::Model_R1_Amplifier, 2, true, Caps::Amplifier},
        {E::Brevio, D::MODEL_VW_Amplifier, 2, false, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Brevio, D::MODEL_VW_Amplifier, 2, true, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Brevio, D::MODEL_VW_Amplifier, 4, false, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Brevio, D::MODEL_TAVO, 1, true, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, true, Caps::TavoNotOffered},
        // Customer edition 2: no R2, no R3.
        {E::Castrane, D::MODEL_R2_Amplifier, 2, true, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, true, Caps::Amplifier},
        {E::Castrane, D::MODEL_R3_Amplifier, 2, false, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Castrane, D::MODEL_R6_Amplifier, 2, true, R::REAL_MODEL_R6_DSP_Amplifier, "Castrane C6 DSP", true, D::MODEL_R6_Amplifier, 2, true, Caps::Amplifier},
        {E::Castrane, D::MODEL_R4_Amplifier, 2, false, R::REAL_MODEL_R4_Amplifier, "Castrane C4", false, D::MODEL_R4_Amplifier, 2, false, Caps::Amplifier},
        {E::Castrane, D::Model_R1_Amplifier, 2, false, R::REAL_MODEL_R1_Amplifier, "Castrane C1", false, D::Model_R1_Amplifier, 2, false, Caps::Amplifier},
        {E::Castrane, D::MODEL_VW_Amplifier, 4, false, R::REAL_MODEL_UNKNOWN, "Unknown", false, D::MODEL_UNKNOWN, 2, false, Caps::Amplifier},
        {E::Castrane, D::MODEL_TAVO, 1, true, R::REAL_MODEL_TAVO, "Castrane TAVO", true, D::MODEL_TAVO, 1, true, Caps::Tavo},
    };

    for (const InitRow &row : rows) {
        // The edition must be in force before Initialize runs, because it decides there whether
        // the model exists and how it is named.
        useEdition(row.edition);
        const std::string where = "edition " + std::to_string(toInt(row.edition)) + ", family "
            + std::to_string(toInt(row.family)) + ", " + std::to_string(row.channels) + " channels, dsp "
            + (row.dsp ? "on" : "off");
        SCOPED_TRACE(where);

        ModelType m;
        // Initialize may change this argument and the row is const, so a local variable takes the
        // value in and shows afterwards what became of it.
        bool dsp = row.dsp;
        m.Initialize(row.family, row.channels, dsp);
        EXPECT_EQ(m.ID(), row.id);
        EXPECT_EQ(m.Description().toStdString(), row.description);
        EXPECT_EQ(m.HasDSP(), row.hasDsp);
        EXPECT_EQ(m.InnerModel(), row.innerModel);
        EXPECT_EQ(m.Channels(), row.channelsAfter);
        EXPECT_EQ(dsp, row.dspFlagAfter);
        expectCaps(m, row.caps, where.c_str());
    }
}

// InitializeByRealModel replaces what belongs to the model but leaves HasDspModelType,
// HasFirFilter and FiltersProtected alone. The test shows this from both sides, with an object
// where all three are false and one where all three are true.
TEST_F(ModelTypeEdition, InitializeByRealModelKeepsTheEditorFlagsOfTheObject)
{
    useEdition(E::Quorvel);
    ModelType fresh;
    fresh.InitializeByRealModel(R::REAL_MODEL_TAVO);
    EXPECT_EQ(fresh.Channels(), 1);
    EXPECT_EQ(fresh.SamplingFreq(), 6000.0f);
    EXPECT_EQ(fresh.MaxEqFreqDisplayed(), 500);
    EXPECT_FALSE(fresh.CanBeSolo());
    // Initialize would have set FiltersProtected for a TAVO; here the three flags keep the false
    // of a new object.
    EXPECT_FALSE(fresh.HasDspModelType());
    EXPECT_FALSE(fresh.HasFirFilter());
    EXPECT_FALSE(fresh.FiltersProtected());

    // Initialize turns two of the flags on for the R5 and the setter turns on the third, so a call
    // that cleared any of them would be noticed.
    ModelType m;
    m.Initialize(D::MODEL_R5_Amplifier, 2, true);
    m.setFiltersProtected(true);
    m.InitializeByRealModel(R::REAL_MODEL_V_Amplifier);
    EXPECT_EQ(m.Description(), QStringLiteral("V/SX Amplifier"));
    EXPECT_EQ(m.Channels(), 4);
    EXPECT_EQ(m.InnerModel(), D::MODEL_VW_Amplifier);
    EXPECT_TRUE(m.HasDspModelType());
    EXPECT_TRUE(m.HasFirFilter());
    EXPECT_TRUE(m.FiltersProtected());

    // Values outside the catalogue, the unknown model included.
    for (const qint32 v : {-1, 15, 999, 1000}) {
        // On the first pass m still holds the V model with 4 channels. The expectations therefore
        // show that an unusable number resets description, family and channels instead of leaving
        // the former model in place.
        m.InitializeByRealModel(static_cast<R>(v));
        EXPECT_EQ(m.ID(), R::REAL_MODEL_UNKNOWN) << v;
        EXPECT_EQ(m.Description(), QStringLiteral("Unknown")) << v;
        EXPECT_EQ(m.InnerModel(), D::MODEL_UNKNOWN) << v;
        EXPECT_EQ(m.Channels(), 2) << v;
        EXPECT_EQ(m.SamplingFreq(), 96000.0f) << v;
    }

    // The same object follows the edition at its next initialization. Brevio has no TAVO, so the
    // request falls back to the unknown model, which can be soloed like an amplifier.
    useEdition(E::Brevio);
    m.InitializeByRealModel(R::REAL_MODEL_TAVO);
    EXPECT_EQ(m.ID(), R::REAL_MODEL_UNKNOWN);
    EXPECT_TRUE(m.CanBeSolo());
}

// Walks through the whole catalogue in each edition and then checks the naming rule of the two
// customer editions.
TEST_F(ModelTypeEdition, EditionsOfferTheirModelsWithDspNamesDerived)
{
    // Real model numbers the edition offers. Each pair in dspPairs is either wholly in a list or
    // wholly absent from it: 7 and 2 are in both lists, 10 and 5 in neither.
    const QList<qint32> brevio{2, 3, 4, 7, 8, 9, 13, 14};
    const QList<qint32> castrane{2, 3, 6, 7, 8, 11, 12, 13, 14};
    // Model without DSP for each DSP model.
    const QList<QPair<qint32, qint32>> dspPairs{{7, 2}, {8, 3}, {9, 4}, {10, 5}, {11, 6}, {14, 13}};

    for (const E edition : {E::Quorvel, E::Brevio, E::Castrane}) {
        useEdition(edition);
        for (qint32 v = 0; v < kRealModelCount; ++v) {
            ModelType m;
            m.InitializeByRealModel(static_cast<R>(v));
            // Quorvel offers the complete catalogue and so needs no list; the lists are consulted
            // for the other two editions.
            const bool offered = edition == E::Quorvel || (edition == E::Brevio ? brevio : castrane).contains(v);
            EXPECT_EQ(m.ID() != R::REAL_MODEL_UNKNOWN, offered) << toInt(edition) << " " << v;
            EXPECT_EQ(m.Description() != QStringLiteral("Unknown"), offered) << toInt(edition) << " " << v;
        }
        // The maker's names put DSP in the middle, as in "R5 DSP Amplifier" beside "R5 Amplifier",
        // so the suffix rule below does not apply to them. "Brevio 5000" and "Brevio 5000 DSP" do
        // follow it.
        if (edition == E::Quorvel)
            continue;
        for (const auto &[withDsp, without] : dspPairs) {
            const QString a = ModelType::DescriptionOf(static_cast<R>(withDsp), edition);
            const QString b = ModelType::DescriptionOf(static_cast<R>(without), edition);
            // A model that is not offered is called "Unknown" with or without DSP, so adding the
            // suffix would give a name that does not exist.
            if (b != QStringLiteral("Unknown")) {
                EXPECT_EQ(a, b + QStringLiteral(" DSP"));
            }
        }
    }
}

// Covers three things in turn: which contents name an edition, how long ModelType remembers its
// answer, and how long a Tools object remembers its own.
TEST_F(ModelTypeEdition, EditionMarkerIsMatchedExactlyAndReadOnce)
{
    struct Case
    {
        QByteArray content;
        E edition;
    };
    const QByteArray brevio(EditionMarker::kBrevioCode);
    const QByteArray castrane(EditionMarker::kCastraneCode);
    // The text up to the first carriage return must equal a code exactly. So "\r\nsomething else"
    // and "\rx" may follow a code, while a blank, a bare line feed or 100 further characters
    // become part of the line and spoil the match. Anything unmatched, an empty file included,
    // means Quorvel.
    const Case cases[] = {
        {brevio, E::Brevio},
        {castrane, E::Castrane},
        {brevio + "\r\nsomething else", E::Brevio},
        {castrane + "\rx", E::Castrane},
        {brevio + "\n", E::Quorvel},          // a line feed alone does not end the line
        {brevio + " ", E::Quorvel},           // trailing blank
        {brevio.toUpper(), E::Quorvel},       // upper-case digits
        {brevio.left(31), E::Quorvel},
        {QByteArray(), E::Quorvel},
        {brevio + QByteArray(100, 'x'), E::Quorvel},
    };
    for (const Case &c : cases) {
        removeMarker();
        writeMarker(c.content);
        ModelType::ResetRunningEdition();
        // The same bytes go through the file here and straight into editionOf below; both ways
        // must agree.
        EXPECT_EQ(ModelType::RunningEdition(), c.edition) << c.content.constData();
        EXPECT_EQ(EditionMarker::editionOf(c.content), c.edition) << c.content.constData();
    }

    // A missing file counts like an unrecognised one.
    removeMarker();
    ModelType::ResetRunningEdition();
    EXPECT_EQ(ModelType::RunningEdition(), E::Quorvel);
    // Read once: a marker placed afterwards changes nothing until the reader is dropped.
    writeMarker(castrane);
    EXPECT_EQ(ModelType::RunningEdition(), E::Quorvel);
    ModelType::ResetRunningEdition();
    EXPECT_EQ(ModelType::RunningEdition(), E::Castrane);

    // Each Tools object keeps the edition it read first.
    Tools early;
    // This first call makes the object read the marker, which is why removing the file afterwards
    // does not alter its answer.
    EXPECT_EQ(early.GetCustomerVersion(), E::Castrane);
    removeMarker();
    EXPECT_EQ(early.GetCustomerVersion(), E::Castrane);
    // A new Tools object reads the folder again and finds no marker, although ModelType has not
    // been reset and last answered Castrane.
    EXPECT_EQ(Tools().GetCustomerVersion(), E::Quorvel);
}

namespace {

// The flag arrives by value, so a change Initialize makes to it stays in here. With the default of
// 2 channels the V/W family becomes the W model, and a TAVO still ends up with 1 channel.
std::shared_ptr<ModelType> makeModel(D family, bool dsp, qint16 channels = 2)
{
    auto m = std::make_shared<ModelType>();
    m->Initialize(family, channels, dsp);
    return m;
}

// Begins with a blank because it is appended directly to one of the overwrite sentences.
const QString kLimiterSentence = QStringLiteral(" Limiters will be set to the safest values.");
const QString kOverwriteSame = QStringLiteral("Press 'Overwrite' to replace connected device settings with design "
                                              "device ones. All settings will be copied to the connected device.");
const QString kOverwriteBypass = QStringLiteral("Press 'Overwrite' to use connected device with DSP processing "
                                                "bypassed. All settings will be copied to the connected device.");
const QString kNotAllowed = QStringLiteral("In this case 'Overwrite' is not allowed.");

} // namespace

// The object of the connected device is asked and the design device is the argument; swapping them
// changes both the answer and the text.
TEST_F(ModelTypeEdition, MismatchWarnings)
{
    struct Row
    {
        D connected;
        bool connectedDsp;
        D design;
        bool designDsp;
        bool canOverwrite;
        QString button2;
        const char *title;
    };
    // The kind of device is compared first, then DSP, then power. TAVO against an R model is
    // incompatible, and so are two identical V/W devices. A missing DSP forbids overwriting even
    // where an R6 is connected for an R2 design. A surplus DSP is merely bypassed, and a design
    // stronger than the connected device adds the limiter sentence.
    const Row rows[] = {
        {D::MODEL_R6_Amplifier, false, D::MODEL_R5_Amplifier, false, true, kOverwriteSame, "WARNING! MODEL POWER MISMATCH!"},
        {D::MODEL_R5_Amplifier, false, D::MODEL_R6_Amplifier, false, true, kOverwriteSame + kLimiterSentence, "WARNING! MODEL POWER MISMATCH!"},
        {D::MODEL_R4_Amplifier, true, D::MODEL_R4_Amplifier, false, true, kOverwriteBypass, "WARNING! UNEXPECTED DSP FOUND!"},
        {D::Model_R1_Amplifier, true, D::MODEL_R2_Amplifier, false, true, kOverwriteBypass + kLimiterSentence, "WARNING! UNEXPECTED DSP FOUND!"},
        {D::MODEL_R4_Amplifier, false, D::MODEL_R4_Amplifier, true, false, kNotAllowed, "WARNING! DSP NOT FOUND!"},
        {D::MODEL_R6_Amplifier, false, D::MODEL_R2_Amplifier, true, false, kNotAllowed, "WARNING! DSP NOT FOUND!"},
        {D::MODEL_TAVO, true, D::MODEL_R5_Amplifier, true, false, kNotAllowed, "WARNING! DEVICE INCOMPATIBILITY!"},
        {D::MODEL_R5_Amplifier, true, D::MODEL_TAVO, true, false, kNotAllowed, "WARNING! DEVICE INCOMPATIBILITY!"},
        {D::MODEL_VW_Amplifier, false, D::MODEL_VW_Amplifier, false, false, kNotAllowed, "WARNING! DEVICE INCOMPATIBILITY!"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(toInt(row.connected)) + " vs " + std::to_string(toInt(row.design)));
        const auto connected = makeModel(row.connected, row.connectedDsp);
        const auto design = makeModel(row.design, row.designDsp);
        EXPECT_EQ(connected->CanBeOverwrittenBy(*design), row.canOverwrite);

        // The stray entry shows that the list is emptied first: five messages must remain, not
        // six.
        QStringList messages{QStringLiteral("left over")};
        connected->GetMismatchWarnings(*design, messages);
        // Fatal on purpose, because the lines below index up to 4.
        ASSERT_EQ(messages.size(), 5);
        EXPECT_EQ(messages[0], QStringLiteral("Press 'Cancel' to leave the system unchanged. Please check connected "
                                              "device ID to match design device ID."));
        EXPECT_EQ(messages[1], QStringLiteral("Press 'Add' to add connected device to current system keeping its "
                                              "settings. Mismatching design device will be left unchanged."));
        EXPECT_EQ(messages[2], row.button2);
        EXPECT_EQ(messages[3].toStdString(), row.title);
        EXPECT_TRUE(messages[4].isEmpty());
    }
}

TEST_F(ModelTypeEdition, LimiterSentenceFollowsThePowerOrder)
{
    // R1 < R2 < R3 < R4 < R5 < R6.
    const D order[] = {D::Model_R1_Amplifier, D::MODEL_R2_Amplifier, D::MODEL_R3_Amplifier,
                       D::MODEL_R4_Amplifier, D::MODEL_R5_Amplifier, D::MODEL_R6_Amplifier};
    // Tries all 36 pairs. With an R2 connected (c = 1) and an R4 design (d = 3) the sentence must
    // appear; the reverse pair and two equal models must not have it.
    for (int c = 0; c < 6; ++c) {
        for (int d = 0; d < 6; ++d) {
            QStringList messages;
            makeModel(order[c], false)->GetMismatchWarnings(*makeModel(order[d], false), messages);
            EXPECT_EQ(messages[2].endsWith(kLimiterSentence), d > c) << "connected " << c << " design " << d;
        }
    }
}

// Clone sets the new object up again from its basic data instead of copying each field, so values
// altered by hand are lost.
TEST_F(ModelTypeEdition, CloneDerivesEverythingFromFamilyChannelsAndDsp)
{
    // The source is deliberately put at odds with its own family: an R3 with DSP that carries the
    // R6 number and protected filters. The clone must come back as a plain R3 with DSP.
    const auto source = makeModel(D::MODEL_R3_Amplifier, true);
    source->setFiltersProtected(true);
    source->setID(R::REAL_MODEL_R6_Amplifier);
    const auto clone = source->Clone();
    ASSERT_NE(clone, source);
    EXPECT_EQ(clone->ID(), R::REAL_MODEL_R3_DSP_Amplifier);
    EXPECT_FALSE(clone->FiltersProtected());
    EXPECT_TRUE(clone->IsEqual(*makeModel(D::MODEL_R3_Amplifier, true)));
    // Confirms that IsEqual notices the altered values; otherwise the comparison above would prove
    // little.
    EXPECT_FALSE(clone->IsEqual(*source));

    const auto tavo = makeModel(D::MODEL_TAVO, true, 1)->Clone();
    EXPECT_EQ(tavo->ID(), R::REAL_MODEL_TAVO);
    // Protection is set here because the TAVO family brings it along, not because it was copied.
    EXPECT_TRUE(tavo->FiltersProtected());

    EXPECT_TRUE(ModelType::IsRSeries(D::Model_R1_Amplifier));
    EXPECT_FALSE(ModelType::IsRSeries(D::MODEL_TAVO));
    EXPECT_FALSE(makeModel(D::MODEL_TAVO, true, 1)->AmIRSeries());
}
