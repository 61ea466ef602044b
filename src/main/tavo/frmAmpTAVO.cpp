#include "frmAmpTAVO.h"

#include "LocaleNumber.h"
#include "public/Modulo1.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "PressureControl.h"
#include "ImpedanceControl.h"
#include "PressureModel.h"
#include "public/Public.h"
#include "SpeakerModel.h"
#include "TAVOChannelSetting.h"
#include "TavoAccessCode.h"
#include "SpeakerPanel.h"
#include "TavoCommon.h"
#include "ThieleSmallLSParams.h"
#include "Ui.h"
#include "controls/ctlHoldValue.h"
#include "controls/ctlStatusButton.h"
#include "frmAdvancedTavoParameters.h"
#include "dsp/frmDspEqualizerHost.h"
#include "frmLoudspeaker.h"
#include "frmPressureMode.h"
#include "frmTavoPassword.h"
#include "ocxTeranox.h"

#include <PicToggle.h>
#include <Twips.h>
#include <vexalevmon.h>

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using namespace tavoeditors;

namespace {

// The decimals of the loudspeaker model in the summary.
constexpr int kModelDecimals = 2;

constexpr double kMaxDelay = 1300000;
constexpr double kDelayStep = 1000000.0 / 8000.0;
constexpr double kSampleRate = 96000;
constexpr double kSoundSpeed = 340;
constexpr double kInchPerMm = 0.0393700787;

// Round to whole numbers (or decimals), halves to the even neighbour.
double roundEven(double v, int decimals = 0)
{
    const double f = std::pow(10.0, decimals);
    return std::nearbyint(v * f) / f;
}

PicToggle *lampWithCaption(QWidget *parent, const char *name, const QString &text, double x, double y,
                           monitor::LampColour colour)
{
    PicToggle *l = monitor::lamp(parent, QString::fromLatin1(name), colour, QPointF(x * 15.0, y * 15.0));
    monitor::caption(parent, QStringLiteral("lbl") + QString::fromLatin1(name).mid(3), text, px(x + 16, y - 2, 60, 17));
    return l;
}

QLabel *valueLabel(QWidget *parent, const char *name, const QRectF &tw)
{
    QLabel *l = monitor::readout(parent, QString::fromLatin1(name), tw);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

frmAmpTAVO::frmAmpTAVO(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmAmpTAVO"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TAVO"));
    build();
    platform::OpenWindows::add(this);
}

frmAmpTAVO::~frmAmpTAVO()
{
    platform::OpenWindows::remove(this);
}

void frmAmpTAVO::build()
{
    applyDialogLook(this);
    setFixedSize(twips::toPixels(px(0, 0, 960, 590).size()));

    new monitor::PanelFrame(this, QStringLiteral("fraStatus"), QStringLiteral("Channel 1"), px(8, 8, 236, 300));
    m_btSafe = new ctlStatusButton(this);
    m_btSafe->setObjectName(QStringLiteral("btSafe"));
    m_btSafe->setActivationString(QStringLiteral("On"));
    monitor::moveTo(m_btSafe, 20 * 15.0, 30 * 15.0);
    m_btMute = new ctlStatusButton(this);
    m_btMute->setObjectName(QStringLiteral("btMute"));
    m_btMute->setTitle(QStringLiteral("Mute"));
    m_btMute->setActivationString(QStringLiteral("On"));
    monitor::moveTo(m_btMute, 132 * 15.0, 30 * 15.0);
    connect(m_btSafe, &ctlStatusButton::click, this, &frmAmpTAVO::btSafe_Click);
    connect(m_btMute, &ctlStatusButton::click, this, &frmAmpTAVO::btMute_Click);
    using C = monitor::LampColour;
    m_ledReady = lampWithCaption(this, "ledReady", QStringLiteral("Ready"), 24, 110, C::Green);
    m_ledSignal = lampWithCaption(this, "ledSignal", QStringLiteral("Signal"), 24, 140, C::Green);
    m_ledESave = lampWithCaption(this, "ledESave", QStringLiteral("E. save"), 24, 170, C::Amber);
    m_ledProtect = lampWithCaption(this, "ledProtect", QStringLiteral("Protect"), 132, 110, C::Red);
    m_ledTemp = lampWithCaption(this, "ledTemp", QStringLiteral("Temp"), 132, 140, C::Red);
    m_ledLimit = lampWithCaption(this, "ledLimit", QStringLiteral("Limit"), 132, 170, C::Amber);

    m_cmdAdvanced = new QPushButton(QStringLiteral("Advanced"), this);
    m_cmdAdvanced->setObjectName(QStringLiteral("cmdAdvanced"));
    monitor::place(m_cmdAdvanced, px(20, 264, 212, 30));
    connect(static_cast<QPushButton *>(m_cmdAdvanced), &QPushButton::clicked, this, &frmAmpTAVO::cmdAdvanced_Click);

    buildMeters();
    buildSettings();
    monitor::settleFonts(this);
}

