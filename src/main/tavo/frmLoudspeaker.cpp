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
    // A box converts only when the operator changed it: Enter or leaving it
    // with the text it was given recomputes nothing.
    auto both = [filter, e](QLineEdit *box, std::function<void()> run) {
        auto changed = [e, box, run] {
            if (e->edited(box))
                run();
        };
        hookBox(box, {filter, changed, changed, {}});
    };
    auto toEm = [e] { e->ThieleSmallToElectroMechanical(); };
    auto toTs = [e] { e->ElectroMechanicalToThieleSmall(); };
    both(b.txtTSFS, toEm);
    both(b.txtTSVAS, toEm);
    for (QLineEdit *q : {b.txtTSQEs, b.txtTSQms})
        both(q, [e] { e->QtsRule(); e->ThieleSmallToElectroMechanical(); });
    // Qts is read-only: it never holds an edit to convert from.
    hookBox(b.txtTSQts, {filter, {}, {}, {}});
    both(b.txtTSSd, [&b, e] { e->copy(b.txtTSSd, b.txtEMSd); e->ThieleSmallToElectroMechanical(); });
    both(b.txtTSRe, [&b, e] {
        e->copy(b.txtTSRe, b.txtEMRe);
        e->copy(b.txtTSRe, b.txtERe);
        e->ThieleSmallToElectroMechanical();
    });
    for (QLineEdit *em : {b.txtEMMms, b.txtEMCms, b.txtEMRms, b.txtEMBl})
        both(em, toTs);
    both(b.txtEMSd, [&b, e] { e->copy(b.txtEMSd, b.txtTSSd); e->ElectroMechanicalToThieleSmall(); });
    both(b.txtEMRe, [&b, e] {
        ValidateRange(b.txtEMRe, 50, 0.2);
        e->copy(b.txtEMRe, b.txtTSRe);
        e->copy(b.txtTSRe, b.txtERe);
        e->ElectroMechanicalToThieleSmall();
    });
    both(b.txtLSSoundSpeed, [&b, e] { e->ElectroMechanicalToThieleSmall(); ValidateRange(b.txtLSSoundSpeed, 500, 250); });
    both(b.txtLSROMedium, [&b, e] { e->ElectroMechanicalToThieleSmall(); ValidateRange(b.txtLSROMedium, 2, 0.5); });
    hookBox(b.txtERe, {{}, [&b, e] {
                           e->copy(b.txtERe, b.txtEMRe);
                           e->copy(b.txtERe, b.txtTSRe);
                       },
                       {}, {}});
}

void frmLoudspeaker::SetParameters(const TAVOChannelSetting &setting)
{
    const SpeakerModel &m = *setting.SpeakerMode();
    // Each single as the shortest decimal that is that single: the double
    // goes back to the amplifier as the single it came as.
    auto value = [](float v) { return singleValue(v); };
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
    // The Thiele-Small set is derived; the model itself stays as the
    // amplifier holds it.
    m_engine->ElectroMechanicalToThieleSmall(false);
    m_btSafe->setStatus(setting.SafeMode());
}

void frmLoudspeaker::onLoad()
{
    SpeakerBoxes &b = m_b;
    LoudspeakerEngine &e = *m_engine;
    e.show(b.txtTSSd, Sd);
    e.show(b.txtTSRe, Re);
    e.show(b.txtECMES, Cmes);
    e.show(b.txtELCes, LCes);
    e.show(b.txtERes, Res);
    e.show(b.txtERe, Re);
    e.show(b.txtEMCms, Cms);
    e.show(b.txtEMBl, Bl);
    e.show(b.txtEMMms, Mms);
    e.show(b.txtEMRms, Rms);
    e.show(b.txtEMSd, Sd);
    e.show(b.txtEMRe, Re);
    e.show(b.txtLSSoundSpeed, SoundSpeed);
    e.show(b.txtLSROMedium, RoMedium);
    // An Re out of range is held at the limit, and that is a change.
    if (!ValidateRange(b.txtEMRe, 50, 0.2)) {
        e.copy(b.txtEMRe, b.txtTSRe);
        e.copy(b.txtTSRe, b.txtERe);
        e.ElectroMechanicalToThieleSmall();
    } else {
        e.ElectroMechanicalToThieleSmall(false);
    }
    m_lblError->hide();
}

void frmLoudspeaker::cmdConfirm_Click()
{
    guardedApply([&] {
        const SpeakerBoxes &b = m_b;
        // What the boxes hold, at full precision, never their rounded texts.
        const LoudspeakerEngine &e = *m_engine;
        Re = e.value(b.txtTSRe);
        Sd = e.value(b.txtTSSd);
        Qes = e.value(b.txtTSQEs);
        Qts = e.value(b.txtTSQts);
        Qms = e.value(b.txtTSQms);
        Vas = e.value(b.txtTSVAS);
        Fs = e.value(b.txtTSFS);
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
        auto value = [&e](QLineEdit *box) { return e.value(box); };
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
