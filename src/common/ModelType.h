#pragma once
// One amplifier model: its exact identity, family, channels, DSP and the
// capabilities that the DSP editors and the settings model consult, with its
// display name in the running edition.
#include "CommonEnums.h"

#include <QString>
#include <QStringList>
#include <memory>

class ModelType
{
public:
    ModelType() = default;
    ModelType(const ModelType &) = delete;
    ModelType &operator=(const ModelType &) = delete;

    float SamplingFreq() const { return m_samplingFreq; }
    bool HasCustomBiquad() const { return m_hasCustomBiquad; }
    bool HasDspModelType() const { return m_hasDspModelType; }
    qint32 MinEqFreqDisplayed() const { return m_minEqFreqDisplayed; }
    qint32 MaxEqFreqDisplayed() const { return m_maxEqFreqDisplayed; }
    bool HasLowPass() const { return m_hasLowPass; }
    bool HasHiPass() const { return m_hasHiPass; }
    qint16 NEqFilter() const { return m_nEqFilter; }
    Real_Device_Model ID() const { return m_id; }
    // Stores the value and changes nothing else.
    void setID(Real_Device_Model v) { m_id = v; }
    qint16 Channels() const { return m_channels; }
    QString Description() const { return m_description; }
    Device_Model InnerModel() const { return m_innerModel; }
    bool HasDSP() const { return m_hasDsp; }

    // Builds the model from what an amplifier reports. A two-channel non-R
    // family reported with DSP has none: blnDsp is cleared for the caller.
    void Initialize(Device_Model enmModel, qint16 intChannels, bool &blnDsp);
    // For callers that do not want the cleared flag back.
    void Initialize(Device_Model enmModel, qint16 intChannels, const bool &blnDsp)
    {
        bool dsp = blnDsp;
        Initialize(enmModel, intChannels, dsp);
    }

    bool AmIRSeries() const { return IsRSeries(m_innerModel); }
    static bool IsRSeries(Device_Model enmModel);

    // A new model initialised from this one's family, channels and DSP; fields
    // set through the properties (ID, FiltersProtected) are derived again.
    std::shared_ptr<ModelType> Clone() const;

    void InitializeByRealModel(Real_Device_Model enmModel);

    bool IsEqual(const ModelType &obj) const { return m_id == obj.ID(); }
    // This = the amplifier found on the line, obj = the one in the plant design.
    bool CanBeOverwrittenBy(const ModelType &obj) const;
    // Five texts: [0]..[2] explain the dialog's buttons, [3] is its title, [4] empty.
    void GetMismatchWarnings(const ModelType &obj, QStringList &messages) const;

    bool HasShelving() const { return m_hasShelving; }
    bool HasFirFilter() const { return m_hasFirFilter; }
    bool CanHaveMains() const { return m_canHaveMains; }
    bool CanBeSolo() const { return m_canBeSolo; }
    bool FiltersProtected() const { return m_filtersProtected; }
    void setFiltersProtected(bool v) { m_filtersProtected = v; }

    // The display name of a real model in an edition; "Unknown" where the
    // edition does not offer it.
    static QString DescriptionOf(Real_Device_Model r, CustomerVersion edition);

    // The edition that every ModelType reads, through one Tools object per
    // process created on first use.
    static CustomerVersion RunningEdition();
    // Drops that Tools object so that the next read looks at the marker again
    // (tests that change the program folder's marker).
    static void ResetRunningEdition();

private:
    static bool IsModelInEdition(Device_Model enmModel);
    void SetRSeriesId(Device_Model enmModel, bool blnDsp);
    qint16 ComparePowerWith(const ModelType &obj) const;

    Real_Device_Model m_id = Real_Device_Model::REAL_MODEL_V_Amplifier;
    QString m_description;
    Device_Model m_innerModel = Device_Model::MODEL_UNKNOWN;
    qint16 m_channels = 0;
    bool m_hasDsp = false;
    bool m_hasLowPass = false;
    bool m_hasHiPass = false;
    qint16 m_nEqFilter = 0;
    qint32 m_minEqFreqDisplayed = 0;
    qint32 m_maxEqFreqDisplayed = 0;
    bool m_hasDspModelType = false;
    bool m_hasFirFilter = false;
    bool m_hasCustomBiquad = false;
    bool m_hasShelving = false;
    float m_samplingFreq = 0.0f;
    bool m_canBeSolo = false;
    bool m_canHaveMains = false;
    bool m_filtersProtected = false;
};
