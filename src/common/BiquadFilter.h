#pragma once
// One second-order section: coefficients a1, a2, b0, b1, b2 and a spare sixth
// one (stored and copied, read by nobody). A new section passes the signal
// through unchanged.
#include <QList>
#include <array>
#include <memory>

class BiquadFilter
{
public:
    static constexpr int kCoefficients = 6;

    BiquadFilter() = default;
    BiquadFilter(const BiquadFilter &) = delete;
    BiquadFilter &operator=(const BiquadFilter &) = delete;

    // A copy of the six coefficients, positions 0..5.
    QList<float> GetArray() const;
    // Takes positions 0..5 in ascending order. An array that lacks a position
    // raises a subscript error there, the positions before it already taken.
    void SetArray(const QList<float> &values);
    std::shared_ptr<BiquadFilter> Clone() const;
    // Index 0..5; any other raises a subscript error.
    void SetBiquadFilter(float value, qint16 index);

private:
    std::array<float, kCoefficients> m_coefficients{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
};
