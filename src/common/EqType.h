#pragma once
// Equalizer type of a band: its code and what an editor may set for it.
#include "CommonEnums.h"

#include <QString>
#include <memory>

class EqType
{
public:
    EqType();
    EqType(const EqType &) = delete;
    EqType &operator=(const EqType &) = delete;

    QString Description() const { return m_description; }
    void setDescription(const QString &v) { m_description = v; }
    QString ShortDescription() const { return m_shortDescription; }
    void setShortDescription(const QString &v) { m_shortDescription = v; }
    bool EnableQBw() const { return m_enableQBw; }
    void setEnableQBw(bool v) { m_enableQBw = v; }
    // Shelving types, whose slope applies.
    bool TypeSlope() const { return m_typeSlope; }
    void setTypeSlope(bool v) { m_typeSlope = v; }
    bool EnableGain() const { return m_enableGain; }
    void setEnableGain(bool v) { m_enableGain = v; }
    bool EnableFreq() const { return m_enableFreq; }
    void setEnableFreq(bool v) { m_enableFreq = v; }

    TypeCode Code() const { return m_code; }
    // Derives the flags and, for a known code, the texts.
    void setCode(TypeCode v);

    std::shared_ptr<EqType> Clone() const;

private:
    QString m_description;
    QString m_shortDescription;
    bool m_enableQBw = false;
    bool m_typeSlope = false;
    bool m_enableGain = false;
    bool m_enableFreq = false;
    TypeCode m_code = TypeCode::PEAKING;
};