void frmAmpTAVO::buildMeters()
{
    struct Def
    {
        const char *heading, *unit, *meter, *readout, *lamp, *reduction;
        qint16 low, middle;
    };
    static const Def defs[Columns] = {
        {"Input", "V pk", "vmrIV", "lblInputV", nullptr, nullptr, 14, 2},
        {"Pressure", "g/cm2 pk", "vmrPressure", "lblPressure", "ledPressure", "lblLimPressureGR", 14, 2},
        {"Output", "V pk", "vmrOutput", "lblOutput", "ledOutput", "lblLimOutputGR", 14, 2},
        {"Pk Curr.", "A pk", "vmrCurrent", "lblCurrent", "ledCurrent", "lblLimPkCurrentGR", 14, 2},
        {"Avg curr.", "A rms", "vmrRms", "lblRms", "ledRms", "lblLimAvgCurrentGR", 14, 2},
        {"Pk pwr", "W pk", "vmrPower", "lblPower", "ledPower", "lblLimPkPowerGR", 12, 3},
        {"Avg pwr", "W avg", "vmrAvgPower", "lblAvgPower", "ledAvgPower", "lblLimAvgPowerGR", 12, 3},
        {"Excursion", "mm pk", "vmrExcursion", "lblExcursion", "ledExcusion", "lblLimExcursionGR", 12, 3},
        {"Temp", "°C", "vmTemperature", "lblTemp", "ledTempVmr", "lblLimTempGR", 12, 4},
    };
    new monitor::PanelFrame(this, QStringLiteral("fraMeters"), QStringLiteral("Levels"), px(252, 8, 700, 300));
    for (int i = 0; i < Columns; ++i) {
        const Def &d = defs[i];
        const double x = 262 + i * 76.5;
        Meter &m = m_meters[static_cast<size_t>(i)];
        monitor::caption(this, QStringLiteral("lblHeading"), QString::fromLatin1(d.heading), px(x, 22, 70, 15),
                         Qt::AlignCenter, i);
        monitor::caption(this, QStringLiteral("lblUnit"), QString::fromUtf8(d.unit), px(x, 36, 70, 13), Qt::AlignCenter, i)
            ->setProperty("role", QStringLiteral("dim"));
        m.meter = new vexalevmon(this);
        m.meter->setObjectName(QString::fromLatin1(d.meter));
        m.meter->setStati(21);
        m.meter->setStatiBassi(d.low);
        m.meter->setStatiMedi(d.middle);
        m.meter->setAltezza(105);
        m.meter->setColor(widgets::oleRgb(12, 14, 16));
        if (i != Temp) {
            m.meter->setEnableAutoDrop(true);
            m.meter->setTempoScarica(50);
        }
        monitor::moveTo(m.meter, (x + 26) * 15.0, 54 * 15.0);
        m.readout = new ctlHoldValue(this);
        m.readout->setObjectName(QString::fromLatin1(d.readout));
        m.readout->setNumDecimalPlaces(1);
        if (i == AvgPower || i == Temp)
            m.readout->setHoldTime(0);
        monitor::place(m.readout, px(x + 4, 218, 62, 19));
        if (d.lamp) {
            m.lamp = monitor::lamp(this, QString::fromLatin1(d.lamp), monitor::LampColour::Amber,
                                   QPointF((x + 28.5) * 15.0, 246 * 15.0));
            m.reduction = monitor::caption(this, QString::fromLatin1(d.reduction), QStringLiteral("Limit"),
                                           px(x, 266, 70, 15), Qt::AlignCenter);
        }
    }
}

