#include "LoudspeakerEngine.h"

#include "LocaleNumber.h"
#include "public/Modulo1.h"
#include "public/Public.h"
#include "TavoCommon.h"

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

double LoudspeakerEngine::in(QLineEdit *box) const
{
    return box ? readNumber(box->text()) : 0.0;
}

bool LoudspeakerEngine::out(QLineEdit *box, double value, int decimals) const
{
    if (!box || !std::isfinite(value))
        return false;
    box->setText(decimals < 0 ? plainText(value) : fixed(value, decimals));
    return true;
}

void LoudspeakerEngine::canonical(QLineEdit *box, int decimals) const
{
    if (box)
        out(box, ParseLocaleNumber(box->text()), decimals);
}

void LoudspeakerEngine::ThieleSmallToElectroMechanical()
{
    const double rho = in(b.txtLSROMedium), c = in(b.txtLSSoundSpeed);
    out(b.txtEMMms, rho * sq(c) * sq(in(b.txtTSSd)) / (sq(kTwoPi * in(b.txtTSFS)) * in(b.txtTSVAS)), 4);
    out(b.txtEMCms, 1.0 / (sq(kTwoPi) * sq(in(b.txtTSFS)) * in(b.txtEMMms)), 8);
    out(b.txtEMRms, kTwoPi * in(b.txtTSFS) * in(b.txtEMMms) / in(b.txtTSQms), 4);
    out(b.txtEMBl, std::sqrt(kTwoPi * in(b.txtTSFS) * in(b.txtEMMms) * in(b.txtTSRe) / in(b.txtTSQEs)), 4);
    CalculateElectricalModel();
    CalculateEfficiency();
    canonical(b.txtTSFS, 2);
    for (QLineEdit *box : {b.txtTSQEs, b.txtTSQts, b.txtTSQms, b.txtTSRe, b.txtTSSd})
        canonical(box, 4);
    if (b.txtEMRe && b.txtTSRe)
        b.txtEMRe->setText(b.txtTSRe->text());
    if (b.txtEMSd && b.txtTSSd)
        b.txtEMSd->setText(b.txtTSSd->text());
    if (b.txtERe && b.txtTSRe)
        b.txtERe->setText(b.txtTSRe->text());
}

void LoudspeakerEngine::ElectroMechanicalToThieleSmall()
{
    CalculateElectricalModel();
    const double a = in(b.txtEMMms) / sq(in(b.txtEMBl));
    const double bb = sq(in(b.txtEMBl)) / in(b.txtEMRms);
    out(b.txtTSFS, 1.0 / (kTwoPi * std::sqrt(in(b.txtEMMms) * in(b.txtEMCms))), 2);
    out(b.txtTSQEs, kTwoPi * in(b.txtTSFS) * a * in(b.txtEMRe), 4);
    out(b.txtTSQms, kTwoPi * in(b.txtTSFS) * a * bb, 4);
    out(b.txtTSQts, in(b.txtTSQms) * in(b.txtTSQEs) / (in(b.txtTSQms) + in(b.txtTSQEs)), 4);
    const double rho = in(b.txtLSROMedium), c = in(b.txtLSSoundSpeed);
    out(b.txtTSVAS, rho * sq(c) * sq(in(b.txtEMSd)) / (sq(kTwoPi * in(b.txtTSFS)) * in(b.txtEMMms)), 4);
    CalculateEfficiency();
    canonical(b.txtEMBl, 4);
    canonical(b.txtEMCms, 8);
    for (QLineEdit *box : {b.txtEMMms, b.txtEMRms, b.txtEMSd, b.txtEMRe})
        canonical(box, 4);
}

void LoudspeakerEngine::CalculateElectricalModel()
{
    if (!out(b.txtECMES, in(b.txtEMMms) / sq(in(b.txtEMBl)), 8))
        return;
    if (!out(b.txtERes, sq(in(b.txtEMBl)) / in(b.txtEMRms), 8))
        return;
    out(b.txtELCes, in(b.txtEMCms) * sq(in(b.txtEMBl)), 8);
}

void LoudspeakerEngine::CalculateEfficiency()
{
    m_efficiencyValid = false;
    const double eta = in(b.txtLSROMedium) * sq(in(b.txtEMBl)) * sq(in(b.txtTSSd))
                       / (kTwoPiEff * in(b.txtLSSoundSpeed) * in(b.txtTSRe) * sq(in(b.txtEMMms)));
    // The logarithm of zero or of a negative efficiency has no value.
    if (!(eta > 0) || !out(b.txtLSSPL, 10.0 * std::log10(eta) + kReferenceLevel, -1))
        return;
    m_efficiencyValid = out(b.txtLSEff, 100.0 * eta, 4);
}

void LoudspeakerEngine::QtsRule()
{
    const double qms = in(b.txtTSQms), qes = in(b.txtTSQEs);
    out(b.txtTSQts, qms * qes / (qms + qes), 4);
}

void LoudspeakerEngine::QmsRule()
{
    const double qes = in(b.txtTSQEs), qts = in(b.txtTSQts);
    out(b.txtTSQms, qes * qts / (qes - qts), 4);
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
