#include "frmLoudspeaker.h"

#include "Modulo1.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "Public.h"
#include "SpeakerPanel.h"
#include "TAVOChannelSetting.h"
#include "TavoCommon.h"
#include "Ui.h"
#include "ctlStatusButton.h"
#include "ocxTeranox.h"

#include "ElettricalLSParams.h"
#include "ElettroMechanicalLSParams.h"
#include "SpeakerModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <Twips.h>

using namespace tavoeditors;

namespace {
QRectF px(double x, double y, double w, double h)
{
    return QRectF(x * 15.0, y * 15.0, w * 15.0, h * 15.0);
}
} // namespace

frmLoudspeaker *frmLoudspeaker::instance()
{
    static QPointer<frmLoudspeaker> one;
    if (!one)
        one = new frmLoudspeaker();
    return one;
}

frmLoudspeaker::frmLoudspeaker() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmLoudspeaker"));
    setWindowTitle(QStringLiteral("Virtual Speaker Parameters"));
    build();
}

frmLoudspeaker::~frmLoudspeaker()
{
    platform::OpenWindows::remove(this);
}

void frmLoudspeaker::build()
{
    applyDialogLook(this);
    const QSizeF panel = speakerPanelSize();
    m_b = buildSpeakerPanel(this, QPointF(8 * 15.0, 8 * 15.0), {});
    m_engine = std::make_unique<LoudspeakerEngine>(m_b);
    const double y = 8 + panel.height() / 15.0 + 8;
    const double w = 16 + panel.width() / 15.0;

    m_btSafe = new ctlStatusButton(this);
    m_btSafe->setObjectName(QStringLiteral("btSafe"));
    m_btSafe->setActivationString(QStringLiteral("On"));
    monitor::moveTo(m_btSafe, 8 * 15.0, y * 15.0);
    connect(m_btSafe, &ctlStatusButton::click, this,
            [this] { requestSafeMode(m_amplifierId, m_channel, !m_btSafe->Status()); });

    m_lblError = monitor::caption(this, QStringLiteral("lblError"), InvalidParameters,
                                  px(8, y + 58, w - 16, 18), Qt::AlignCenter);
    m_lblError->hide();

    const double bx = w - 8 - 3 * 80 - 16;
    const QList<std::pair<const char *, QString>> buttons = {
        {"cmdConfirm", QStringLiteral("Apply")}, {"cmdOk", QStringLiteral("Ok")}, {"cmdCancel", QStringLiteral("Cancel")}};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons[i].second, this);
        b->setObjectName(QString::fromLatin1(buttons[i].first));
        b->setAutoDefault(false);
        monitor::place(b, px(bx + i * 88, y + 16, 80, 26));
    }
    connect(findChild<QPushButton *>(QStringLiteral("cmdConfirm")), &QPushButton::clicked, this,
            &frmLoudspeaker::cmdConfirm_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmdOk")), &QPushButton::clicked, this, &frmLoudspeaker::cmdOk_Click);
    connect(findChild<QPushButton *>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this,
            &frmLoudspeaker::cmdCancel_Click);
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
    if (!m_loaded)
        load();
    m_engine->ElectroMechanicalToThieleSmall();
    m_btSafe->setStatus(setting.SafeMode());
}

void frmLoudspeaker::load()
{
    m_loaded = true;
    platform::OpenWindows::add(this);
    PlaceForm(this, m_amplifierId, m_channel);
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

void frmLoudspeaker::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    SaveFormPosition(objectName(), m_amplifierId, m_channel, qRound(twips::fromPixelsX(x())),
                     qRound(twips::fromPixelsY(y())));
    platform::OpenWindows::remove(this);
}

void frmLoudspeaker::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        load();
    QDialog::showEvent(event);
}

void frmLoudspeaker::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    unload();
}

void frmLoudspeaker::done(int r)
{
    QDialog::done(r);
    unload();
}

void frmLoudspeaker::ShowTavoSafeMode(bool value)
{
    m_btSafe->setStatus(value);
}

void frmLoudspeaker::cmdConfirm_Click()
{
    QPointer<frmLoudspeaker> self(this);
    BusyWindow busy(this);
    try {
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
        const qint16 id = m_amplifierId, ch = m_channel;
        const bool safe = requestSafeMode(id, ch, true);
        if (!self)
            return;
        if (!safe) {
            // A refusal leaves nothing confirmed: Ok must not close as if applied.
            m_confirmed = false;
            platform::Ui::msgBox(SafeModeRefused);
            return;
        }
        m_confirmed = true;
        const double values[] = {
            ParseLocaleNumber(b.txtECMES->text()),        ParseLocaleNumber(b.txtELCes->text()),
            ParseLocaleNumber(b.txtERes->text()),         ParseLocaleNumber(b.txtEMBl->text()),
            ParseLocaleNumber(b.txtEMCms->text()),        ParseLocaleNumber(b.txtEMMms->text()),
            ParseLocaleNumber(b.txtEMRms->text()),        ParseLocaleNumber(b.txtLSSoundSpeed->text()),
            ParseLocaleNumber(b.txtLSROMedium->text()),   ParseLocaleNumber(b.txtLSSPL->text()),
            ParseLocaleNumber(b.txtERe->text()),          ParseLocaleNumber(b.txtEMSd->text()),
            ParseLocaleNumber(b.txtLSEff->text())};
        using Setter = bool (ocxTeranox::*)(qint16, qint16, double);
        static const Setter setters[] = {
            &ocxTeranox::SetTAVOChSpeakModeECMES,      &ocxTeranox::SetTAVOChSpeakModeELCES,
            &ocxTeranox::SetTAVOChSpeakModeERe,        &ocxTeranox::SetTAVOChSpeakModeEMBl,
            &ocxTeranox::SetTAVOChSpeakModeEMCMS,      &ocxTeranox::SetTAVOChSpeakModeEMMMS,
            &ocxTeranox::SetTAVOChSpeakModeEMRms,      &ocxTeranox::SetTAVOChSpeakModeSoundSpeed,
            &ocxTeranox::SetTAVOChSpeakModeRoMedium,   &ocxTeranox::SetTAVOChSpeakModeSPL,
            &ocxTeranox::SetTAVOChSpeakModeRe,         &ocxTeranox::SetTAVOChSpeakModeSD,
            &ocxTeranox::SetTAVOChSpeakModeReEff};
        for (size_t i = 0; i < std::size(setters); ++i) {
            QPointer<ocxTeranox> control = host().control;
            if (control)
                (control->*setters[i])(id, ch, values[i]);
        }
        QWidget *tavo = nullptr;
        if (FindOpenForm(QStringLiteral("frmAmpTAVO"), id, ch, tavo) && tavo)
            QMetaObject::invokeMethod(tavo, "UpdateLoudSpeakerParameters", Q_ARG(double, Re), Q_ARG(double, Sd),
                                      Q_ARG(double, Qes), Q_ARG(double, Qms), Q_ARG(double, Vas), Q_ARG(double, Qts),
                                      Q_ARG(double, Fs));
    } catch (const std::exception &e) {
        platform::Ui::msgBox(QString::fromUtf8(e.what()), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    }
}

void frmLoudspeaker::cmdOk_Click()
{
    QPointer<frmLoudspeaker> self(this);
    cmdConfirm_Click();
    if (self && m_confirmed)
        accept();
}

void frmLoudspeaker::cmdCancel_Click()
{
    m_confirmed = false;
    reject();
}
