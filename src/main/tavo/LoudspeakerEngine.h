#pragma once
// The loudspeaker parameter conversions that the virtual loudspeaker and the
// advanced parameters dialogs run over their parameter boxes: Thiele-Small to
// electro-mechanical and back, the electrical equivalent and the efficiency.
//
// Each box holds its value at full precision and shows it with the decimals
// of its quantity (fewer when the box is too narrow for them). A step reads
// the values held, so nothing is computed from a rounded text; a box whose
// text the operator changed holds the number typed. A step that cannot be
// computed (it divides by zero, takes the square root of a negative number
// or the logarithm of an efficiency not above zero, or reads or gives a
// value beyond what the amplifier's single-precision numbers hold) leaves its
// box as it was and says why; the conversion goes on with the next step.
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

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

// Why a step of the conversions gives no figure.
enum class SpeakerFault
{
    NotASingle,     // a value read or given is beyond what a single holds
    DivisionByZero, // what the step divides by is 0
    RootOfNegative, // the step takes the square root of a negative number
    NoLevel,        // the efficiency is not above 0: its logarithm, the level, has none
};

// A figure that could not be had.
struct SpeakerProblem
{
    SpeakerFault fault = SpeakerFault::NotASingle;
    // The box whose figure the step gives (for a value to be sent that no
    // single holds, that box itself).
    QLineEdit *result = nullptr;
    // The box whose value stands in the way; none where it is a sum or a
    // difference of two (Qts and Qms divide by one).
    QLineEdit *cause = nullptr;
    // For the operator: what stands in the way, naming the boxes.
    QString why;
};
using SpeakerOutcome = std::optional<SpeakerProblem>;

// Whether a value goes to the amplifier as it is: finite and within a single.
bool fitsSingle(double value);

class LoudspeakerEngine
{
public:
    // Whenever the electrical-model Re box changes, the Thiele-Small Re box
    // takes its value and the electro-mechanical Re box then takes that.
    explicit LoudspeakerEngine(const SpeakerBoxes &boxes);
    ~LoudspeakerEngine();
    LoudspeakerEngine(const LoudspeakerEngine &) = delete;
    LoudspeakerEngine &operator=(const LoudspeakerEngine &) = delete;

    // Each returns the first step that gave no figure (none: every step did).
    SpeakerOutcome ThieleSmallToElectroMechanical();
    // With electricalModel false the electrical model keeps the values it
    // holds (what the amplifier gave when the dialog opened).
    SpeakerOutcome ElectroMechanicalToThieleSmall(bool electricalModel = true);
    // Both end at the first step that gives no figure.
    SpeakerOutcome CalculateElectricalModel();
    SpeakerOutcome CalculateEfficiency();
    // Qts from Qes and Qms; Qms from Qes and Qts.
    SpeakerOutcome QtsRule();
    SpeakerOutcome QmsRule();

    // What stands in the way of sending the model the boxes show: the first
    // step of the Qts or Qms rule and of the last conversion that gave no
    // figure (a box it left still shows an older one), else the first of the
    // boxes to be sent whose value no single holds. None: the model can go.
    // A conversion that gives every figure lifts what an earlier one found;
    // one from the electro-mechanical side also rewrites Qts.
    SpeakerOutcome refusal(const QList<QLineEdit *> &sent) const;
    // The quantity a box holds, as the operator is told it ("Vas").
    QString quantity(const QLineEdit *box) const;

    // The key filter of the parameter boxes (Enter is left for the caller's
    // conversion).
    static void FilterSpeakerKey(qint16 &keyAscii);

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
    // One step: the boxes it reads, those of them it divides by (any one
    // holding 0 makes the divisor 0) and those whose product it takes the
    // square root of; the figure is computed only when none stands in the way.
    // The level is the logarithm of the efficiency, whose sign is that of
    // the product of the logarithm boxes.
    struct Step
    {
        QList<QLineEdit *> reads;
        QList<QLineEdit *> divisors = {};
        QList<QLineEdit *> root = {};
        QList<QLineEdit *> logarithm = {};
    };
    SpeakerOutcome step(QLineEdit *result, const Step &s, const std::function<double()> &figure);
    // x y / (x + y), or x y / (x - y) with sum false: Qts from Qms and Qes,
    // Qms from Qes and Qts.
    SpeakerOutcome quotient(QLineEdit *result, QLineEdit *x, QLineEdit *y, bool sum);

    // What the operator typed is what a conversion works from: held with its
    // text, so that typing the text a box had before, after a value the
    // conversion could not take, is an edit of its own.
    void holdTyped();
    double in(QLineEdit *box) const { return value(box); }
    // Holds and shows the value; false, box untouched, when no single holds it.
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
    // What the last Qts or Qms rule and the last conversion found.
    SpeakerOutcome m_ruleProblem;
    SpeakerOutcome m_conversionProblem;
};

// The text of a number as a box shows it: with the decimals asked for (-1:
// the shortest text), and fewer where the box is too narrow for them, so the
// whole number shows.
QString fittingText(const QLineEdit *box, double value, int decimals);

} // namespace tavoeditors
