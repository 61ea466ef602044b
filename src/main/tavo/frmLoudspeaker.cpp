#include "frmLoudspeaker.h"

#include "public/Modulo1.h"
#include "MonitorLook.h"
#include "public/Public.h"
#include "SpeakerPanel.h"
#include "TAVOChannelSetting.h"
#include "TavoCommon.h"
#include "Ui.h"
#include "controls/ctlStatusButton.h"
#include "ocxTeranox.h"

#include "ElettricalLSParams.h"
#include "ElettroMechanicalLSParams.h"
#include "SpeakerModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <Twips.h>

#include <array>

using namespace tavoeditors;

frmLoudspeaker::frmLoudspeaker()
    : TavoDialog(QStringLiteral("frmLoudspeaker"), QStringLiteral("Virtual Speaker Parameters"))
{
    const QSizeF panel = speakerPanelSize();
    m_b = buildSpeakerPanel(this, QPointF(8 * 15.0, 8 * 15.0), {});
    m_engine = std::make_unique<LoudspeakerEngine>(m_b);
    const double y = 8 + panel.height() / 15.0 + 8;
    const double w = 16 + panel.width() / 15.0;
    addSafeButton(px(8, y, 0, 0));
    addErrorLabel(px(8, y + 58, w - 16, 18), Qt::AlignCenter);
    const double bx = w - 8 - 3 * 80 - 16;
    addButton("cmdConfirm", QStringLiteral("Apply"), px(bx, y + 16, 80, 26), [this] { cmdConfirm_Click(); });
    addButton("cmdOk", QStringLiteral("Ok"), px(bx + 88, y + 16, 80, 26), [this] { cmdOk_Click(); });
    addButton("cmdCancel", QStringLiteral("Cancel"), px(bx + 176, y + 16, 80, 26), [this] { cmdCancel_Click(); });
    setFixedSize(twips::toPixels(px(0, 0, w, y + 84).size()));
    monitor::settleFonts(this);
    hookBoxes();
}

void frmLoudspeaker::hookBoxes()
{
    LoudspeakerEngine *e = m_engine.get();
    SpeakerBoxes &b = m_b;
    const auto filter = &LoudspeakerEngine::FilterSpeakerKey;
    auto both = [filter](QLineEdit *box, std::function<void()> run) {
        hookBox(box, {filter, run, run, {}});
    };
    auto toEm = [e] { e->ThieleSmallToElectroMechanical(); };
    auto toTs = [e] { e->ElectroMechanicalToThieleSmall(); };
    both(b.txtTSFS, toEm);
    both(b.txtTSVAS, toEm);
    for (QLineEdit *q : {b.txtTSQEs, b.txtTSQms})
        both(q, [e] { e->QtsRule(); e->ThieleSmallToElectroMechanical(); });
    hookBox(b.txtTSQts, {filter, [e] { e->QmsRule(); e->ThieleSmallToElectroMechanical(); }, {}, {}});
    both(b.txtTSSd, [&b, e] { b.txtEMSd->setText(b.txtTSSd->text()); e->ThieleSmallToElectroMechanical(); });
    both(b.txtTSRe, [&b, e] {
        b.txtEMRe->setText(b.txtTSRe->text());
        b.txtERe->setText(b.txtTSRe->text());
        e->ThieleSmallToElectroMechanical();
    });
    for (QLineEdit *em : {b.txtEMMms, b.txtEMCms, b.txtEMRms, b.txtEMBl})
        both(em, toTs);
    both(b.txtEMSd, [&b, e] { b.txtTSSd->setText(b.txtEMSd->text()); e->ElectroMechanicalToThieleSmall(); });
    both(b.txtEMRe, [&b, e] {
        ValidateRange(b.txtEMRe, 50, 0.2);
        b.txtTSRe->setText(b.txtEMRe->text());
        b.txtERe->setText(b.txtTSRe->text());
        e->ElectroMechanicalToThieleSmall();
    });
    both(b.txtLSSoundSpeed, [&b, e] { e->ElectroMechanicalToThieleSmall(); ValidateRange(b.txtLSSoundSpeed, 500, 250); });
    both(b.txtLSROMedium, [&b, e] { e->ElectroMechanicalToThieleSmall(); ValidateRange(b.txtLSROMedium, 2, 0.5); });
    hookBox(b.txtERe, {{}, [&b] {
                           b.txtEMRe->setText(b.txtERe->text());
                           b.txtTSRe->setText(b.txtERe->text());
                       },
                       {}, {}});
}

void frmLoudspeaker::SetParameters(const TAVOChannelSetting &setting)
{
    const SpeakerModel &m = *setting.SpeakerMode();
    // Each single goes through its shortest text, so the double holds the
    // decimal value the single shows.
    auto value = [](float v) { return readNumber(plainSingle(v)); };
    Re = value(m.Re());
    Sd = value(m.Sd());
    Cmes = value(m.Elettrical()->Cmes());
    LCes = value(m.Elettrical()->Lces());
    Res = value(m.Elettrical()->Res());
    Rms = value(m.ElettroMechanical()->Rms());
    Mms = value(m.ElettroMechanical()->Mms());
    Bl = value(m.ElettroMechanical()->Bl());
    Cms = value(m.ElettroMechanical()->Cms());
    SoundSpeed = value(m.SoundSpeed());
    RoMedium = value(m.RoMediumDensity());
    ensureLoaded();
    m_engine->ElectroMechanicalToThieleSmall();
    m_btSafe->setStatus(setting.SafeMode());
}

