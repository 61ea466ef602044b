#pragma once
// The loudspeaker parameter conversions that the virtual loudspeaker and the
// advanced parameters dialogs run over their parameter boxes: Thiele-Small to
// electro-mechanical and back, the electrical equivalent and the efficiency.
//
// The engine works on the texts of the boxes: each step reads its inputs at
// the moment it runs and writes its result with a fixed number of decimals, so
// a later step reads what an earlier one wrote, rounded. A step whose result
// is not a finite number (a zero divisor, the root or logarithm of a negative
// number) leaves its box as it was, and the conversion goes on with the next.
#include <QString>

class QLineEdit;

namespace tavoeditors {

struct SpeakerBoxes
{
    // Thiele-Small
    QLineEdit *txtTSFS = nullptr, *txtTSQEs = nullptr, *txtTSQms = nullptr, *txtTSQts = nullptr,
              *txtTSVAS = nullptr, *txtTSSd = nullptr, *txtTSRe = nullptr;
    // electro-mechanical
    QLineEdit *txtEMMms = nullptr, *txtEMCms = nullptr, *txtEMRms = nullptr, *txtEMBl = nullptr,
              *txtEMSd = nullptr, *txtEMRe = nullptr;
    // calculated electrical model
    QLineEdit *txtECMES = nullptr, *txtELCes = nullptr, *txtERes = nullptr, *txtERe = nullptr;
    // efficiency
    QLineEdit *txtLSSoundSpeed = nullptr, *txtLSROMedium = nullptr, *txtLSSPL = nullptr, *txtLSEff = nullptr;
};

class LoudspeakerEngine
{
public:
    explicit LoudspeakerEngine(const SpeakerBoxes &boxes) : b(boxes) {}

    void ThieleSmallToElectroMechanical();
    void ElectroMechanicalToThieleSmall();
    void CalculateElectricalModel();
    void CalculateEfficiency();
    // Qts from Qes and Qms; Qms from Qes and Qts.
    void QtsRule();
    void QmsRule();

    // Whether the last efficiency gave a finite level and efficiency: when it
    // did not, the boxes still hold older figures, and those must not go to
    // the amplifier.
    bool efficiencyValid() const { return m_efficiencyValid; }

    // The key filter of the parameter boxes (Enter is left for the caller's
    // conversion).
    static void FilterSpeakerKey(qint16 &keyAscii);

    // The boxes and the efficiency's figures read as finite numbers.
    bool efficiencySendable() const;

private:
    double in(QLineEdit *box) const;
    // Writes value with decimals (-1: the plain text); false, box untouched,
    // when the value is not finite.
    bool out(QLineEdit *box, double value, int decimals) const;
    void canonical(QLineEdit *box, int decimals) const;

    SpeakerBoxes b;
    bool m_efficiencyValid = true;
};

} // namespace tavoeditors