void frmAmpTAVO::buildSettings()
{
    auto unit = [this](const QString &text, const QRectF &tw) {
        monitor::caption(this, QStringLiteral("lblUnit"), text, tw)->setProperty("role", QStringLiteral("dim"));
    };
    auto edit = [this](const char *name, const QRectF &tw) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        monitor::place(e, tw);
        return e;
    };
    // Delay
    new monitor::PanelFrame(this, QStringLiteral("fraDelay"), QStringLiteral("Delay"), px(8, 316, 236, 100));
    m_txtUs = edit("txtDspCh1Delaymsec", px(20, 336, 150, 20));
    m_txtMm = edit("txtDspCh1Delaymm", px(20, 362, 150, 20));
    m_txtInch = edit("txtDspCh1DelayInch", px(20, 388, 150, 20));
    unit(QStringLiteral("us"), px(176, 336, 40, 20));
    unit(QStringLiteral("mm"), px(176, 362, 40, 20));
    unit(QStringLiteral("in"), px(176, 388, 40, 20));
    for (QLineEdit *box : {m_txtUs, m_txtMm, m_txtInch}) {
        std::function<void()> enter = box == m_txtUs ? std::function<void()>([this] { delayUsEnter(); })
                                      : box == m_txtMm ? std::function<void()>([this] { delayMmEnter(); })
                                                       : std::function<void()>([this] { delayInchEnter(); });
        hookBox(box, {&FilterNumericKey, enter, enter, [this, box](bool up) { StepDelay(box, up); }});
    }
    // Input gain
    new monitor::PanelFrame(this, QStringLiteral("fraGain"), QStringLiteral("Input Gain"), px(252, 316, 170, 100));
    monitor::caption(this, QStringLiteral("lblInt"), QStringLiteral("Int"), px(262, 336, 30, 20));
    monitor::caption(this, QStringLiteral("lblExt"), QStringLiteral("Ext"), px(262, 362, 30, 20));
    m_txtIntGain = edit("txtIntGain", px(294, 336, 80, 20));
    m_txtExtGain = edit("txtExtGain", px(294, 362, 80, 20));
    m_txtExtGain->setReadOnly(true);
    lockBox(m_txtExtGain);
    unit(QStringLiteral("dB"), px(380, 336, 30, 20));
    unit(QStringLiteral("dB"), px(380, 362, 30, 20));
    m_lblDspGainCh1 = valueLabel(this, "lblDspGainCh1", px(294, 390, 80, 19));
    hookBox(m_txtIntGain, {&FilterNumericKey, [this] { intGainEnter(); }, {}, {}});
    // Polarity
    new monitor::PanelFrame(this, QStringLiteral("fraPolarity"), QStringLiteral("Polarity"), px(430, 316, 110, 100));
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("+") : QStringLiteral("-"), this);
        o->setObjectName(QStringLiteral("optDspCh1Polarity"));
        monitor::setIndex(o, i);
        o->setAutoExclusive(false);
        monitor::place(o, px(446 + i * 46, 340, 40, 20));
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("LineDspCh1Polarity"));
        monitor::setIndex(line, i);
        line->setStyleSheet(QStringLiteral("background: #ffb000;"));
        monitor::place(line, px(446 + i * 46, 366, 36, 3));
        line->hide();
        m_optPolarity[static_cast<size_t>(i)] = o;
        m_linePolarity[static_cast<size_t>(i)] = line;
        connect(o, &QRadioButton::clicked, this, [this, i] { optDspCh1Polarity_Click(i); });
    }
    // Mode
    new monitor::PanelFrame(this, QStringLiteral("fraMode"), QStringLiteral("Mode"), px(548, 316, 200, 100));
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("Pressure Model") : QStringLiteral("Virtual Speaker Model"), this);
        o->setObjectName(QStringLiteral("optMode"));
        monitor::setIndex(o, i);
        o->setAutoExclusive(false);
        monitor::place(o, px(562, 342 + i * 30, 180, 20));
        m_optMode[static_cast<size_t>(i)] = o;
        connect(o, &QRadioButton::clicked, this, [this, i] { optMode_Click(i); });
    }
    // Equalizer
    new monitor::PanelFrame(this, QStringLiteral("fraEqualizer"), QStringLiteral("Equalizer"), px(756, 316, 196, 100));
    m_imgDspCh1Eq1 = new ClickPicture(this, QStringLiteral("imgDspCh1Eq1"),
                                      equalizerPicture(twips::toPixels(px(0, 0, 172, 66)).size()));
    monitor::place(m_imgDspCh1Eq1, px(768, 338, 172, 66));
    connect(m_imgDspCh1Eq1, &ClickPicture::clicked, this, &frmAmpTAVO::imgDspCh1Eq1_Click);

    // The two model summaries share one place; the chosen mode's is shown.
    m_picSpeakerModel = new QWidget(this);
    m_picSpeakerModel->setObjectName(QStringLiteral("picSpeakerModel"));
    monitor::place(m_picSpeakerModel, px(8, 424, 540, 158));
    new monitor::PanelFrame(m_picSpeakerModel, QStringLiteral("fraSpeakerModel"),
                            QStringLiteral("Virtual Speaker Parameters"), px(0, 0, 540, 158));
    struct Cell
    {
        QLabel **label;
        const char *name, *caption;
    };
    const Cell cells[] = {{&m_lblRE, "lblRE", "Re (Ohm)"}, {&m_lblSd, "lblSd", "Sd (m2)"}, {&m_lblQes, "lblQes", "QEs"},
                          {&m_lblQms, "lblQms", "Qms"},   {&m_lblQts, "lblQts", "Qts"},  {&m_lblFs, "lblFs", "Fs(Hz)"},
                          {&m_lblVAS, "lblVAS", "Vas(m3)"}};
    for (int i = 0; i < 7; ++i) {
        const double x = 12 + (i / 4) * 190, y = 24 + (i % 4) * 30;
        monitor::caption(m_picSpeakerModel, QStringLiteral("lblCaption") + QString::fromLatin1(cells[i].name).mid(3),
                         QString::fromLatin1(cells[i].caption), px(x, y, 70, 20));
        *cells[i].label = valueLabel(m_picSpeakerModel, cells[i].name, px(x + 72, y, 100, 20));
    }
    m_imgLoudSpeaker = new ClickPicture(m_picSpeakerModel, QStringLiteral("imgLoudSpeaker"),
                                        loudspeakerPicture(twips::toPixels(px(0, 0, 120, 120)).size()));
    monitor::place(m_imgLoudSpeaker, px(404, 26, 120, 120));
    connect(m_imgLoudSpeaker, &ClickPicture::clicked, this, &frmAmpTAVO::imgLoudSpeaker_Click);

    m_picPressureModel = new QWidget(this);
    m_picPressureModel->setObjectName(QStringLiteral("picPressureModel"));
    monitor::place(m_picPressureModel, px(8, 424, 540, 158));
    new monitor::PanelFrame(m_picPressureModel, QStringLiteral("fraImpedanceControl"), QStringLiteral("Impedance control"),
                            px(0, 0, 190, 158));
    new monitor::PanelFrame(m_picPressureModel, QStringLiteral("fraPressureControl"), QStringLiteral("Pressure control"),
                            px(198, 0, 200, 158));
    struct PCell
    {
        QLabel **label;
        const char *name, *caption, *unit;
        double x, y;
    };
    const PCell pcells[] = {{&m_lblICAddedRE, "lblICAddedRE", "Added Re", "ohm", 10, 30},
                            {&m_lblICBandwidth, "lblICBandwidth", "Bandwidth", "Hz", 10, 62},
                            {&m_lblPCGain, "lblPCGain", "Gain", "dB", 208, 30},
                            {&m_lblPCSlope, "lblPCSlope", "Slope", "dB/Oct", 208, 62},
                            {&m_lblPCBandwidth, "lblPCBandwidth", "Bandwidth", "Hz", 208, 94}};
    for (const PCell &c : pcells) {
        monitor::caption(m_picPressureModel, QStringLiteral("lblCaption") + QString::fromLatin1(c.name).mid(3),
                         QString::fromLatin1(c.caption), px(c.x, c.y, 62, 20));
        *c.label = valueLabel(m_picPressureModel, c.name, px(c.x + 62, c.y, 70, 20));
        monitor::caption(m_picPressureModel, QStringLiteral("lblUnit"), QString::fromLatin1(c.unit),
                         px(c.x + 136, c.y, 50, 20))
            ->setProperty("role", QStringLiteral("dim"));
    }
    m_imgPressureMode = new ClickPicture(m_picPressureModel, QStringLiteral("imgPressureMode"),
                                         pressurePicture(twips::toPixels(px(0, 0, 120, 120)).size()));
    monitor::place(m_imgPressureMode, px(410, 26, 120, 120));
    connect(m_imgPressureMode, &ClickPicture::clicked, this, &frmAmpTAVO::imgPressureMode_Click);

    // Presets
    new monitor::PanelFrame(this, QStringLiteral("fraPreset"), QStringLiteral("PRESET"), px(556, 424, 396, 158));
    m_txtSelectedPreset = edit("txtSelectedPreset", px(568, 446, 372, 20));
    m_txtSelectedPreset->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *load = new QPushButton(QStringLiteral("Load"), this);
    load->setObjectName(QStringLiteral("cmdLoadPreset"));
    monitor::place(load, px(568, 478, 90, 28));
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    monitor::place(save, px(666, 478, 90, 28));
    connect(load, &QPushButton::clicked, this, &frmAmpTAVO::cmdLoadPreset_Click);
    connect(save, &QPushButton::clicked, this, &frmAmpTAVO::cmdSave_Click);
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("File") : QStringLiteral("Int. EPROM"), this);
        o->setObjectName(QStringLiteral("optPresetFrom"));
        monitor::setIndex(o, i);
        o->setChecked(i == 0);
        monitor::place(o, px(780 + i * 70, 482, 70, 20));
    }
}

