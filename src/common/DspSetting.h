#pragma once
// One crossover filter or one equalizer band of a DSP channel.
#include "BiquadFilters.h"
#include "CommonEnums.h"
#include "EqModel.h"
#include "EqType.h"
#include "FilterShape.h"

#include <QString>
#include <memory>

class DspSetting
{
public:
    DspSetting() = default;
    DspSetting(const DspSetting &) = delete;
    DspSetting &operator=(const DspSetting &) = delete;

    // The three descriptors are never read as null: an empty one is created
    // with its defaults on reading, also after a null was stored.
    std::shared_ptr<EqModel> model() const;
    void setModel(std::shared_ptr<EqModel> v) { m_model = std::move(v); }
    std::shared_ptr<EqType> EType() const;
    void setEType(std::shared_ptr<EqType> v) { m_eType = std::move(v); }
    std::shared_ptr<FilterShape> Shape() const;
    void setShape(std::shared_ptr<FilterShape> v) { m_shape = std::move(v); }

    double Slope() const { return m_slope; }
    void setSlope(double v) { m_slope = v; }
    QString Description() const { return m_description; }
    void setDescription(const QString &v) { m_description = v; }
    enFilterType FilterType() const { return m_filterType; }
    void setFilterType(enFilterType v) { m_filterType = v; }
    double Frequency() const { return m_frequency; }
    void setFrequency(double v) { m_frequency = v; }
    double Gain() const { return m_gain; }
    void setGain(double v) { m_gain = v; }
    double QBw() const { return m_qBw; }
    void setQBw(double v) { m_qBw = v; }
    std::shared_ptr<BiquadFilters> Filters() const { return m_filters; }
    void setFilters(std::shared_ptr<BiquadFilters> v) { m_filters = std::move(v); }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool v) { m_enabled = v; }
    qint32 MaxFreqAdmitted() const { return m_maxFreqAdmitted; }
    void setMaxFreqAdmitted(qint32 v) { m_maxFreqAdmitted = v; }
    qint32 MinFreqAdmitted() const { return m_minFreqAdmitted; }
    void setMinFreqAdmitted(qint32 v) { m_minFreqAdmitted = v; }

    bool IsFilter() const { return m_isFilter; }
    // Replaces the sections by pass-through ones, four for a crossover filter and
    // one for a band, also when the value does not change.
    void setIsFilter(bool v);

    // A deep copy holding exactly the source's sections.
    std::shared_ptr<DspSetting> Clone() const;

    qint32 PresetVersion() const { return m_presetVersion; }
    void setPresetVersion(qint32 v) { m_presetVersion = v; }
    qint32 PresetTag() const { return m_presetTag; }
    void setPresetTag(qint32 v) { m_presetTag = v; }

private:
    mutable std::shared_ptr<EqModel> m_model;
    mutable std::shared_ptr<EqType> m_eType;
    mutable std::shared_ptr<FilterShape> m_shape;
    double m_slope = 0.0;
    QString m_description;
    enFilterType m_filterType = enFilterType::LOPASS;
    double m_frequency = 0.0;
    double m_gain = 0.0;
    double m_qBw = 1.4;
    std::shared_ptr<BiquadFilters> m_filters = std::make_shared<BiquadFilters>();
    bool m_enabled = false;
    qint32 m_maxFreqAdmitted = 0;
    qint32 m_minFreqAdmitted = 0;
    bool m_isFilter = false;
    qint32 m_presetVersion = 25;
    qint32 m_presetTag = -1330;
};
