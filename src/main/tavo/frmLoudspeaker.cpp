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
    // Two lines: a refusal names the box and why.
    addErrorLabel(px(8, y + 54, w - 16, 36), Qt::AlignCenter);
    m_lblError->setWordWrap(true);
    const double bx = w - 8 - 3 * 80 - 16;
    addButton("cmdConfirm", QStringLiteral("Apply"), px(bx, y + 16, 80, 26), [this] { cmdConfirm_Click(); });
    addButton("cmdOk", QStringLiteral("Ok"), px(bx + 88, y + 16, 80, 26), [this] { cmdOk_Click(); });
    addButton("cmdCancel", QStringLiteral("Cancel"), px(bx + 176, y + 16, 80, 26), [this] { cmdCancel_Click(); });
    setFixedSize(twips::toPixels(px(0, 0, w, y + 98).size()));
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
    // The medium converts as typed and is then held to its range; a value
    // brought to a limit converts again, so that what the boxes show, and
    // what goes out, is the model of the value held.
    auto medium = [e](QLineEdit *box, double maximum, double minimum) {
        return [e, box, maximum, minimum] {
            e->ElectroMechanicalToThieleSmall();
            if (!ValidateRange(box, maximum, minimum))
                e->ElectroMechanicalToThieleSmall();
        };
    };
    both(b.txtLSSoundSpeed, medium(b.txtLSSoundSpeed, 500, 250));
    both(b.txtLSROMedium, medium(b.txtLSROMedium, 2, 0.5));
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
        // The model goes to the amplifier, the Thiele-Small set to the TAVO window.
        const QList<std::pair<ValueSetter, QLineEdit *>> model = {
            {&ocxTeranox::SetTAVOChSpeakModeECMES, b.txtECMES},
            {&ocxTeranox::SetTAVOChSpeakModeELCES, b.txtELCes},
            {&ocxTeranox::SetTAVOChSpeakModeERe, b.txtERes},
            {&ocxTeranox::SetTAVOChSpeakModeEMBl, b.txtEMBl},
            {&ocxTeranox::SetTAVOChSpeakModeEMCMS, b.txtEMCms},
            {&ocxTeranox::SetTAVOChSpeakModeEMMMS, b.txtEMMms},
            {&ocxTeranox::SetTAVOChSpeakModeEMRms, b.txtEMRms},
            {&ocxTeranox::SetTAVOChSpeakModeSoundSpeed, b.txtLSSoundSpeed},
            {&ocxTeranox::SetTAVOChSpeakModeRoMedium, b.txtLSROMedium},
            {&ocxTeranox::SetTAVOChSpeakModeSPL, b.txtLSSPL},
            {&ocxTeranox::SetTAVOChSpeakModeRe, b.txtERe},
            {&ocxTeranox::SetTAVOChSpeakModeSD, b.txtEMSd},
            {&ocxTeranox::SetTAVOChSpeakModeReEff, b.txtLSEff}};
        Re = e.value(b.txtTSRe);
        Sd = e.value(b.txtTSSd);
        Qes = e.value(b.txtTSQEs);
        Qts = e.value(b.txtTSQts);
        Qms = e.value(b.txtTSQms);
        Vas = e.value(b.txtTSVAS);
        Fs = e.value(b.txtTSFS);
        QList<QLineEdit *> sent = {b.txtTSRe, b.txtTSSd, b.txtTSQEs, b.txtTSQts, b.txtTSQms, b.txtTSVAS, b.txtTSFS};
        for (const auto &row : model)
            sent.append(row.second);
        // A model with a figure that could not be had, or a value that would
        // not reach the amplifier as shown, goes nowhere: the boxes would
        // show one model while another went out.
        QString refused;
        if (const SpeakerOutcome problem = e.refusal(sent))
            refused = invalidParameters(problem->why);
        else if (!ValidateSpeakerFields(b.txtECMES, b.txtERe, b.txtERes, b.txtELCes))
            refused = InvalidParameters;
        if (!refused.isEmpty()) {
            m_lblError->setText(refused);
            m_lblError->show();
            m_confirmed = false;
            return;
        }
        m_lblError->hide();
        const qint16 id = AmplifierId(), ch = Channel();
        if (!safeModeForSend())
            return;
        m_confirmed = true;
        // The sends wait, and the dialog may be destroyed meanwhile: what they
        // send and what the TAVO window is told afterwards is copied out first.
        QList<std::pair<ValueSetter, double>> sends;
        for (const auto &[setter, box] : model)
            sends.append({setter, e.value(box)});
        const std::array<double, 7> shown = {Re, Sd, Qes, Qms, Vas, Qts, Fs};
        sendValues(id, ch, sends);
        QWidget *tavo = nullptr;
        if (FindOpenForm(QStringLiteral("frmAmpTAVO"), id, ch, tavo) && tavo)
            QMetaObject::invokeMethod(tavo, "UpdateLoudSpeakerParameters", Q_ARG(double, shown[0]),
                                      Q_ARG(double, shown[1]), Q_ARG(double, shown[2]), Q_ARG(double, shown[3]),
                                      Q_ARG(double, shown[4]), Q_ARG(double, shown[5]), Q_ARG(double, shown[6]));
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