void frmAmpTAVO::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        load();
    QWidget::showEvent(event);
}

void frmAmpTAVO::load()
{
    m_loaded = true;
    PlaceForm(this, m_amplifierId, 0);
    m_blnUpdating = true;
    m_channel = 1;
    m_picPressureModel->move(m_picSpeakerModel->pos());
    m_txtUs->setText(QStringLiteral("10"));
    delayUsEnter();
    m_optMode[0]->setChecked(true);
    optMode_Click(0);
    m_blnUpdating = false;
    const bool admin = isAdministrator();
    for (QWidget *w : std::initializer_list<QWidget *>{m_cmdAdvanced, m_optMode[0], m_optMode[1], m_btSafe,
                                                       m_imgPressureMode, m_imgLoudSpeaker})
        w->setEnabled(admin);
}

void frmAmpTAVO::closeEvent(QCloseEvent *event)
{
    if (QPointer<ocxTeranox> c = host().control)
        c->CloseDevice(m_amplifierId);
    SaveFormPosition(this, m_amplifierId, 0);
    platform::OpenWindows::remove(this);
    event->accept();
}

// ---- display ---------------------------------------------------------------

void frmAmpTAVO::ShowTavoSafeMode(bool value)
{
    m_btSafe->setStatus(value);
}

void frmAmpTAVO::UpdateLoudSpeakerParameters(double dblRe, double dblSd, double dblQes, double dblQms, double dblVas,
                                             double dblQts, double dblFs)
{
    // The summary shows the model as it does when the window is filled.
    m_lblRE->setText(fixed(dblRe, kModelDecimals));
    m_lblSd->setText(fixed(dblSd, kModelDecimals));
    m_lblQes->setText(fixed(dblQes, kModelDecimals));
    m_lblQms->setText(fixed(dblQms, kModelDecimals));
    m_lblVAS->setText(fixed(dblVas, kModelDecimals));
    m_lblQts->setText(fixed(dblQts, kModelDecimals));
    m_lblFs->setText(fixed(dblFs, kModelDecimals));
}

