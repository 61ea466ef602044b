#pragma once
// What an amplifier's processor holds for the parameter sub-protocol ('x'):
// every single parameter set so far, as the hexadecimal value text it was
// sent with, under its target ("03" R-series DSP, "04" TAVO processor) and
// the fields that address it (parameter id, then index and channel when the
// request carried them); and the flags of settings edited on the amplifier's
// own panel (1 channel 1, 2 channel 2, 4 common settings).
#include <QByteArray>
#include <QMap>
#include <optional>

namespace ampsim {

class DspParameters
{
public:
    void set(const QByteArray &target, const QByteArray &address, const QByteArray &value);
    std::optional<QByteArray> value(const QByteArray &target, const QByteArray &address) const;
    // Every parameter of the target that was set, by address.
    QMap<QByteArray, QByteArray> values(const QByteArray &target) const;
    void clear() { m_values.clear(); }

    quint16 localEditingFlags() const { return m_localEditing; }
    void setLocalEditingFlags(quint16 flags) { m_localEditing = flags; }

private:
    QMap<QByteArray, QMap<QByteArray, QByteArray>> m_values;
    quint16 m_localEditing = 0;
};

} // namespace ampsim
