#pragma once
// The ordered filter list of one channel: crossover filters first, then the
// equalizer bands, with the owner's bookkeeping flags and checksum.
#include "DspSetting.h"
#include "ObjectList.h"

class DspSettings : public ObjectList<DspSetting>
{
public:
    DspSettings() = default;
    DspSettings(const DspSettings &) = delete;
    DspSettings &operator=(const DspSettings &) = delete;

    bool Initialized() const { return m_initialized; }
    void setInitialized(bool v) { m_initialized = v; }

    // A new list holding a clone of every entry, with this list's bookkeeping.
    std::shared_ptr<DspSettings> Clone() const;
    // Replaces the entries by clones of the source's and takes its bookkeeping.
    void Copy(const DspSettings &source);

    qint32 SettingsCRC() const { return m_settingsCrc; }
    void setSettingsCRC(qint32 v) { m_settingsCrc = v; }
    bool ChangedFromLocale() const { return m_changedFromLocale; }
    void setChangedFromLocale(bool v) { m_changedFromLocale = v; }

private:
    bool m_initialized = false;
    qint32 m_settingsCrc = 0;
    bool m_changedFromLocale = false;
};