void frmAmpTAVO::UpdatePressureMode(double dblAddedRe, double dblIcBandWidth, double dblPcBandWidth, double dblPcGain,
                                    double dblPcSlope)
{
    m_lblICAddedRE->setText(plainText(dblAddedRe));
    m_lblICBandwidth->setText(plainText(dblIcBandWidth));
    m_lblPCBandwidth->setText(plainText(dblPcBandWidth));
    m_lblPCGain->setText(fixed(dblPcGain, 1));
    m_lblPCSlope->setText(plainText(dblPcSlope));
}

void frmAmpTAVO::updateTAVOParams(const TAVOChannelSetting &s)
{
    m_blnUpdating = true;
    m_txtUs->setText(plainText(s.Delay()));
    delayUsEnter();
    m_txtExtGain->setText(plainText(s.ExtGain()));
    m_txtIntGain->setText(plainText(s.IntGain()));
    setGainSum(s.IntGain() + s.ExtGain());
    const int polarity = s.PositivePolarity() ? 0 : 1;
    m_optPolarity[static_cast<size_t>(polarity)]->setChecked(true);
    optDspCh1Polarity_Click(polarity);
    const int mode = s.Mode() == 1 ? 1 : 0;
    m_optMode[static_cast<size_t>(mode)]->setChecked(true);
    optMode_Click(mode);
    if (const auto pm = s.PressureMode()) {
        m_lblICAddedRE->setText(plainSingle(pm->ImpedanceCtrl()->AddedRE()));
        m_lblICBandwidth->setText(plainSingle(pm->ImpedanceCtrl()->Bandwidth()));
        m_lblPCBandwidth->setText(plainSingle(pm->PressureCtrl()->Bandwidth()));
        m_lblPCGain->setText(fixed(pm->PressureCtrl()->FeedBackGain(), 1));
        m_lblPCSlope->setText(plainSingle(pm->PressureCtrl()->Slope()));
    }
    if (const auto sm = s.SpeakerMode()) {
        m_lblSd->setText(fixed(sm->Sd(), kModelDecimals));
        m_lblRE->setText(fixed(sm->Re(), kModelDecimals));
        if (const auto ts = sm->ThieleSmall()) {
            m_lblVAS->setText(fixed(ts->Vas(), kModelDecimals));
            m_lblFs->setText(fixed(ts->Fs(), kModelDecimals));
            m_lblQts->setText(fixed(ts->Qts(), kModelDecimals));
            m_lblQes->setText(fixed(ts->Qes(), kModelDecimals));
            m_lblQms->setText(fixed(ts->Qms(), kModelDecimals));
        }
    }
    m_blnUpdating = false;
}

void frmAmpTAVO::setGainSum(double sum)
{
    m_lblDspGainCh1->setText(fixed(sum, 1));
}

void frmAmpTAVO::AmpInterf_ESaveStatus(bool value)
{
    m_ledESave->setValue(value);
}

float frmAmpTAVO::AmpInterf_ExtGain() const
{
    return static_cast<float>(ParseLocaleNumber(m_txtExtGain->text()));
}

void frmAmpTAVO::AmpInterf_ExtGain(float value)
{
    m_txtExtGain->setText(plainSingle(value));
    setGainSum(ParseLocaleNumber(m_txtIntGain->text()) + value);
}

bool frmAmpTAVO::AmpInterf_SafeMode() const
{
    return m_btSafe->Status();
}

bool frmAmpTAVO::AmpInterf_Mute(qint16 index) const
{
    return index == 0 && m_btMute->Status();
}

void frmAmpTAVO::AmpInterf_Mute(qint16 index, bool value)
{
    if (index == 0)
        m_btMute->setStatus(value);
}

