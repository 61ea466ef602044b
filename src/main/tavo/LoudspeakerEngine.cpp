/*
 * Computes loudspeaker parameters from one another while keeping the unrounded number behind each
 * text box. A conversion first records what was typed, then runs a chain of step() calls: each
 * checks its input boxes, computes a figure and writes it through out() and show(), and later
 * steps read it back with in(), so their order matters. m_held is the shared state: it pairs a
 * number with the text shown for it, and a box whose text differs holds a typed value. Problems
 * found are kept in two members, which refusal() consults before the model is sent.
 */
#include "LoudspeakerEngine.h"

#include "LocaleNumber.h"
#include "public/Modulo1.h"
#include "public/Public.h"
#include "TavoCommon.h"

#include <ProgramLook.h>

#include <QLineEdit>

#include <cmath>
#include <limits>

namespace tavoeditors {
namespace {
// 2 pi as the conversions take it (2 x 3.14), and as the efficiency does (6.28).
constexpr double kTwoPi = 2 * 3.14;
constexpr double kTwoPiEff = 6.28;
constexpr double kReferenceLevel = 112.1;

double sq(double v)
{
    return v * v;
}

// Each box's quantity as the operator is told it, and the decimals it is
// shown with (-1: the shortest text; the medium's figures are shown as given).
struct Quantity
{
    QLineEdit *SpeakerBoxes::*box;
    const char *name;
    int decimals;
};
constexpr Quantity kQuantities[] = {
    {&SpeakerBoxes::txtTSFS, "Fs", 2},           {&SpeakerBoxes::txtTSQEs, "Qes", 4},
    {&SpeakerBoxes::txtTSQms, "Qms", 4},         {&SpeakerBoxes::txtTSQts, "Qts", 4},
    {&SpeakerBoxes::txtTSVAS, "Vas", 4},         {&SpeakerBoxes::txtTSSd, "Sd", 4},
    {&SpeakerBoxes::txtTSRe, "Re", 4},           {&SpeakerBoxes::txtEMMms, "Mms", 4},
    {&SpeakerBoxes::txtEMCms, "Cms", 8},         {&SpeakerBoxes::txtEMRms, "Rms", 4},
    {&SpeakerBoxes::txtEMBl, "BL", 4},           {&SpeakerBoxes::txtEMSd, "Sd", 4},
    {&SpeakerBoxes::txtEMRe, "Re", 4},           {&SpeakerBoxes::txtECMES, "Cmes", 8},
    {&SpeakerBoxes::txtELCes, "Lces", 8},        {&SpeakerBoxes::txtERes, "Res", 8},
    {&SpeakerBoxes::txtERe, "Re", 4},            {&SpeakerBoxes::txtLSSoundSpeed, "Sound speed", -1},
    {&SpeakerBoxes::txtLSROMedium, "Ro medium density", -1},
    {&SpeakerBoxes::txtLSSPL, "Ref SPL", 4},     {&SpeakerBoxes::txtLSEff, "Ref eff.", 4},
};

QString beyond(const QString &quantity)
{
    return QStringLiteral("%1 is beyond the largest value the amplifier takes").arg(quantity);
}

QString dividesByZero(const QString &divisor, const QString &result)
{
    return QStringLiteral("%1 is 0, and %2 is computed by dividing by it").arg(divisor, result);
}

// The first step of a conversion that gave no figure; the steps after it
// still run.
struct FirstProblem
{
    SpeakerOutcome first;
    void operator()(SpeakerOutcome o)
    {
        if (!first)
            first = std::move(o);
    }
};
} // namespace

bool fitsSingle(double value)
{
    // NaN needs the isfinite() test: comparing it with the largest float gives false, which would
    // let it through.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    // One so small that its single is 0 would reach the amplifier as 0.
    return value == 0 || static_cast<float>(value) != 0.0f;
}

QString fittingText(const QLineEdit *box, double value, int decimals)
{
    const int room = box ? widgets::textRoom(box) : -1;
    const auto fits = [box, room](const QString &text) {
        return room < 0 || box->fontMetrics().horizontalAdvance(text) <= room;
    };
    if (decimals < 0) {
        // Fifteen significant digits are the most that a double gives back unchanged from decimal
        // text; at 17, 1.18 would show as 1.1799999999999999.
        for (int digits = 15; digits > 1; --digits) {
            const QString text = platform::localeNumber(value, 'g', digits);
            if (fits(text))
                return text;
        }
        return platform::localeNumber(value, 'g', 1);
    }
    for (int d = decimals; d > 0; --d) {
        const QString text = fixed(value, d);
        if (fits(text))
            return text;
    }
    return fixed(value, 0);
}

LoudspeakerEngine::LoudspeakerEngine(const SpeakerBoxes &boxes) : b(boxes)
{
    // The second copy reads what the first has just put in txtTSRe, so their order matters.
    // Neither box written is connected here, so the chain ends after them.
    if (b.txtERe && b.txtTSRe && b.txtEMRe) {
        m_reFollows = QObject::connect(b.txtERe, &QLineEdit::textChanged, b.txtERe, [this] {
            copy(b.txtERe, b.txtTSRe);
            copy(b.txtTSRe, b.txtEMRe);
        });
    }
}

LoudspeakerEngine::~LoudspeakerEngine()
{
    // The slot captures this, and the boxes may outlive the engine; a later text change would then
    // call into a destroyed object.
    QObject::disconnect(m_reFollows);
}

int LoudspeakerEngine::decimalsOf(const QLineEdit *box) const
{
    for (const Quantity &q : kQuantities) {
        if (b.*q.box == box)
            return q.decimals;
    }
    return 4;
}

QString LoudspeakerEngine::quantity(const QLineEdit *box) const
{
    for (const Quantity &q : kQuantities) {
        // The null test matters: a member of b that was not set is null and would match a null
        // box.
        if (box && b.*q.box == box)
            return QString::fromLatin1(q.name);
    }
    return box ? box->objectName() : QString();
}

void LoudspeakerEngine::show(QLineEdit *box, double v)
{
    if (!box)
        return;
    Held held{v, fittingText(box, v, decimalsOf(box))};
    // The text first: a box whose change copies it on reads the value held.
    m_held[box] = held;
    box->setText(held.text);
    // Slots run inside setText() and may alter the record, so it is written again. held is a local
    // copy because an insertion by copy() can move the entries of the hash.
    m_held[box] = held;
}

double LoudspeakerEngine::value(QLineEdit *box) const
{
    if (!box)
        return 0.0;
    // The held number counts only while the box still shows its text. With 0.168365 held and
    // 0.1684 shown, the result is 0.168365; once another text is typed, that text is parsed.
    const auto it = m_held.constFind(box);
    if (it != m_held.cend() && it->text == box->text())
        return it->value;
    return readNumber(box->text());
}

bool LoudspeakerEngine::edited(QLineEdit *box) const
{
    if (!box)
        return false;
    const auto it = m_held.constFind(box);
    // A box that was never written has no record and counts as edited, so holdTyped() picks up its
    // initial text.
    return it == m_held.cend() || it->text != box->text();
}

void LoudspeakerEngine::copy(QLineEdit *from, QLineEdit *to)
{
    if (!from || !to || from == to)
        return;
    const Held held{value(from), from->text()};
    m_held[to] = held;
    if (to->text() != held.text)
        to->setText(held.text);
}

bool LoudspeakerEngine::out(QLineEdit *box, double v)
{
    if (!box || !fitsSingle(v))
        return false;
    show(box, v);
    return true;
}

// Rewrites a typed text with the decimals of its quantity, so 27 becomes 27.00 for Fs where there
// is room, while the number held stays the same. A value that no single holds keeps its text.
void LoudspeakerEngine::canonical(QLineEdit *box)
{
    if (box)
        out(box, value(box));
}

// The first check that fails decides the message. figure() runs only after the checks and before
// step() returns, so callers can capture their locals by reference.
SpeakerOutcome LoudspeakerEngine::step(QLineEdit *result, const Step &s, const std::function<double()> &figure)
{
    const auto fault = [result](SpeakerFault f, QLineEdit *cause, const QString &why) {
        return SpeakerProblem{f, result, cause, why};
    };
    for (QLineEdit *box : s.reads) {
        if (!fitsSingle(in(box)))
            return fault(SpeakerFault::NotASingle, box, beyond(quantity(box)));
    }
    for (QLineEdit *box : s.divisors) {
        if (in(box) == 0)
            return fault(SpeakerFault::DivisionByZero, box, dividesByZero(quantity(box), quantity(result)));
    }
    // A product is negative with an odd number of negative factors; the first
    // of them is named.
    const auto firstNegative = [this](const QList<QLineEdit *> &factors) -> QLineEdit * {
        QLineEdit *first = nullptr;
        bool negative = false;
        for (QLineEdit *box : factors) {
            if (in(box) < 0) {
                negative = !negative;
                first = first ? first : box;
            }
        }
        return negative ? first : nullptr;
    };
    if (QLineEdit *box = firstNegative(s.root))
        return fault(SpeakerFault::RootOfNegative, box,
                     QStringLiteral("%1 is negative, and %2 would be the square root of a negative number")
                         .arg(quantity(box), quantity(result)));
    for (QLineEdit *box : s.logarithm) {
        if (in(box) == 0)
            return fault(SpeakerFault::NoLevel, box,
                         QStringLiteral("%1 is 0: the efficiency is 0 and %2 has no value")
                             .arg(quantity(box), quantity(result)));
    }
    if (QLineEdit *box = firstNegative(s.logarithm))
        return fault(SpeakerFault::NoLevel, box,
                     QStringLiteral("%1 is negative: the efficiency is negative and %2 has no value")
                         .arg(quantity(box), quantity(result)));
    if (!out(result, figure()))
        return fault(SpeakerFault::NotASingle, nullptr,
                     QStringLiteral("%1 would be beyond the largest value the amplifier takes").arg(quantity(result)));
    return std::nullopt;
}

// For Qts, 8.12 and 0.29 give 2.3548 / 8.41 = 0.28; for Qms, 0.29 and 0.28 give 0.0812 / 0.01 =
// 8.12. The divisor is tested here because step() tests boxes one by one, not their sum or
// difference.
SpeakerOutcome LoudspeakerEngine::quotient(QLineEdit *result, QLineEdit *x, QLineEdit *y, bool sum)
{
    const double divisor = sum ? in(x) + in(y) : in(x) - in(y);
    if (fitsSingle(in(x)) && fitsSingle(in(y)) && divisor == 0) {
        const QString twoBoxes =
            QStringLiteral("%1 %2 %3").arg(quantity(x), QLatin1String(sum ? "+" : "-"), quantity(y));
        return SpeakerProblem{SpeakerFault::DivisionByZero, result, nullptr, dividesByZero(twoBoxes, quantity(result))};
    }
    return step(result, {{x, y}}, [&] { return in(x) * in(y) / divisor; });
}

void LoudspeakerEngine::holdTyped()
{
    for (const Quantity &q : kQuantities) {
        QLineEdit *box = b.*q.box;
        // Suppose 0.29 is held, 0 is typed and refused, then 0.29 is typed again: without this
        // record the text would match the old one and edited() would return false.
        if (box && edited(box))
            m_held[box] = {readNumber(box->text()), box->text()};
    }
}

SpeakerOutcome LoudspeakerEngine::ThieleSmallToElectroMechanical()
{
    holdTyped();
    FirstProblem note;
    QLineEdit *const rho = b.txtLSROMedium, *const c = b.txtLSSoundSpeed;
    QLineEdit *const fs = b.txtTSFS, *const mms = b.txtEMMms;
    // Mms comes first because the Cms, Rms and Bl steps read it. With Fs 27, Vas 0.31, Sd
    // 0.168365, density 1.18 and sound speed 345 it is 3981.29 / (169.56^2 x 0.31), about 0.4467.
    // If this step fails, the others use the Mms already in the box.
    note(step(mms, {{rho, c, b.txtTSSd, fs, b.txtTSVAS}, {fs, b.txtTSVAS}}, [&] {
        return in(rho) * sq(in(c)) * sq(in(b.txtTSSd)) / (sq(kTwoPi * in(fs)) * in(b.txtTSVAS));
    }));
    note(step(b.txtEMCms, {{fs, mms}, {fs, mms}}, [&] { return 1.0 / (sq(kTwoPi) * sq(in(fs)) * in(mms)); }));
    note(step(b.txtEMRms, {{fs, mms, b.txtTSQms}, {b.txtTSQms}},
              [&] { return kTwoPi * in(fs) * in(mms) / in(b.txtTSQms); }));
    const QList<QLineEdit *> bl = {fs, mms, b.txtTSRe, b.txtTSQEs};
    // A quotient has the sign of the product of its terms, so the divisor Qes belongs in the root
    // list too. With Re 0.5 and Qes 0.29 added to the figures above, Bl is the root of 130.6,
    // about 11.43.
    note(step(b.txtEMBl, {bl, {b.txtTSQEs}, bl},
              [&] { return std::sqrt(kTwoPi * in(fs) * in(mms) * in(b.txtTSRe) / in(b.txtTSQEs)); }));
    note(CalculateElectricalModel());
    note(CalculateEfficiency());
    for (QLineEdit *box : {b.txtTSFS, b.txtTSQEs, b.txtTSQts, b.txtTSQms, b.txtTSRe, b.txtTSSd})
        canonical(box);
    // Copied after canonical(), so that both boxes show the same text. txtEMRe is written directly
    // because txtERe signals nothing when its text stays the same.
    copy(b.txtTSRe, b.txtEMRe);
    copy(b.txtTSSd, b.txtEMSd);
    copy(b.txtTSRe, b.txtERe);
    // m_ruleProblem stays as it is, because this conversion does not compute Qts.
    m_conversionProblem = note.first;
    return note.first;
}

SpeakerOutcome LoudspeakerEngine::ElectroMechanicalToThieleSmall(bool electricalModel)
{
    holdTyped();
    FirstProblem note;
    if (electricalModel)
        note(CalculateElectricalModel());
    QLineEdit *const rho = b.txtLSROMedium, *const c = b.txtLSSoundSpeed;
    QLineEdit *const fs = b.txtTSFS, *const mms = b.txtEMMms, *const bl = b.txtEMBl;
    // Fs goes first because Qes, Qms and Vas read it. kTwoPi is the same in both directions, so
    // its rounding cancels: Mms 0.4467 and Cms 0.00007786 give about 27 again.
    note(step(fs, {{mms, b.txtEMCms}, {mms, b.txtEMCms}, {mms, b.txtEMCms}},
              [&] { return 1.0 / (kTwoPi * std::sqrt(in(mms) * in(b.txtEMCms))); }));
    // A = Mms / Bl^2 and B = Bl^2 / Rms, as the working values of the model.
    note(step(b.txtTSQEs, {{fs, mms, bl, b.txtEMRe}, {bl}},
              [&] { return kTwoPi * in(fs) * (in(mms) / sq(in(bl))) * in(b.txtEMRe); }));
    // Bl^2 cancels out of the result, but the formula still divides by it, so a Bl of 0 is
    // refused.
    note(step(b.txtTSQms, {{fs, mms, bl, b.txtEMRms}, {bl, b.txtEMRms}},
              [&] { return kTwoPi * in(fs) * (in(mms) / sq(in(bl))) * (sq(in(bl)) / in(b.txtEMRms)); }));
    note(quotient(b.txtTSQts, b.txtTSQms, b.txtTSQEs, true));
    note(step(b.txtTSVAS, {{rho, c, b.txtEMSd, fs, mms}, {fs, mms}}, [&] {
        return in(rho) * sq(in(c)) * sq(in(b.txtEMSd)) / (sq(kTwoPi * in(fs)) * in(mms));
    }));
    note(CalculateEfficiency());
    for (QLineEdit *box : {b.txtEMBl, b.txtEMCms, b.txtEMMms, b.txtEMRms, b.txtEMSd, b.txtEMRe})
        canonical(box);
    // Qts is rewritten here from the Qes and Qms the conversion gave.
    m_ruleProblem.reset();
    m_conversionProblem = note.first;
    return note.first;
}

SpeakerOutcome LoudspeakerEngine::CalculateElectricalModel()
{
    QLineEdit *const mms = b.txtEMMms, *const bl = b.txtEMBl, *const rms = b.txtEMRms;
    // Mms 0.4467, Bl 11.43 and Rms 9.328 give a Cmes of about 0.00342 and a Res of about 14.
    if (SpeakerOutcome p = step(b.txtECMES, {{mms, bl}, {bl}}, [&] { return in(mms) / sq(in(bl)); }))
        return p;
    if (SpeakerOutcome p = step(b.txtERes, {{bl, rms}, {rms}}, [&] { return sq(in(bl)) / in(rms); }))
        return p;
    return step(b.txtELCes, {{b.txtEMCms, bl}}, [&] { return in(b.txtEMCms) * sq(in(bl)); });
}

SpeakerOutcome LoudspeakerEngine::CalculateEfficiency()
{
    QLineEdit *const rho = b.txtLSROMedium, *const bl = b.txtEMBl, *const sd = b.txtTSSd, *const c = b.txtLSSoundSpeed,
                     *const re = b.txtTSRe, *const mms = b.txtEMMms;
    const auto eta = [&] { return in(rho) * sq(in(bl)) * sq(in(sd)) / (kTwoPiEff * in(c) * in(re) * sq(in(mms))); };
    // The efficiency has the sign of rho Bl^2 Sd^2 c Re; its logarithm is the level.
    const Step s{{rho, bl, sd, c, re, mms}, {c, re, mms}, {}, {rho, bl, bl, sd, sd, c, re}};
    // An efficiency of 0.01 gives -20 + 112.1 = 92.1 here and 1 in txtLSEff. Both steps share s,
    // so neither figure is given when the efficiency is not above 0.
    if (SpeakerOutcome p = step(b.txtLSSPL, s, [&] { return 10.0 * std::log10(eta()) + kReferenceLevel; }))
        return p;
    return step(b.txtLSEff, s, [&] { return 100.0 * eta(); });
}

SpeakerOutcome LoudspeakerEngine::QtsRule()
{
    // A success stores an empty outcome and so lifts the problem of an earlier rule. Typed texts
    // need no holdTyped() here, as value() parses them.
    m_ruleProblem = quotient(b.txtTSQts, b.txtTSQms, b.txtTSQEs, true);
    return m_ruleProblem;
}

SpeakerOutcome LoudspeakerEngine::QmsRule()
{
    m_ruleProblem = quotient(b.txtTSQms, b.txtTSQEs, b.txtTSQts, false);
    return m_ruleProblem;
}

void LoudspeakerEngine::FilterSpeakerKey(qint16 &keyAscii)
{
    FilterNumericKey(keyAscii);
}

SpeakerOutcome LoudspeakerEngine::refusal(const QList<QLineEdit *> &sent) const
{
    if (m_ruleProblem)
        return m_ruleProblem;
    if (m_conversionProblem)
        return m_conversionProblem;
    for (QLineEdit *box : sent) {
        if (box && !fitsSingle(value(box)))
            return SpeakerProblem{SpeakerFault::NotASingle, box, box, beyond(quantity(box))};
    }
    return std::nullopt;
}

} // namespace tavoeditors
