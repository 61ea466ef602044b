/*
 * Builds the panel for one pair of channels on top of TechAssistantBase and passes incoming values
 * on to its widgets. The constructor has the base make the pair page, then adds this panel's own
 * readouts, lamps and labels and keeps a pointer to each one that changes later. The setters use
 * those pointers without a null check, so each pointer must be filled during construction. Scope
 * traces and the second power bus take another path: they first look up the widget that belongs to
 * a channel or index.
 */
#include "VexaControlAssistant_R.h"

#include <ReadoutText.h>
#include <ScopePicture.h>
#include <Segmo.h>
#include <ShapeLamp.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

VexaControlAssistant_R::VexaControlAssistant_R(QWidget *parent) : TechAssistantBase(tech::Family::R, parent)
{
    setObjectName(QStringLiteral("VexaControlAssistant_R"));
    QWidget *page = addPairPage(1);

    // The second power-bus readout sits between "Power Bus" and "Aux Bus".
    auto *supply = page->findChild<QGroupBox *>(QStringLiteral("fraPowerSupply12"));
    addRailReadout(supply, 1, QStringLiteral("Power Bus 2"), QStringLiteral("Power2"), QStringLiteral("12"),
                   &m_power2P, &m_power2N);

    QGroupBox *mains = tech::group(page, QStringLiteral("Mains"), QRectF(120, 3950, 3600, 1150),
                                   QStringLiteral("fraMains"));
    m_mainsV = addUnitReadout(mains, 150, QStringLiteral("Voltage"), QStringLiteral("segMainsV"), QStringLiteral("V"));
    m_mainsI = addUnitReadout(mains, 1300, QStringLiteral("Current"), QStringLiteral("segMainsI"), QStringLiteral("A"));
    m_vHub = addUnitReadout(mains, 2450, QStringLiteral("V Hub"), QStringLiteral("segVHub"), QStringLiteral("V"),
                            &m_vHubSign, QStringLiteral("lblVHubSign"));

    QGroupBox *stage = tech::group(page, QStringLiteral("Output stage"), QRectF(120, 5200, 3600, 1150),
                                   QStringLiteral("fraOutputStage"));
    m_igbt = addCaptionedLamp(stage, false, 350, QStringLiteral("IGBT"), QStringLiteral("shpIGBT"));
    m_boost = addCaptionedLamp(stage, false, 1000, QStringLiteral("Boost"), QStringLiteral("shpBoost"));
    m_vaux = addCaptionedLamp(stage, false, 1650, QStringLiteral("V Aux"), QStringLiteral("shpVaux"));
    m_z1 = tech::fieldLabel(stage, QStringLiteral("Z1"), QRectF(2150, 330, 1350, 300), QStringLiteral("lblZ1"));
    m_z2 = tech::fieldLabel(stage, QStringLiteral("Z2"), QRectF(2150, 700, 1350, 300), QStringLiteral("lblZ2"));

    // Addresses of the two members, so that the loop can fill both. Pages and label names count
    // from 1 and the array from 0, hence c - 1: pageScope2 fills m_z2Osc.
    QLabel **osc[2] = {&m_z1Osc, &m_z2Osc};
    for (int c = 1; c <= 2; ++c) {
        QWidget *scopePage = findChild<QWidget *>(QStringLiteral("pageScope%1").arg(c));
        *osc[c - 1] = tech::label(scopePage, QStringLiteral("Z ="), QRectF(60, 1590, 2985, 280),
                                  QStringLiteral("lblZ%1Osc").arg(c));
    }

    // An earlier on/off switch, kept hidden; read-only mode still switches it.
    auto *old = new QCheckBox(QStringLiteral("On/Off"), page);
    old->setObjectName(QStringLiteral("chkOnOff12Old"));
    old->hide();
    addCommandControl(old);

    // Stays last, so that it runs with all the widgets above created and the hidden switch
    // registered.
    finishCreation();
}

VexaControlAssistant_R::~VexaControlAssistant_R() = default;

void VexaControlAssistant_R::setIGBT(bool value)
{
    m_igbt->setLit(value);
}

void VexaControlAssistant_R::setBoost(bool value)
{
    m_boost->setLit(value);
}

void VexaControlAssistant_R::setVaux(bool value)
{
    m_vaux->setLit(value);
}

bool VexaControlAssistant_R::DisegnaFormaDOnda(qint16 intNumCanale, std::span<const qint16> arrSamples,
                                               double dblGain, widgets::OleColor lngColor, bool blnClear)
{
    ScopePicture *p = picture(intNumCanale);
    if (!p)
        return false;
    return scope::drawTraceR(*p, arrSamples, dblGain, widgets::toQColor(lngColor), blnClear);
}

void VexaControlAssistant_R::setMainsV(qint16 value)
{
    // Three places, padded with zeros: 230 shows "230" and 7 would show "007".
    m_mainsV->setText(tech::threeDigitText(value));
}

void VexaControlAssistant_R::setMainsI(qint16 value)
{
    m_mainsI->setText(tech::threeDigitText(value));
}

void VexaControlAssistant_R::setZ1(const QString &text)
{
    m_z1->setText(text);
}

void VexaControlAssistant_R::setZ2(const QString &text)
{
    m_z2->setText(text);
}

void VexaControlAssistant_R::setZ1Osc(const QString &text)
{
    m_z1Osc->setText(text);
}

void VexaControlAssistant_R::setZ2Osc(const QString &text)
{
    m_z2Osc->setText(text);
}

bool VexaControlAssistant_R::setVext(double value)
{
    const std::optional<tech::SignedReading> shown = tech::hubVoltage(value);
    if (!shown)
        return false;
    // Digits and sign are separate widgets: -24 shows "024" beside "-". Both are written after the
    // check, so a refused value leaves the previous pair intact.
    m_vHub->setText(shown->digits);
    m_vHubSign->setText(shown->sign);
    return true;
}

// Gives the digit row for a power bus, positive or negative side. Bus 2 exists only in this class;
// any other index, 1 included, goes to the base, so invalid indexes are also answered there.
DigitRow *VexaControlAssistant_R::powerRow(qint16 index, bool positive) const
{
    if (index == 2)
        return positive ? m_power2P : m_power2N;
    return TechAssistantBase::powerRow(index, positive);
}