void frmAmpTAVO::AmpInterf_Protection(qint16 index, bool value)
{
    if (index == 0)
        m_ledProtect->setValue(value);
}

void frmAmpTAVO::AmpInterf_Ready(qint16 index, bool value)
{
    if (index == 0)
        m_ledReady->setValue(value);
}

void frmAmpTAVO::AmpInterf_Signal(qint16 index, bool value)
{
    if (index == 0)
        m_ledSignal->setValue(value);
}

void frmAmpTAVO::AmpInterf_ChannelTemp(qint16 index, qint16 value)
{
    if (m_channel != index + 1)
        return;
    SetMeterLevel(m_meters[Temp].meter, value, 80);
    ctlHoldValue *readout = m_meters[Temp].readout;
    // An amplifier that is off or silent has no temperature: the 0 it is
    // pushed then is no reading and must not read as 0.0 degrees.
    if (!m_poweredOn || !m_answering) {
        readout->lblText()->clear();
        return;
    }
    const bool wasBlank = readout->lblText()->text().isEmpty();
    readout->setValue(value);
    if (wasBlank)
        readout->setNumDecimalPlaces(readout->NumDecimalPlaces()); // shows the held value again
}

void frmAmpTAVO::SetMeterLevel(vexalevmon *meter, double value, double fullScale)
{
    const double shown = std::min(value, fullScale);
    meter->setTensione(static_cast<qint16>(roundEven(static_cast<double>(meter->Stati() - 1) * shown / fullScale)));
}

void frmAmpTAVO::AmpInterf_LevmonGroup1(qint16 index, qint16 value)
{
    switch (index) {
    case 0:
        SetMeterLevel(m_meters[Input].meter, value, 10000);
        m_meters[Input].readout->setValue(static_cast<float>(value / 1000.0));
        break;
    case 1:
        SetMeterLevel(m_meters[Pressure].meter, value, 100);
        m_meters[Pressure].readout->setValue(value);
        break;
    case 2:
        SetMeterLevel(m_meters[Output].meter, value, 200);
        m_meters[Output].readout->setValue(value);
        break;
    default:
        break;
    }
}

void frmAmpTAVO::AmpInterf_LevmonGroup2(qint16 index, qint16 value)
{
    switch (index) {
    case 0:
        SetMeterLevel(m_meters[PkCurrent].meter, value, 100);
        m_meters[PkCurrent].readout->setValue(value);
        break;
    case 1:
        SetMeterLevel(m_meters[PkPower].meter, roundEven(value / 2.0), 5000);
        m_meters[PkPower].readout->setValue(static_cast<float>(value / 2.0));
        break;
    case 2:
        SetMeterLevel(m_meters[AvgPower].meter, value, 1000);
        m_meters[AvgPower].readout->setValue(value);
        break;
    case 3:
        SetMeterLevel(m_meters[Excursion].meter, value, 400);
        m_meters[Excursion].readout->setValue(static_cast<float>(value / 10.0));
        break;
    case 4:
        SetMeterLevel(m_meters[AvgCurrent].meter, roundEven(value / 1000.0), 50);
        m_meters[AvgCurrent].readout->setValue(static_cast<float>(value / 1000.0));
        break;
    default:
        break;
    }
}

void frmAmpTAVO::AmpInterf_SetLimiterState(qint16 intClipLimiter, qint16 intPowerLimiter, qint16 intCurrentClamp,
                                           qint16 intCurrentLimiter, qint16 intThermalLimiter,
                                           qint16 intExcursionLimiter)
{
    m_meters[PkCurrent].lamp->setValue(intCurrentClamp != 0);
    m_meters[AvgCurrent].lamp->setValue(intCurrentLimiter != 0);
    m_meters[AvgPower].lamp->setValue(intPowerLimiter != 0);
    m_meters[Output].lamp->setValue(intClipLimiter != 0);
    m_meters[Excursion].lamp->setValue(intExcursionLimiter != 0);
    m_ledLimit->setValue(m_meters[AvgCurrent].lamp->Value() || m_meters[AvgPower].lamp->Value()
                         || m_meters[Excursion].lamp->Value() || m_meters[Output].lamp->Value());
    m_ledTemp->setValue(intThermalLimiter != 0);
    m_meters[Temp].lamp->setValue(intThermalLimiter != 0);
    if (!debugEnabled())
        return;
    m_meters[AvgCurrent].reduction->setText(plainText(intCurrentLimiter));
    m_meters[PkCurrent].reduction->setText(plainText(intCurrentClamp));
    m_meters[AvgPower].reduction->setText(plainText(intPowerLimiter));
    m_meters[Output].reduction->setText(plainText(intClipLimiter));
    m_meters[Temp].reduction->setText(plainText(intThermalLimiter));
    m_meters[Excursion].reduction->setText(plainText(roundEven(intExcursionLimiter / 10.0, 1)));
}

// ---- commands --------------------------------------------------------------

