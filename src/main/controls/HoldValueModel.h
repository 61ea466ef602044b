#pragma once
// The peak-hold readout without a window: a larger value shows at once, a
// smaller or equal one only once the shown value is older than the hold time.
// Times are platform ticks (32-bit milliseconds that wrap).
#include <QString>
#include <QtGlobal>
#include <memory>

class Tools;

class HoldValueModel
{
public:
    static constexpr qint32 DefaultHoldTime = 1000;
    static constexpr qint16 DefaultDecimals = 4;

    HoldValueModel();
    ~HoldValueModel();

    float shown() const { return m_shown; }
    qint32 HoldTime() const { return m_holdTime; }
    void setHoldTime(qint32 ms) { m_holdTime = ms; }
    qint16 NumDecimalPlaces() const { return m_decimals; }
    void setNumDecimalPlaces(qint16 n) { m_decimals = n; }

    // Whether a value offered at tick now replaces the shown one. The age is
    // the tick difference read as a signed 32-bit number, so a wrap of the
    // counter does not freeze the display.
    bool accepts(float v, quint32 now) const;
    void accept(float v, quint32 at);
    quint32 shownSince() const { return m_shownSince; }

    // The text of a value: fewer than 1 decimal places give the general form
    // (up to 7 significant digits); otherwise exactly that many decimals.
    QString format(float x) const;

private:
    float m_shown = 0.0f;
    qint32 m_holdTime = DefaultHoldTime;
    qint16 m_decimals = DefaultDecimals;
    quint32 m_shownSince = 0;
    mutable std::unique_ptr<Tools> m_tools; // made on first use
};
