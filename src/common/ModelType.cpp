/*
 * Turns what an amplifier reports, or an exact real model, into a filled-in model, and compares
 * two models for the mismatch dialog. Initialize sets the capabilities, picks the identity from
 * family, channels and DSP, and ends in InitializeByRealModel, which sets most of them again and
 * takes name, family, channels and DSP from the tables. The tables are indexed by the numeric
 * value of the real model, so their rows must stay in step. The running edition decides which
 * identities exist: one without a name there becomes unknown.
 */
#include "ModelType.h"

#include "Tools.h"

#include <array>

namespace {

using R = Real_Device_Model;
using D = Device_Model;

// One row per real model. Two rows may share a family and differ only in DSP: rows 2 and 7 are
// both MODEL_R5_Amplifier with 2 channels.
struct CatalogueEntry
{
    bool hasDsp;
    D innerModel;
    qint16 channels;
};

// Identity of every real model 0..14, the same in every edition.
constexpr std::array<CatalogueEntry, kRealModelCount> kCatalogue{{
    {false, D::MODEL_VW_Amplifier, 4}, // V
    {false, D::MODEL_VW_Amplifier, 2}, // W
    {false, D::MODEL_R5_Amplifier, 2},
    {false, D::MODEL_R4_Amplifier, 2},
    {false, D::MODEL_R3_Amplifier, 2},
    {false, D::MODEL_R2_Amplifier, 2},
    {false, D::MODEL_R6_Amplifier, 2},
    {true, D::MODEL_R5_Amplifier, 2},
    {true, D::MODEL_R4_Amplifier, 2},
    {true, D::MODEL_R3_Amplifier, 2},
    {true, D::MODEL_R2_Amplifier, 2},
    {true, D::MODEL_R6_Amplifier, 2},
    {true, D::MODEL_TAVO, 1},
    {false, D::Model_R1_Amplifier, 2},
    {true, D::Model_R1_Amplifier, 2},
}};

// Display names by edition; an empty name means the edition does not offer the
// model. In the customer editions a DSP model is named after the same model
// without DSP followed by " DSP".
const std::array<const char *, kRealModelCount> kNamesQuorvel{
    "V/SX Amplifier", "W Amplifier",
    "R5 Amplifier", "R4 Amplifier", "R3 Amplifier", "R2 Amplifier", "R6 Amplifier",
    "R5 DSP Amplifier", "R4 DSP Amplifier", "R3 DSP Amplifier", "R2 DSP Amplifier", "R6 DSP Amplifier",
    "TAVO", "R1 Amplifier", "R1 DSP Amplifier",
};
// Position 7 here names catalogue row 7, the R5 family with DSP. The gaps must agree with the
// families that IsModelInEdition refuses.
const std::array<const char *, kRealModelCount> kNamesBrevio{
    "", "",
    "Brevio 5000", "Brevio 4000", "Brevio 3000", "", "",
    "Brevio 5000 DSP", "Brevio 4000 DSP", "Brevio 3000 DSP", "", "",
    "", "Brevio 1000", "Brevio 1000 DSP",
};
const std::array<const char *, kRealModelCount> kNamesCastrane{
    "", "",
    "Castrane C5", "Castrane C4", "", "", "Castrane C6",
    "Castrane C5 DSP", "Castrane C4 DSP", "", "", "Castrane C6 DSP",
    "Castrane TAVO", "Castrane C1", "Castrane C1 DSP",
};

// Gives an empty string, never null, for a value out of range or a model not offered, so callers
// test just the first character.
const char *nameIn(R r, CustomerVersion edition)
{
    const auto i = toInt(r);
    // Comes before the casts to size_t, which would turn a negative value into a huge index.
    if (i < 0 || i >= kRealModelCount)
        return "";
    switch (edition) {
    case CustomerVersion::Quorvel:
        return kNamesQuorvel[static_cast<size_t>(i)];
    case CustomerVersion::Brevio:
        return kNamesBrevio[static_cast<size_t>(i)];
    case CustomerVersion::Castrane:
        return kNamesCastrane[static_cast<size_t>(i)];
    }
    return "";
}

// Power order R1 < R2 < ... < R6 (the family values follow no size order).
int powerRank(D m)
{
    switch (m) {
    case D::Model_R1_Amplifier: return 1;
    case D::MODEL_R2_Amplifier: return 2;
    case D::MODEL_R3_Amplifier: return 3;
    case D::MODEL_R4_Amplifier: return 4;
    case D::MODEL_R5_Amplifier: return 5;
    case D::MODEL_R6_Amplifier: return 6;
    // Any family outside the R series ranks below R1.
    default: return 0;
    }
}

// The Tools object whose edition every ModelType reads, created on first use.
std::unique_ptr<Tools> g_editionReader;

} // namespace