void frmAmpTAVO::btMute_Click()
{
    m_btMute->setStatus(!m_btMute->Status());
    if (QPointer<ocxTeranox> c = host().control)
        c->SetMute(m_amplifierId, m_channel, m_btMute->Status());
}

void frmAmpTAVO::btSafe_Click()
{
    requestSafeMode(m_amplifierId, m_channel, !m_btSafe->Status());
}

void frmAmpTAVO::SnapDelayToSamples()
{
    const double n = roundEven(ParseLocaleNumber(m_txtUs->text()) * kSampleRate / 1000000.0);
    m_txtUs->setText(plainText(roundEven(n * (1000000.0 / kSampleRate))));
}

void frmAmpTAVO::delayUsEnter()
{
    if (!platform::isNumeric(m_txtUs->text()))
        return;
    if (ParseLocaleNumber(m_txtUs->text()) > kMaxDelay)
        m_txtUs->setText(plainText(kMaxDelay));
    m_txtUs->setText(plainText(ParseLocaleNumber(m_txtUs->text())));
    SnapDelayToSamples();
    const double us = ParseLocaleNumber(m_txtUs->text());
    m_txtInch->setText(plainText(roundEven(us / 1000.0 * kSoundSpeed * kInchPerMm, 1)));
    m_txtMm->setText(plainText(roundEven(us / 1000.0 * kSoundSpeed)));
    if (m_blnUpdating)
        return;
    QPointer<frmAmpTAVO> self(this);
    const qint16 id = m_amplifierId, ch = m_channel;
    requestSafeMode(id, ch, true);
    if (!self)
        return;
    double delay = ParseLocaleNumber(m_txtUs->text());
    if (QPointer<ocxTeranox> c = host().control)
        c->SetTAVOChDelay(id, ch, delay);
}

void frmAmpTAVO::delayMmEnter()
{
    if (!platform::isNumeric(m_txtMm->text()))
        return;
    const double mm = ParseLocaleNumber(m_txtMm->text());
    m_txtMm->setText(plainText(mm));
    m_txtUs->setText(plainText(mm / kSoundSpeed * 1000.0));
    delayUsEnter();
}

void frmAmpTAVO::delayInchEnter()
{
    if (!platform::isNumeric(m_txtInch->text()))
        return;
    const double inch = ParseLocaleNumber(m_txtInch->text());
    m_txtInch->setText(plainText(inch));
    const double mm = inch / kInchPerMm;
    m_txtUs->setText(plainText(mm / kSoundSpeed * 1000.0));
    delayUsEnter();
}

void frmAmpTAVO::SetDelayTabStops(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_txtUs, m_txtMm, m_txtInch, m_optPolarity[0], m_optPolarity[1]})
        w->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void frmAmpTAVO::StepDelay(QLineEdit *box, bool up)
{
    QPointer<frmAmpTAVO> self(this);
    SetDelayTabStops(false);
    box->setEnabled(false);
    if (up) {
        if (m_txtUs->text().isEmpty())
            m_txtUs->setText(QStringLiteral("0"));
        m_txtUs->setText(plainText(ParseLocaleNumber(m_txtUs->text()) + kDelayStep));
    } else {
        m_txtUs->setText(plainText(ParseLocaleNumber(m_txtUs->text()) - kDelayStep));
    }
    delayUsEnter();
    if (!self)
        return;
    box->setEnabled(true);
    SetDelayTabStops(true);
    box->setFocus();
}

void frmAmpTAVO::intGainEnter()
{
    if (!platform::isNumeric(m_txtIntGain->text()))
        return;
    if (ParseLocaleNumber(m_txtIntGain->text()) > 20)
        m_txtIntGain->setText(QStringLiteral("20"));
    if (ParseLocaleNumber(m_txtIntGain->text()) < -40)
        m_txtIntGain->setText(QStringLiteral("-40"));
    m_txtIntGain->setText(plainText(ParseLocaleNumber(m_txtIntGain->text())));
    QPointer<frmAmpTAVO> self(this);
    const qint16 id = m_amplifierId, ch = m_channel;
    requestSafeMode(id, ch, true);
    if (!self)
        return;
    if (QPointer<ocxTeranox> c = host().control)
        c->SetTAVOChGain(id, ch, ParseLocaleNumber(m_txtIntGain->text()));
    if (!self)
        return;
    setGainSum(static_cast<double>(static_cast<float>(ParseLocaleNumber(m_txtIntGain->text()))
                                   + static_cast<float>(ParseLocaleNumber(m_txtExtGain->text()))));
    dspeditors::UpdateDspGraph(id, 1);
}

