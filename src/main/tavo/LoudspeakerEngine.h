#pragma once
// The loudspeaker parameter conversions that the virtual loudspeaker and the
// advanced parameters dialogs run over their parameter boxes: Thiele-Small to
// electro-mechanical and back, the electrical equivalent and the efficiency.
//
// Each box holds its value at full precision and shows it with the decimals
// of its quantity (fewer when the box is too narrow for them). A step reads
// the values held, so nothing is computed from a rounded text; a box whose
// text the operator changed holds the number typed. A step whose result is
// not a finite number (a zero divisor, the root or logarithm of a negative
// number) leaves its box as it was, and the conversion goes on with the next.
#include <QHash>
#include <QMetaObject>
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
    // Whenever the electrical-model Re box changes, the Thiele-Small Re box
    // takes its value and the electro-mechanical Re box then takes that.
    explicit LoudspeakerEngine(const SpeakerBoxes &boxes);
    ~LoudspeakerEngine();
    LoudspeakerEngine(const LoudspeakerEngine &) = delete;
    LoudspeakerEngine &operator=(const LoudspeakerEngine &) = delete;

    void ThieleSmallToElectroMechanical();
    // With electricalModel false the electrical model keeps the values it
    // holds (what the amplifier gave when the dialog opened).
    void ElectroMechanicalToThieleSmall(bool electricalModel = true);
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

    // The box holds the value and shows it.
    void show(QLineEdit *box, double value);
    // The value the box holds: the one last written, at full precision, or
    // the number the operator typed over it (0 for none).
    double value(QLineEdit *box) const;
    // Whether the operator changed the box's text since it was last written.
    bool edited(QLineEdit *box) const;
    // The box takes the value and the text of another (Re and Sd each stand
    // in two boxes).
    void copy(QLineEdit *from, QLineEdit *to);

private:
    double in(QLineEdit *box) const { return value(box); }
    // Holds and shows the value; false, box untouched, when it is not finite.
    bool out(QLineEdit *box, double value);
    void canonical(QLineEdit *box);
    // The decimals the box shows its quantity with (-1: the shortest text).
    int decimalsOf(const QLineEdit *box) const;

    struct Held
    {
        double value = 0;
        QString text;
    };

    SpeakerBoxes b;
    QHash<const QLineEdit *, Held> m_held;
    QMetaObject::Connection m_reFollows;
    bool m_efficiencyValid = true;
};

// The text of a number as a box shows it: with the decimals asked for (-1:
// the shortest text), and fewer where the box is too narrow for them, so the
// whole number shows.
QString fittingText(const QLineEdit *box, double value, int decimals);

} // namespace tavoeditors
