/*
 * Creates the descriptors of a filter or band on demand, rebuilds its biquad sections and makes
 * deep copies. The descriptor pointers are mutable so that the const getters can fill an empty
 * one. Clone reads through those getters and so has no null descriptor to dereference.
 */
#include "DspSetting.h"

std::shared_ptr<EqModel> DspSetting::model() const
{
    if (!m_model)
        m_model = std::make_shared<EqModel>();
    return m_model;
}

std::shared_ptr<EqType> DspSetting::EType() const
{
    if (!m_eType)
        m_eType = std::make_shared<EqType>();
    return m_eType;
}

std::shared_ptr<FilterShape> DspSetting::Shape() const
{
    if (!m_shape)
        m_shape = std::make_shared<FilterShape>();
    return m_shape;
}

void DspSetting::setIsFilter(bool v)
{
    m_isFilter = v;
    if (!m_filters)
        m_filters = std::make_shared<BiquadFilters>();
    m_filters->Clear();
    const int sections = v ? 4 : 1;
    for (int i = 0; i < sections; ++i)
        m_filters->Append(std::make_shared<BiquadFilter>());
}

std::shared_ptr<DspSetting> DspSetting::Clone() const
{
    auto copy = std::make_shared<DspSetting>();
    copy->setPresetTag(m_presetTag);
    copy->setPresetVersion(m_presetVersion);
    copy->setDescription(m_description);
    copy->setEType(EType()->Clone());
    copy->setModel(model()->Clone());
    copy->setShape(Shape()->Clone());
    copy->setSlope(m_slope);
    copy->setIsFilter(m_isFilter);
    copy->setFrequency(m_frequency);
    copy->setGain(m_gain);
    copy->setQBw(m_qBw);
    copy->setFilterType(m_filterType);
    copy->setEnabled(m_enabled);
    copy->setMaxFreqAdmitted(m_maxFreqAdmitted);
    copy->setMinFreqAdmitted(m_minFreqAdmitted);

    // setIsFilter has already put default sections in the copy, so they are dropped before the
    // source's go in; calling it after this point would wipe the clones. A source without a
    // section list gives an empty one.
    auto sections = copy->Filters();
    sections->Clear();
    if (m_filters) {
        for (const auto &section : *m_filters)
            sections->Append(section->Clone());
    }
    return copy;
}