void frmAmpTAVO::optDspCh1Polarity_Click(int index)
{
    for (int i = 0; i < 2; ++i) {
        m_optPolarity[static_cast<size_t>(i)]->setChecked(i == index);
        m_linePolarity[static_cast<size_t>(i)]->setVisible(i == index);
    }
    if (m_blnUpdating)
        return;
    QPointer<frmAmpTAVO> self(this);
    const qint16 id = m_amplifierId, ch = m_channel;
    requestSafeMode(id, ch, true);
    if (QPointer<ocxTeranox> c = host().control)
        c->SetTAVOChPolarity(id, ch, index == 0);
    if (self)
        dspeditors::UpdateDspGraph(id, ch);
}

int frmAmpTAVO::chosenMode() const
{
    return m_optMode[1]->isChecked() ? 1 : 0;
}

void frmAmpTAVO::ShowModePicture()
{
    const bool speaker = chosenMode() == 1;
    m_picSpeakerModel->setVisible(speaker);
    m_picPressureModel->setVisible(!speaker);
    (speaker ? m_picSpeakerModel : m_picPressureModel)->raise();
}

void frmAmpTAVO::optMode_Click(int index)
{
    for (int i = 0; i < 2; ++i)
        m_optMode[static_cast<size_t>(i)]->setChecked(i == index);
    ShowModePicture();
    if (m_blnUpdating) {
        m_mode = index;
        return;
    }
    QPointer<frmAmpTAVO> self(this);
    const qint16 id = m_amplifierId;
    const bool safe = requestSafeMode(id, m_channel, true);
    if (!self)
        return;
    if (safe) {
        m_mode = index;
        if (QPointer<ocxTeranox> c = host().control)
            c->SetTAVOChDSPMode(id, 1, static_cast<qint16>(index == 1 ? 1 : 0));
        return;
    }
    m_blnUpdating = true;
    optMode_Click(m_mode);
    m_blnUpdating = false;
    platform::Ui::msgBox(SafeModeRefused);
}

void frmAmpTAVO::cmdAdvanced_Click()
{
    // The program's one access-code dialog: once confirmed with the default
    // code it keeps that code.
    static QPointer<frmTavoPassword> password;
    if (!password)
        password = new frmTavoPassword();
    QPointer<frmAmpTAVO> self(this);
    password->setConfirmed(false);
    modalRunner()(password);
    if (!self || !password || !password->Confirmed())
        return;
    frmAdvancedTavoParameters *dialog = frmAdvancedTavoParameters::instance();
    dialog->setChannel(m_channel);
    dialog->setAmplifierId(m_amplifierId);
    QString information;
    const std::shared_ptr<TAVOChannelSetting> setting = readChannelSetting(m_amplifierId, &information);
    if (!self)
        return;
    if (setting)
        dialog->SetParameters(*setting, information);
    if (dialog->parentWidget() != this) {
        dialog->setParent(this, Qt::Window);
        monitor::settleFonts(dialog);
    }
    dialog->show();
    dialog->raise();
}

void frmAmpTAVO::imgDspCh1Eq1_Click()
{
    QPointer<frmAmpTAVO> self(this);
    QPointer<frmTavoPassword> password = new frmTavoPassword();
    password->setConfirmed(false);
    password->setCode(accessCode(AccessCodeKind::Equalizer, host().settingsFile));
    modalRunner()(password);
    const bool confirmed = password && password->Confirmed();
    delete password.data();
    if (self && confirmed)
        dspeditors::ShowDSPEq(m_amplifierId, 1);
}

void frmAmpTAVO::imgLoudSpeaker_Click()
{
    QPointer<frmAmpTAVO> self(this);
    const std::shared_ptr<TAVOChannelSetting> setting = readChannelSetting(m_amplifierId);
    if (!self)
        return;
    QPointer<frmLoudspeaker> dialog = frmLoudspeaker::instance();
    dialog->setAmplifierId(m_amplifierId);
    dialog->setChannel(m_channel);
    if (setting)
        dialog->SetParameters(*setting);
    modalRunner()(dialog);
}

void frmAmpTAVO::imgPressureMode_Click()
{
    QPointer<frmAmpTAVO> self(this);
    QPointer<frmPressureMode> dialog = frmPressureMode::instance();
    dialog->setAmplifierId(m_amplifierId);
    dialog->setChannel(m_channel);
    const std::shared_ptr<TAVOChannelSetting> setting = readChannelSetting(m_amplifierId);
    if (!self || !dialog)
        return;
    if (setting)
        dialog->SetParameters(*setting);
    modalRunner()(dialog);
}

void frmAmpTAVO::cmdLoadPreset_Click()
{
    QPointer<frmAmpTAVO> self(this);
    QString name;
    const bool loaded = host().loadPreset && host().loadPreset(m_amplifierId, name);
    if (self && loaded)
        m_txtSelectedPreset->setText(name);
}

void frmAmpTAVO::cmdSave_Click()
{
    QPointer<frmAmpTAVO> self(this);
    QString name;
    const bool saved = host().savePreset && host().savePreset(m_amplifierId, name);
    if (self && saved)
        m_txtSelectedPreset->setText(name);
}