void frmLoudspeaker::onLoad()
{
    SpeakerBoxes &b = m_b;
    b.txtTSSd->setText(plainText(Sd));
    b.txtTSRe->setText(plainText(Re));
    b.txtECMES->setText(plainText(Cmes));
    b.txtELCes->setText(plainText(LCes));
    b.txtERes->setText(plainText(Res));
    b.txtERe->setText(plainText(Re));
    b.txtEMCms->setText(plainText(Cms));
    b.txtEMBl->setText(plainText(Bl));
    b.txtEMMms->setText(plainText(Mms));
    b.txtEMRms->setText(plainText(Rms));
    b.txtEMSd->setText(plainText(Sd));
    b.txtEMRe->setText(plainText(Re));
    b.txtLSSoundSpeed->setText(plainText(SoundSpeed));
    b.txtLSROMedium->setText(plainText(RoMedium));
    for (int i = 0; i < 2; ++i) {
        ValidateRange(b.txtEMRe, 50, 0.2);
        b.txtTSRe->setText(b.txtEMRe->text());
        b.txtERe->setText(b.txtTSRe->text());
        m_engine->ElectroMechanicalToThieleSmall();
    }
    m_lblError->hide();
}

void frmLoudspeaker::cmdConfirm_Click()
{
    guardedApply([&] {
        const SpeakerBoxes &b = m_b;
        Re = ParseLocaleNumber(b.txtTSRe->text());
        Sd = ParseLocaleNumber(b.txtTSSd->text());
        Qes = ParseLocaleNumber(b.txtTSQEs->text());
        Qts = ParseLocaleNumber(b.txtTSQts->text());
        Qms = ParseLocaleNumber(b.txtTSQms->text());
        Vas = ParseLocaleNumber(b.txtTSVAS->text());
        Fs = ParseLocaleNumber(b.txtTSFS->text());
        // A level or efficiency without a finite value is never sent.
        if (!ValidateSpeakerFields(b.txtECMES, b.txtERe, b.txtERes, b.txtELCes) || !m_engine->efficiencySendable()) {
            m_lblError->show();
            m_confirmed = false;
            return;
        }
        m_lblError->hide();
        const qint16 id = AmplifierId(), ch = Channel();
        if (!safeModeForSend())
            return;
        m_confirmed = true;
        auto value = [](QLineEdit *box) { return ParseLocaleNumber(box->text()); };
        // The sends wait, and the dialog may be destroyed meanwhile: what the
        // TAVO window is told afterwards is copied out first.
        const std::array<double, 7> model = {Re, Sd, Qes, Qms, Vas, Qts, Fs};
        sendValues(id, ch,
                   {{&ocxTeranox::SetTAVOChSpeakModeECMES, value(b.txtECMES)},
                    {&ocxTeranox::SetTAVOChSpeakModeELCES, value(b.txtELCes)},
                    {&ocxTeranox::SetTAVOChSpeakModeERe, value(b.txtERes)},
                    {&ocxTeranox::SetTAVOChSpeakModeEMBl, value(b.txtEMBl)},
                    {&ocxTeranox::SetTAVOChSpeakModeEMCMS, value(b.txtEMCms)},
                    {&ocxTeranox::SetTAVOChSpeakModeEMMMS, value(b.txtEMMms)},
                    {&ocxTeranox::SetTAVOChSpeakModeEMRms, value(b.txtEMRms)},
                    {&ocxTeranox::SetTAVOChSpeakModeSoundSpeed, value(b.txtLSSoundSpeed)},
                    {&ocxTeranox::SetTAVOChSpeakModeRoMedium, value(b.txtLSROMedium)},
                    {&ocxTeranox::SetTAVOChSpeakModeSPL, value(b.txtLSSPL)},
                    {&ocxTeranox::SetTAVOChSpeakModeRe, value(b.txtERe)},
                    {&ocxTeranox::SetTAVOChSpeakModeSD, value(b.txtEMSd)},
                    {&ocxTeranox::SetTAVOChSpeakModeReEff, value(b.txtLSEff)}});
        QWidget *tavo = nullptr;
        if (FindOpenForm(QStringLiteral("frmAmpTAVO"), id, ch, tavo) && tavo)
            QMetaObject::invokeMethod(tavo, "UpdateLoudSpeakerParameters", Q_ARG(double, model[0]),
                                      Q_ARG(double, model[1]), Q_ARG(double, model[2]), Q_ARG(double, model[3]),
                                      Q_ARG(double, model[4]), Q_ARG(double, model[5]), Q_ARG(double, model[6]));
    });
}

void frmLoudspeaker::cmdOk_Click()
{
    applyAndClose([this] { cmdConfirm_Click(); });
}

void frmLoudspeaker::cmdCancel_Click()
{
    cancel();
}
