/*
 * Fills both slot lists with empty names at construction; their sizes then never change, so the
 * bounds checks by list size match the slot counts.
 */
#include "FrontPanel.h"

namespace ampsim {

FrontPanel::FrontPanel()
    : m_amplifier(AmplifierSlots), m_card(SmartCardSlots)
{
}

QByteArray FrontPanel::preset(bool smartCard, int slot) const
{
    const QList<QByteArray> &list = smartCard ? m_card : m_amplifier;
    return slot >= 0 && slot < list.size() ? list.at(slot) : QByteArray();
}

void FrontPanel::setPreset(bool smartCard, int slot, const QByteArray &name)
{
    QList<QByteArray> &list = smartCard ? m_card : m_amplifier;
    if (slot >= 0 && slot < list.size())
        list[slot] = name;
}

} // namespace ampsim
