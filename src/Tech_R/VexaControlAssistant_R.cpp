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
    addUnitReadout(mains, 150, QStringLiteral("Voltage"), QStringLiteral("segMainsV"), QStringLiteral("V"));
    addUnitReadout(mains, 1300, QStringLiteral("Current"), QStringLiteral("segMainsI"), QStringLiteral("A"));
    QLabel *hubSign = nullptr;
    addUnitReadout(mains, 2450, QStringLiteral("V Hub"), QStringLiteral("segVHub"), QStringLiteral("V"), &hubSign,
                   QStringLiteral("lblVHubSign"));

    QGroupBox *stage = tech::group(page, QStringLiteral("Output stage"), QRectF(120, 5200, 3600, 1150),
                                   QStringLiteral("fraOutputStage"));
    addCaptionedLamp(stage, false, 350, QStringLiteral("IGBT"), QStringLiteral("shpIGBT"));
    addCaptionedLamp(stage, false, 1000, QStringLiteral("Boost"), QStringLiteral("shpBoost"));
    addCaptionedLamp(stage, false, 1650, QStringLiteral("V Aux"), QStringLiteral("shpVaux"));
    tech::fieldLabel(stage, QStringLiteral("Z1"), QRectF(2150, 330, 1350, 300), QStringLiteral("lblZ1"));
    tech::fieldLabel(stage, QStringLiteral("Z2"), QRectF(2150, 700, 1350, 300), QStringLiteral("lblZ2"));

    for (int c = 1; c <= 2; ++c) {
        QWidget *scopePage = findChild<QWidget *>(QStringLiteral("pageScope%1").arg(c));
        tech::label(scopePage, QStringLiteral("Z ="), QRectF(60, 1590, 2985, 280), QStringLiteral("lblZ%1Osc").arg(c));
    }

    // An earlier on/off switch, kept hidden; read-only mode still switches it.
    auto *old = new QCheckBox(QStringLiteral("On/Off"), page);
    old->setObjectName(QStringLiteral("chkOnOff12Old"));
    old->hide();
    addCommandControl(old);

    finishCreation();
}

VexaControlAssistant_R::~VexaControlAssistant_R() = default;

void VexaControlAssistant_R::setIGBT(bool value)
{
    findChild<ShapeLamp *>(QStringLiteral("shpIGBT"))->setLit(value);
}

void VexaControlAssistant_R::setBoost(bool value)
{
    findChild<ShapeLamp *>(QStringLiteral("shpBoost"))->setLit(value);
}

void VexaControlAssistant_R::setVaux(bool value)
{
    findChild<ShapeLamp *>(QStringLiteral("shpVaux"))->setLit(value);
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
    findChild<DigitRow *>(QStringLiteral("segMainsV"))->setText(tech::threeDigitText(value));
}

void VexaControlAssistant_R::setMainsI(qint16 value)
{
    findChild<DigitRow *>(QStringLiteral("segMainsI"))->setText(tech::threeDigitText(value));
}

void VexaControlAssistant_R::setZ1(const QString &text)
{
    findChild<QLabel *>(QStringLiteral("lblZ1"))->setText(text);
}

void VexaControlAssistant_R::setZ2(const QString &text)
{
    findChild<QLabel *>(QStringLiteral("lblZ2"))->setText(text);
}

void VexaControlAssistant_R::setZ1Osc(const QString &text)
{
    findChild<QLabel *>(QStringLiteral("lblZ1Osc"))->setText(text);
}

void VexaControlAssistant_R::setZ2Osc(const QString &text)
{
    findChild<QLabel *>(QStringLiteral("lblZ2Osc"))->setText(text);
}

bool VexaControlAssistant_R::setVext(double value)
{
    const std::optional<tech::SignedReading> shown = tech::hubVoltage(value);
    if (!shown)
        return false;
    findChild<DigitRow *>(QStringLiteral("segVHub"))->setText(shown->digits);
    findChild<QLabel *>(QStringLiteral("lblVHubSign"))->setText(shown->sign);
    return true;
}

DigitRow *VexaControlAssistant_R::powerRow(qint16 index, bool positive) const
{
    if (index == 2)
        return positive ? m_power2P : m_power2N;
    return TechAssistantBase::powerRow(index, positive);
}
