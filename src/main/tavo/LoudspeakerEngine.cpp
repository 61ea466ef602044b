#include "LoudspeakerEngine.h"

#include "LocaleNumber.h"
#include "public/Modulo1.h"
#include "public/Public.h"
#include "TavoCommon.h"

#include <ProgramLook.h>

#include <QLineEdit>

#include <cmath>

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
} // namespace

QString fittingText(const QLineEdit *box, double value, int decimals)
{
    const int room = box ? widgets::textRoom(box) : -1;
    const auto fits = [box, room](const QString &text) {
        return room < 0 || box->fontMetrics().horizontalAdvance(text) <= room;
    };
    if (decimals < 0) {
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
    if (b.txtERe && b.txtTSRe && b.txtEMRe) {
        m_reFollows = QObject::connect(b.txtERe, &QLineEdit::textChanged, b.txtERe, [this] {
            copy(b.txtERe, b.txtTSRe);
            copy(b.txtTSRe, b.txtEMRe);
        });
    }
}

LoudspeakerEngine::~LoudspeakerEngine()
{
    QObject::disconnect(m_reFollows);
}

int LoudspeakerEngine::decimalsOf(const QLineEdit *box) const
{
    if (box == b.txtTSFS)
        return 2;
    if (box == b.txtEMCms || box == b.txtECMES || box == b.txtELCes || box == b.txtERes)
        return 8;
    // The medium's figures are shown as given.
    if (box == b.txtLSSoundSpeed || box == b.txtLSROMedium)
        return -1;
    return 4;
}

void LoudspeakerEngine::show(QLineEdit *box, double v)
{
    if (!box)
        return;
    Held held{v, fittingText(box, v, decimalsOf(box))};
    // The text first: a box whose change copies it on reads the value held.
    m_held[box] = held;
    box->setText(held.text);
    m_held[box] = held;
}

double LoudspeakerEngine::value(QLineEdit *box) const
{
    if (!box)
        return 0.0;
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
    if (!box || !std::isfinite(v))
        return false;
    show(box, v);
    return true;
}

void LoudspeakerEngine::canonical(QLineEdit *box)
{
    if (box)
        out(box, value(box));
}

void LoudspeakerEngine::ThieleSmallToElectroMechanical()
{
    const double rho = in(b.txtLSROMedium), c = in(b.txtLSSoundSpeed);
    out(b.txtEMMms, rho * sq(c) * sq(in(b.txtTSSd)) / (sq(kTwoPi * in(b.txtTSFS)) * in(b.txtTSVAS)));
    out(b.txtEMCms, 1.0 / (sq(kTwoPi) * sq(in(b.txtTSFS)) * in(b.txtEMMms)));
    out(b.txtEMRms, kTwoPi * in(b.txtTSFS) * in(b.txtEMMms) / in(b.txtTSQms));
    out(b.txtEMBl, std::sqrt(kTwoPi * in(b.txtTSFS) * in(b.txtEMMms) * in(b.txtTSRe) / in(b.txtTSQEs)));
    CalculateElectricalModel();
    CalculateEfficiency();
    for (QLineEdit *box : {b.txtTSFS, b.txtTSQEs, b.txtTSQts, b.txtTSQms, b.txtTSRe, b.txtTSSd})
        canonical(box);
    copy(b.txtTSRe, b.txtEMRe);
    copy(b.txtTSSd, b.txtEMSd);
    copy(b.txtTSRe, b.txtERe);
}

void LoudspeakerEngine::ElectroMechanicalToThieleSmall(bool electricalModel)
{
    if (electricalModel)
        CalculateElectricalModel();
    const double a = in(b.txtEMMms) / sq(in(b.txtEMBl));
    const double bb = sq(in(b.txtEMBl)) / in(b.txtEMRms);
    out(b.txtTSFS, 1.0 / (kTwoPi * std::sqrt(in(b.txtEMMms) * in(b.txtEMCms))));
    out(b.txtTSQEs, kTwoPi * in(b.txtTSFS) * a * in(b.txtEMRe));
    out(b.txtTSQms, kTwoPi * in(b.txtTSFS) * a * bb);
    out(b.txtTSQts, in(b.txtTSQms) * in(b.txtTSQEs) / (in(b.txtTSQms) + in(b.txtTSQEs)));
    const double rho = in(b.txtLSROMedium), c = in(b.txtLSSoundSpeed);
    out(b.txtTSVAS, rho * sq(c) * sq(in(b.txtEMSd)) / (sq(kTwoPi * in(b.txtTSFS)) * in(b.txtEMMms)));
    CalculateEfficiency();
    for (QLineEdit *box : {b.txtEMBl, b.txtEMCms, b.txtEMMms, b.txtEMRms, b.txtEMSd, b.txtEMRe})
        canonical(box);
}

void LoudspeakerEngine::CalculateElectricalModel()
{
    if (!out(b.txtECMES, in(b.txtEMMms) / sq(in(b.txtEMBl))))
        return;
    if (!out(b.txtERes, sq(in(b.txtEMBl)) / in(b.txtEMRms)))
        return;
    out(b.txtELCes, in(b.txtEMCms) * sq(in(b.txtEMBl)));
}

void LoudspeakerEngine::CalculateEfficiency()
{
    m_efficiencyValid = false;
    const double eta = in(b.txtLSROMedium) * sq(in(b.txtEMBl)) * sq(in(b.txtTSSd))
                       / (kTwoPiEff * in(b.txtLSSoundSpeed) * in(b.txtTSRe) * sq(in(b.txtEMMms)));
    // The logarithm of zero or of a negative efficiency has no value.
    if (!(eta > 0) || !out(b.txtLSSPL, 10.0 * std::log10(eta) + kReferenceLevel))
        return;
    m_efficiencyValid = out(b.txtLSEff, 100.0 * eta);
}

void LoudspeakerEngine::QtsRule()
{
    const double qms = in(b.txtTSQms), qes = in(b.txtTSQEs);
    out(b.txtTSQts, qms * qes / (qms + qes));
}

void LoudspeakerEngine::QmsRule()
{
    const double qes = in(b.txtTSQEs), qts = in(b.txtTSQts);
    out(b.txtTSQms, qes * qts / (qes - qts));
}

void LoudspeakerEngine::FilterSpeakerKey(qint16 &keyAscii)
{
    FilterNumericKey(keyAscii);
}

bool LoudspeakerEngine::efficiencySendable() const
{
    if (!m_efficiencyValid || !b.txtLSSPL || !b.txtLSEff)
        return false;
    double spl = 0, eff = 0;
    return platform::numericValue(b.txtLSSPL->text(), &spl) && std::isfinite(spl)
           && platform::numericValue(b.txtLSEff->text(), &eff) && std::isfinite(eff);
}

} // namespace tavoeditors
