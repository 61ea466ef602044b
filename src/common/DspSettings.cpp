#include "DspSettings.h"

std::shared_ptr<DspSettings> DspSettings::Clone() const
{
    auto copy = std::make_shared<DspSettings>();
    for (const auto &entry : m_items)
        copy->Append(entry->Clone());
    copy->setSettingsCRC(m_settingsCrc);
    copy->setChangedFromLocale(m_changedFromLocale);
    copy->setInitialized(m_initialized);
    return copy;
}

void DspSettings::Copy(const DspSettings &source)
{
    // The clones are taken before the entries are dropped, so that copying a
    // list onto itself keeps its filters.
    QList<Ptr> clones;
    clones.reserve(source.m_items.size());
    for (const auto &entry : source.m_items)
        clones.append(entry->Clone());
    m_items = clones;
    m_settingsCrc = source.m_settingsCrc;
    m_changedFromLocale = source.m_changedFromLocale;
    m_initialized = source.m_initialized;
}
