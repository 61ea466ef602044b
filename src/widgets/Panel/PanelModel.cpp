/*
 * Holds the fixed table of lamp and caption positions and answers which lamps show; switching to
 * two channels only changes this object's flags and background offset, and the widget that draws
 * from it has to repaint.
 */
#include "PanelModel.h"

namespace {

// element() uses the enum value as the index, so the rows must keep the order of Led.
const std::array<PanelModel::Element, PanelModel::LedCount> kElements = {{
    {PanelModel::Led::Remote, {90, 262}, QStringLiteral("On line"), {345, 270}},
    {PanelModel::Led::Power, {90, 652}, QStringLiteral("Power"), {345, 660}},
    {PanelModel::Led::Mains, {90, 1042}, QStringLiteral("Mains"), {360, 1050}},
    {PanelModel::Led::Solo, {90, 1432}, QStringLiteral("Solo"), {360, 1455}},
    {PanelModel::Led::Ready0, {90, 1822}, QStringLiteral("Ch 1+2 ready"), {360, 1845}},
    {PanelModel::Led::Bridged0, {90, 2212}, QStringLiteral("Ch 1+2 bridged"), {360, 2235}},
    {PanelModel::Led::Ready1, {90, 2602}, QStringLiteral("Ch 3+4 ready"), {360, 2610}},
    {PanelModel::Led::Bridged1, {90, 2977}, QStringLiteral("Ch 3+4 bridged"), {360, 3000}},
}};

} // namespace

const std::array<PanelModel::Element, PanelModel::LedCount> &PanelModel::elements() { return kElements; }

const PanelModel::Element &PanelModel::element(Led led) { return kElements[static_cast<size_t>(led)]; }

QRectF PanelModel::ledRect(Led led) { return {element(led).ledAt, QSizeF(LedWidth, LedHeight)}; }

void PanelModel::useTwoChannelLayout()
{
    // Kept apart from m_twoChannel, so that setTwoChannel(false) does not bring the pair back.
    m_pairOneHidden = true;
    m_backgroundLeft = -4440.0;
    m_twoChannel = true;
}

bool PanelModel::visible(Led led) const
{
    return !(m_pairOneHidden && (led == Led::Ready1 || led == Led::Bridged1));
}