CustomerVersion ModelType::RunningEdition()
{
    if (!g_editionReader)
        g_editionReader = std::make_unique<Tools>();
    return g_editionReader->GetCustomerVersion();
}

// Models already built keep the identity and name they stored; only later initialisations see a
// changed edition.
void ModelType::ResetRunningEdition()
{
    g_editionReader.reset();
}

QString ModelType::DescriptionOf(Real_Device_Model r, CustomerVersion edition)
{
    const char *name = nameIn(r, edition);
    return *name ? QString::fromLatin1(name) : QStringLiteral("Unknown");
}

bool ModelType::IsRSeries(Device_Model enmModel)
{
    return isRSeries(enmModel);
}

// Refuses only R families, so a true answer for another family says nothing about its being
// offered. SetRSeriesId therefore checks IsRSeries as well.
bool ModelType::IsModelInEdition(Device_Model enmModel)
{
    switch (RunningEdition()) {
    case CustomerVersion::Quorvel:
        return true;
    case CustomerVersion::Brevio:
        return enmModel != D::MODEL_R2_Amplifier && enmModel != D::MODEL_R6_Amplifier;
    case CustomerVersion::Castrane:
        return enmModel != D::MODEL_R3_Amplifier && enmModel != D::MODEL_R2_Amplifier;
    }
    return false;
}

void ModelType::SetRSeriesId(Device_Model enmModel, bool blnDsp)
{
    // An R family that the edition lacks ends as unknown: MODEL_R2_Amplifier under Brevio, for
    // example.
    if (!IsRSeries(enmModel) || !IsModelInEdition(enmModel)) {
        m_id = R::REAL_MODEL_UNKNOWN;
        return;
    }
    switch (enmModel) {
    case D::MODEL_R5_Amplifier:
        m_id = blnDsp ? R::REAL_MODEL_R5_DSP_Amplifier : R::REAL_MODEL_R5_Amplifier;
        break;
    case D::MODEL_R4_Amplifier:
        m_id = blnDsp ? R::REAL_MODEL_R4_DSP_Amplifier : R::REAL_MODEL_R4_Amplifier;
        break;
    case D::MODEL_R3_Amplifier:
        m_id = blnDsp ? R::REAL_MODEL_R3_DSP_Amplifier : R::REAL_MODEL_R3_Amplifier;
        break;
    case D::MODEL_R2_Amplifier:
        m_id = blnDsp ? R::REAL_MODEL_R2_DSP_Amplifier : R::REAL_MODEL_R2_Amplifier;
        break;
    case D::MODEL_R6_Amplifier:
        m_id = blnDsp ? R::REAL_MODEL_R6_DSP_Amplifier : R::REAL_MODEL_R6_Amplifier;
        break;
    case D::Model_R1_Amplifier:
        m_id = blnDsp ? R::REAL_MODEL_R1_DSP_Amplifier : R::REAL_MODEL_R1_Amplifier;
        break;
    default:
        m_id = R::REAL_MODEL_UNKNOWN;
        break;
    }
}

