/*
 * Derives an equalizer type's texts and flags from its code. setCode does the work, and the
 * constructor runs it for PEAKING so that a new object starts with matching values. Single flags
 * can be changed afterwards through their setters, until the next setCode derives them again.
 */
#include "EqType.h"

EqType::EqType()
{
    setCode(TypeCode::PEAKING);
}

void EqType::setCode(TypeCode v)
{
    m_enableFreq = true;
    m_code = v;
    // True for the two shelving types alone: LOW_SHV gives true, PEAKING false.
    m_typeSlope = v == TypeCode::LOW_SHV || v == TypeCode::HIGH_SHV;
    m_enableQBw = true;
    // HPEQ gives false here, while BAND_PASS is not in the list and keeps its gain. CUSTOM comes
    // out true and is switched off in its own case below.
    m_enableGain = !(v == TypeCode::LPEQ || v == TypeCode::HPEQ || v == TypeCode::BAND_STOP
                     || v == TypeCode::ALL_PASS);

    // The blanks at the end of the two shelving texts belong to them.
    switch (v) {
    case TypeCode::PEAKING:
        m_description = QStringLiteral("Peaking");
        m_shortDescription = QStringLiteral("Pk");
        break;
    case TypeCode::LOW_SHV:
        m_description = QStringLiteral("LO Shelving ");
        m_shortDescription = QStringLiteral("LSH");
        break;
    case TypeCode::HIGH_SHV:
        m_description = QStringLiteral("HI Shelving ");
        m_shortDescription = QStringLiteral("HSH");
        break;
    case TypeCode::LPEQ:
        m_description = QStringLiteral("LO Pass EQ");
        m_shortDescription = QStringLiteral("LPEQ");
        break;
    case TypeCode::HPEQ:
        m_description = QStringLiteral("HI Pass EQ");
        m_shortDescription = QStringLiteral("HPEQ");
        break;
    case TypeCode::BAND_PASS:
        m_description = QStringLiteral("Band pass");
        m_shortDescription = QStringLiteral("BP");
        break;
    case TypeCode::BAND_STOP:
        m_description = QStringLiteral("Band stop");
        m_shortDescription = QStringLiteral("BS");
        break;
    case TypeCode::ALL_PASS:
        m_description = QStringLiteral("All pass");
        m_shortDescription = QStringLiteral("AP");
        break;
    case TypeCode::CUSTOM:
        m_description = QStringLiteral("Coefficients");
        m_shortDescription = QStringLiteral("Coeff");
        // Overrides the values set before the switch, so those assignments must stay ahead of it.
        m_enableGain = false;
        m_enableQBw = false;
        m_enableFreq = false;
        break;
    default:
        // A code outside the table keeps the texts it finds.
        break;
    }
}

std::shared_ptr<EqType> EqType::Clone() const
{
    auto copy = std::make_shared<EqType>();
    copy->setDescription(m_description);
    copy->setShortDescription(m_shortDescription);
    copy->setEnableQBw(m_enableQBw);
    copy->setCode(m_code);
    // These three follow setCode, which would otherwise reset them: a PEAKING source with
    // EnableGain turned off keeps it off in the copy.
    copy->setTypeSlope(m_typeSlope);
    copy->setEnableGain(m_enableGain);
    copy->setEnableFreq(m_enableFreq);
    return copy;
}