// The order of the branches matters: TAVO is recognised by family alone, then two-channel models
// with and without DSP, then the four-channel V. Whatever matches none of them becomes unknown.
void ModelType::Initialize(Device_Model enmModel, qint16 intChannels, bool &blnDsp)
{
    m_canBeSolo = true;
    m_canHaveMains = true;
    m_innerModel = enmModel;
    m_channels = intChannels;
    m_hasDsp = blnDsp;
    m_hasHiPass = true;
    m_hasLowPass = true;
    m_nEqFilter = 16;
    m_samplingFreq = 96000.0f;
    m_maxEqFreqDisplayed = 40000;
    m_minEqFreqDisplayed = 10;
    m_hasCustomBiquad = false;
    m_hasShelving = true;
    // This flag, the FIR flag and the protection flag are not touched by InitializeByRealModel, so
    // what this method gives them is final.
    m_hasDspModelType = true;
    m_hasFirFilter = true;
    m_filtersProtected = false;

    // The reported channel count and DSP flag play no part here; the catalogue row supplies both
    // in an edition that offers TAVO.
    if (enmModel == D::MODEL_TAVO) {
        m_id = R::REAL_MODEL_TAVO;
        m_channels = 1;
        m_nEqFilter = 16;
        m_hasDspModelType = false;
        m_hasFirFilter = false;
        m_maxEqFreqDisplayed = 500;
        m_hasCustomBiquad = false;
        m_hasShelving = false;
        m_samplingFreq = 6000.0f;
        m_canBeSolo = false;
        m_canHaveMains = false;
        m_filtersProtected = true;
    } else if (intChannels == 2 && blnDsp) {
        if (IsRSeries(enmModel)) {
            SetRSeriesId(enmModel, true);
        } else {
            // Tells the caller that there is no DSP. MODEL_VW_Amplifier with 2 channels and DSP
            // under Quorvel becomes the W model, whose catalogue row also sets m_hasDsp to false.
            blnDsp = false;
            m_id = RunningEdition() == CustomerVersion::Quorvel ? R::REAL_MODEL_W_Amplifier
                                                                : R::REAL_MODEL_UNKNOWN;
        }
    } else if (intChannels == 2) {
        if (RunningEdition() == CustomerVersion::Quorvel && enmModel == D::MODEL_VW_Amplifier)
            m_id = R::REAL_MODEL_W_Amplifier;
        else if (IsRSeries(enmModel))
            SetRSeriesId(enmModel, false);
        else
            m_id = R::REAL_MODEL_UNKNOWN;
    } else {
        // All four conditions must hold; four channels reported with DSP, for instance, give
        // unknown.
        const bool isV = intChannels == 4 && !blnDsp && enmModel == D::MODEL_VW_Amplifier
            && RunningEdition() == CustomerVersion::Quorvel;
        m_id = isV ? R::REAL_MODEL_V_Amplifier : R::REAL_MODEL_UNKNOWN;
    }

    // Runs for the unknown identity too, which clears the family and the DSP flag stored above.
    InitializeByRealModel(m_id);
}

void ModelType::InitializeByRealModel(Real_Device_Model enmModel)
{
    m_canBeSolo = true;
    m_canHaveMains = true;
    m_id = enmModel;
    // Remains 2 for an unknown model; a known one gets its count from the catalogue.
    m_channels = 2;
    m_nEqFilter = 16;
    m_hasHiPass = true;
    m_hasLowPass = true;
    m_maxEqFreqDisplayed = 40000;
    m_minEqFreqDisplayed = 10;
    m_hasCustomBiquad = false;
    m_hasShelving = true;
    m_samplingFreq = 96000.0f;

    const char *name = nameIn(enmModel, RunningEdition());
    // True for a value outside the tables and for a model the edition does not offer, such as TAVO
    // under Brevio. The general defaults set above stay in place.
    if (!*name) {
        m_id = R::REAL_MODEL_UNKNOWN;
        m_description = QStringLiteral("Unknown");
        m_hasDsp = false;
        m_innerModel = D::MODEL_UNKNOWN;
        return;
    }

    // A name was found, so the value lies within 0..14 and fits the catalogue.
    const CatalogueEntry &entry = kCatalogue[static_cast<size_t>(toInt(enmModel))];
    m_description = QString::fromLatin1(name);
    m_hasDsp = entry.hasDsp;
    m_innerModel = entry.innerModel;
    m_channels = entry.channels;
    // TAVO departs from the defaults above: the highest displayed frequency drops from 40000 to
    // 500 and the sampling frequency from 96000 to 6000, with no shelving, solo or mains.
    if (enmModel == R::REAL_MODEL_TAVO) {
        m_nEqFilter = 16;
        m_maxEqFreqDisplayed = 500;
        m_minEqFreqDisplayed = 10;
        m_hasCustomBiquad = false;
        m_hasShelving = false;
        m_samplingFreq = 6000.0f;
        m_canBeSolo = false;
        m_canHaveMains = false;
    }
}

std::shared_ptr<ModelType> ModelType::Clone() const
{
    auto copy = std::make_shared<ModelType>();
    // Initialize may clear the flag it is given, so it works on a local. It also reads the running
    // edition again, which can change the identity if the edition has been reset since.
    bool dsp = m_hasDsp;
    copy->Initialize(m_innerModel, m_channels, dsp);
    return copy;
}

bool ModelType::CanBeOverwrittenBy(const ModelType &obj) const
{
    // Between R models only one pairing is refused: a design with DSP on a found amplifier without
    // it.
    return AmIRSeries() && IsRSeries(obj.InnerModel()) && (m_hasDsp || !obj.HasDSP());
}

// Gives 0 for the same family whatever the DSP, -1 when this model counts as weaker and 1 when
// stronger. A found R4 against a designed R5 compares ranks 4 and 5 and gives -1.
qint16 ModelType::ComparePowerWith(const ModelType &obj) const
{
    if (m_innerModel == obj.InnerModel())
        return 0;
    // Tested before the other model, so two different families outside the R series also give -1.
    if (!AmIRSeries())
        return -1;
    if (!IsRSeries(obj.InnerModel()))
        return 1;
    return powerRank(obj.InnerModel()) > powerRank(m_innerModel) ? -1 : 1;
}

void ModelType::GetMismatchWarnings(const ModelType &obj, QStringList &messages) const
{
    // Replaces whatever the caller's list held and creates the five entries that the assignments
    // below index.
    messages = QStringList(5, QString());
    messages[0] = QStringLiteral("Press 'Cancel' to leave the system unchanged. Please check connected device ID "
                                 "to match design device ID.");
    messages[1] = QStringLiteral("Press 'Add' to add connected device to current system keeping its settings. "
                                 "Mismatching design device will be left unchanged.");
    if (CanBeOverwrittenBy(obj)) {
        if (m_hasDsp == obj.HasDSP()) {
            messages[2] = QStringLiteral("Press 'Overwrite' to replace connected device settings with design device "
                                         "ones. All settings will be copied to the connected device.");
            messages[3] = QStringLiteral("WARNING! MODEL POWER MISMATCH!");
        } else {
            // Overwriting is allowed and the flags differ, so it is the found amplifier that has
            // the DSP.
            messages[2] = QStringLiteral("Press 'Overwrite' to use connected device with DSP processing bypassed. "
                                         "All settings will be copied to the connected device.");
            messages[3] = QStringLiteral("WARNING! UNEXPECTED DSP FOUND!");
        }
        // Both are R models here, so -1 can only mean that the found one has the lower rank.
        if (ComparePowerWith(obj) == -1)
            messages[2] += QStringLiteral(" Limiters will be set to the safest values.");
    } else {
        messages[2] = QStringLiteral("In this case 'Overwrite' is not allowed.");
        // With two R models the refusal can only come from the missing DSP.
        messages[3] = AmIRSeries() && IsRSeries(obj.InnerModel()) ? QStringLiteral("WARNING! DSP NOT FOUND!")
                                                                   : QStringLiteral("WARNING! DEVICE INCOMPATIBILITY!");
    }
}
