/*
 * Runs the limiter window of one amplifier channel: builds its controls, fills them from a
 * configuration, shows live readings and sends the user's changes to the control object. The peak
 * and power limiters share their code through the MaxOut and TimeBox records, whose flags choose
 * range and setter. A changed value is brought into range, written back to its box and then sent
 * through survives(), which reports whether the window still exists, because it may be closed
 * while a send waits. m_initialized is false during a fill, so that loaded values are not sent
 * back, while m_blnUpdating and m_stepping hold off handlers during an arrow key step.
 * ensureLoaded() has to run before the faders are filled, and the model's limits have to be set
 * before that.
 */
#include "frmLimiter.h"

#include "Amplifiers.h"
#include "DSPConfig.h"
#include "DspFaces.h"
#include "MathUtils.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Twips.h"
#include "UiFonts.h"
#include "ocxTeranox.h"

#include <GraduedVScale.h>
#include <LocaleNumber.h>
#include <PicToggle.h>
#include <ProgramLook.h>
#include <VexaSlider.h>
#include <vexalevmon.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QFontMetricsF>
#include <QRadioButton>

#include <cmath>
#include <limits>

using monitor::caption;
using monitor::place;

namespace {

constexpr double kPowerLow = 10.0;
constexpr double kPowerHigh = 4000.0;
// One step is 10 W: (4000 - 10) / 399 = 10. Position 19 therefore means 10 + 19 * 10 = 200 W. The
// three values belong together; changing one alone makes the steps uneven numbers.
constexpr qint16 kPowerSteps = 399;
constexpr qint16 kPowerDefaultPosition = 19; // 200 W
constexpr qint16 kROutSteps = 100;

// A twips rectangle from a design laid out in pixels at 96 dpi.
QRectF px(double x, double y, double w, double h)
{
    // An inch has 1440 twips, so at 96 dpi one pixel is 1440 / 96 = 15 twips. The window's 792
    // pixels of width become 11880 twips.
    return QRectF(x * 15.0, y * 15.0, w * 15.0, h * 15.0);
}

QLineEdit *editBox(QWidget *parent, const QString &name, const QString &text, const QRectF &tw)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMaxLength(12);
    place(e, tw);
    return e;
}

QLineEdit *liveBox(QWidget *parent, const QString &name, const QRectF &tw)
{
    QLineEdit *e = editBox(parent, name, QStringLiteral("-"), tw);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // The style sheet set in build() selects the dark look of the live readings by this property.
    e->setProperty("role", QStringLiteral("live"));
    return e;
}

// The factor list: entries chosen, never typed; the window may show any
// factor a record holds.
QComboBox *factorList(QWidget *parent, const QString &name, const QRectF &tw)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setFont(parent->font());
    // An editable list lets setEditText() show a factor that is not an entry, such as X10, while
    // the read-only line edit keeps the user from typing one. This call comes first, because a
    // list that is not editable has no line edit.
    c->setEditable(true);
    c->lineEdit()->setReadOnly(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->addItems({"X2", "X4", "X8", "X16", "X32", "X64"});
    c->setCurrentIndex(0);
    place(c, tw);
    return c;
}

PicToggle *toggle(QWidget *parent, const QString &name, const QRectF &tw, bool value)
{
    auto *t = new PicToggle(parent);
    t->setObjectName(name);
    t->setCheckBoxMode(true);
    place(t, tw);
    const QSize size = twips::toPixels(tw).size();
    t->setUpPicture(dspfaces::toggleFace(size, QStringLiteral("ON"), true));
    t->setDownPicture(dspfaces::toggleFace(size, QStringLiteral("OFF"), false));
    t->setValue(value);
    t->setCursor(Qt::PointingHandCursor);
    return t;
}

VexaSlider *fader(QWidget *parent, const QString &name, const QRectF &tw)
{
    auto *f = new VexaSlider(parent);
    f->setObjectName(name);
    // A change is sent at most every 100 ms while the thumb is dragged.
    f->setTimeRepeat(100);
    place(f, tw);
    return f;
}

GraduedVScale *scale(QWidget *parent, const QString &name, const QRectF &tw, qint32 min, qint32 max,
                     qint16 labelStep, qint16 divStep)
{
    auto *s = new GraduedVScale(parent);
    s->setObjectName(name);
    s->setMinValue(min);
    s->setMaxValue(max);
    s->setLabelStep(labelStep);
    s->setDivStep(divStep);
    place(s, tw);
    return s;
}

// The numbers of a scale whose face is too narrow for them (four digits),
// on the scale's black, right-aligned against its ticks at the values' places.
// The numbers are in the user's digits; the widget names them in its
// "shownTexts" property, as the scales do, for the tests that read a window.
class ScaleNumbers : public QWidget
{
public:
    // Copies the scale's geometry once, so the scale must already be placed. The strip starts 24
    // pixels to the left and is 25 wide, so it overlaps the scale by one pixel column; being
    // stacked under it, the strip leaves the scale's own drawing visible there. Both need the same
    // parent, as stacking and geometry are relative to it.
    ScaleNumbers(QWidget *parent, const GraduedVScale *scale, qint32 step) : QWidget(parent), m_scale(scale), m_step(step)
    {
        setObjectName(QStringLiteral("ScaleNumbers"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QRect r = scale->geometry();
        setGeometry(r.left() - 24, r.top(), 25, r.height());
        stackUnder(const_cast<GraduedVScale *>(scale));
        QStringList texts;
        forEachNumber([&](qint32 v, double) { texts.append(platform::localeWhole(v)); });
        setProperty("shownTexts", texts);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const QFont f = widgets::designFont(QStringLiteral("Arial"), 6);
        p.setFont(f);
        p.setPen(Qt::white);
        const QFontMetricsF fm(f);
        // Each number is centred on its value's height by moving up half the font height, and ends
        // two pixels before the right edge.
        forEachNumber([&](qint32 v, double y) {
            p.drawText(QRectF(0, y - fm.height() / 2.0, width() - 2.0, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                       platform::localeWhole(v));
        });
    }

private:
    // Each value the numbers mark, with its place in pixels.
    template <typename Visit>
    void forEachNumber(Visit &&visit) const
    {
        const ScaleModel &m = m_scale->model();
        // Starts at the first multiple of the step above the minimum: with 10 to 4000 and a step
        // of 500, 10 - 10 + 500 = 500, then 1000 and so on up to 4000. A minimum that is itself a
        // multiple gets no number. The step must be above zero, or the loop would not end.
        for (qint32 v = m.MinValue - m.MinValue % m_step + m_step; v <= m.MaxValue; v += m_step)
            visit(v, twips::toPixelsY(m.y(v)));
    }

    const GraduedVScale *m_scale;
    qint32 m_step;
};

// Separates keys that would type something from those that move or edit. Tab, Backtab and Delete
// are named because they can carry a control character as their text; arrow and function keys have
// none. editKey() leaves the keys refused here to the box.
bool isTextKey(const QKeyEvent *k)
{
    switch (k->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Delete:
        return false;
    default:
        return !k->text().isEmpty();
    }
}

} // namespace

// Returns a reference to one shared function, so a caller can put another in place of the beep;
// the replacement then holds for all limiter windows.
std::function<void()> &frmLimiter::beeper()
{
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

// Only builds the controls. Positions and ranges wait for ensureLoaded(), so that
// setAmplifierType() can set the peak limits in between.
frmLimiter::frmLimiter(ocxTeranox *control, QWidget *owner) : QWidget(owner, Qt::Window), m_control(control)
{
    setObjectName(QStringLiteral("frmLimiter"));
    // Closing also destroys the window. Code that goes on after a send therefore checks a QPointer
    // before it touches a member.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Limiter"));
    build();
    platform::OpenWindows::add(this);
}

frmLimiter::~frmLimiter()
{
    platform::OpenWindows::remove(this);
}

void frmLimiter::build()
{
    monitor::applyPanelLook(this);
    setFont(widgets::designFont(QStringLiteral("Arial"), 8.0));
    setStyleSheet(styleSheet()
                  + QStringLiteral(
                      "QLineEdit[role=\"live\"] { background: #0c0e10; color: #78eb8c; border: 1px solid #4e5560;"
                      "  font-family: 'DejaVu Sans Mono'; font-weight: bold; }"
                      "QLabel#lblWarning { color: #ff5a4a; font-weight: bold; }"
                      "QLabel#lblWarningMessage { color: #ffb000; }"
                      "QLabel[role=\"unit\"] { color: %1; }")
                      .arg(widgets::look::dimCaption().name(QColor::HexRgb)));
    setFixedSize(twips::toPixels(px(0, 0, 792, 352).size()));

    auto unit = [this](const QString &text, const QRectF &tw, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        QLabel *l = caption(this, QStringLiteral("lblUnit"), text, tw, align);
        l->setProperty("role", QStringLiteral("unit"));
        return l;
    };
    const Qt::Alignment centre = Qt::AlignCenter;

    // Peak limiter and power limiter: the same layout side by side.
    for (int k = 0; k < 2; ++k) {
        const bool power = k == 1;
        const double x = power ? 252 : 8;
        new monitor::PanelFrame(this, power ? QStringLiteral("fraPowerLimiter") : QStringLiteral("fraPeakLimiter"),
                                power ? QStringLiteral("Power limiter") : QStringLiteral("Peak limiter"),
                                px(x, 8, 236, 336));
        caption(this, QStringLiteral("lblEnable"), QStringLiteral("Enable"), px(x + 14, 26, 70, 14), centre, k);
        PicToggle *enable = toggle(this, power ? QStringLiteral("chkEnablePowerLimiter")
                                               : QStringLiteral("chkEnablePeakLimiter"),
                                   px(x + 14, 42, 70, 22), false);
        (power ? m_chkEnablePowerLimiter : m_chkEnablePeakLimiter) = enable;
        connect(enable, &PicToggle::click, this, [this, enable] { toggleClick(enable); });
        if (!power) {
            caption(this, QStringLiteral("lblAutoTime"), QStringLiteral("Auto time"), px(x + 98, 26, 70, 14), centre);
            m_chkAutoTime = toggle(this, QStringLiteral("chkAutoTime"), px(x + 98, 42, 70, 22), true);
            connect(m_chkAutoTime, &PicToggle::click, this, [this] { toggleClick(m_chkAutoTime); });
        }

        caption(this, QStringLiteral("lblMaxOut"), QStringLiteral("Max Out"), px(x + 8, 76, 96, 14), centre, k);
        unit(power ? QStringLiteral("W") : QStringLiteral("Vpk"), px(x + 8, 90, 52, 12), Qt::AlignRight | Qt::AlignVCenter);
        // The power scale gets a label step of 0 and its numbers from ScaleNumbers instead. The
        // peak scale's 10 to 250 is only a start: Form_Load() replaces it with the limits of the
        // amplifier model.
        GraduedVScale *s = power ? scale(this, QStringLiteral("sclPower"), px(x + 40, 104, 23, 196), 10, 4000, 0, 50)
                                 : scale(this, QStringLiteral("sclPeak"), px(x + 40, 104, 23, 196), 10, 250, 50, 10);
        (power ? m_sclPower : m_sclPeak) = s;
        if (power)
            new ScaleNumbers(this, s, 500);
        MaxOut &m = power ? m_power : m_peak;
        m.power = power;
        m.fader = fader(this, power ? QStringLiteral("sldMaxOutPower") : QStringLiteral("sldMaxOut"),
                        px(x + 68, 104, 30, 196));
        m.box = editBox(this, power ? QStringLiteral("txtPowerMaxOut") : QStringLiteral("txtPeakMaxOut"),
                        platform::localeWhole(250), px(x + 20, 310, 56, 20));
        unit(power ? QStringLiteral("W") : QStringLiteral("Vpk"), px(x + 80, 310, 26, 20));
        connect(m.fader, &VexaSlider::SliderChange, this, [this, power] { faderChange(power ? m_power : m_peak); });

        const double cx = x + 118;
        caption(this, QStringLiteral("lblAttack"), QStringLiteral("Attack time (ms)"), px(cx, 104, 110, 14),
                Qt::AlignLeft | Qt::AlignVCenter, k);
        QLineEdit *attack = editBox(this, power ? QStringLiteral("txtAttackTimePower")
                                                : QStringLiteral("txtAttackTimePeakLimiter"),
                                    QString(), px(cx, 120, 72, 20));
        unit(QStringLiteral("ms"), px(cx + 76, 120, 24, 20));
        caption(this, QStringLiteral("lblRelease"), QStringLiteral("Release time (ms)"), px(cx, 154, 110, 14),
                Qt::AlignLeft | Qt::AlignVCenter, k);
        QLineEdit *release = editBox(this, power ? QStringLiteral("txtReleaseTimePower")
                                                 : QStringLiteral("txtReleaseTime"),
                                     QString(), px(cx, 170, 72, 20));
        auto *link = new QCheckBox(QStringLiteral("Link"), this);
        link->setObjectName(power ? QStringLiteral("chkPowerLink") : QStringLiteral("chkPeakLink"));
        place(link, px(cx, 204, 50, 20));
        QComboBox *factor = factorList(this, power ? QStringLiteral("cmbPowerLinkFactor")
                                                   : QStringLiteral("cmbPeakLinkFactor"),
                                       px(cx + 52, 204, 56, 20));
        (power ? m_chkPowerLink : m_chkPeakLink) = link;
        (power ? m_cmbPowerLinkFactor : m_cmbPeakLinkFactor) = factor;
        // clicked and activated are emitted for the user's actions only, not for setChecked() or
        // setEditText(). That is why SetDspSettings() has to call linkClick() itself.
        connect(link, &QCheckBox::clicked, this, [this, power] { linkClick(power); });
        connect(factor, &QComboBox::activated, this, [this, power] { factorClick(power); });

        using X = ocxTeranox;
        // The fields are the box, the lowest and highest time in ms, whether to round to tens, the
        // setter, and the power and attack flags. Only the peak attack time keeps single
        // milliseconds. Limits of a box that rounds must be multiples of ten, as sendTime() rounds
        // after it has limited the value.
        m_times[power ? PowerAttack : PeakAttack] =
            power ? TimeBox{attack, 10, 32000, true, &X::SetDSPChPowerLimiterAttackTime, true, true}
                  : TimeBox{attack, 0, 2000, false, &X::SetDSPChLimiterAttackTime, false, true};
        m_times[power ? PowerRelease : PeakRelease] =
            power ? TimeBox{release, 10, 32000, true, &X::SetDSPChPowerLimiterDecay, true, false}
                  : TimeBox{release, 0, 2000, true, &X::SetDSPChLimiterDecay, false, false};
    }

    // Live readings.
    new monitor::PanelFrame(this, QStringLiteral("fraGainReduction"), QStringLiteral("Gain Reduction"),
                            px(496, 8, 140, 336));
    unit(QStringLiteral("dB"), px(506, 26, 40, 14), centre);
    m_lvlGainReduction = new vexalevmon(this);
    m_lvlGainReduction->setObjectName(QStringLiteral("lvlGainReduction"));
    m_lvlGainReduction->setAltezza(220);
    m_lvlGainReduction->setStati(11);
    m_lvlGainReduction->setStatiBassi(6);
    m_lvlGainReduction->setTempoScarica(50);
    place(m_lvlGainReduction, px(514, 42, 24, 148));
    const char *const meterMarks[] = {"1", "2", "3", "4", "5", "6", "8", "10", "12", "14+"};
    for (int i = 0; i < 10; ++i) {
        // Marks are placed from the bottom up, each a tenth of the meter's 148 pixels high: "1"
        // starts at 190 - 14.8 = 175.2 and "14+" at 42, the top of the meter.
        const double y = 42 + 148 - (i + 1) * (148.0 / 10.0);
        QLabel *mark = unit(platform::captionInLocaleDigits(QString::fromLatin1(meterMarks[i])),
                            px(542, y, 30, 148.0 / 10.0));
        mark->setObjectName(QStringLiteral("lblMeterMark"));
    }
    // Holds the address of the member pointer, so that the loop below can both create a reading's
    // box and store it in its member.
    struct Live
    {
        const char *label;
        const char *name;
        double y;
        QLineEdit **box;
    };
    const Live live[] = {{"Gain reduct.(dB)", "txtGainReduction", 206, &m_txtGainReduction},
                         {"Headroom (dB)", "txtOverHead", 250, &m_txtOverHead},
                         {"Power out (W)", "txtPowerOut", 294, &m_txtPowerOut}};
    for (const Live &l : live) {
        caption(this, QStringLiteral("lblLive"), QString::fromLatin1(l.label), px(510, l.y, 116, 14));
        *l.box = liveBox(this, QString::fromLatin1(l.name), px(510, l.y + 16, 80, 20));
    }

    // Output: mode and impedance, kept in the window only.
    new monitor::PanelFrame(this, QStringLiteral("fraOutput"), QStringLiteral("Output impedance"),
                            px(644, 8, 140, 336));
    caption(this, QStringLiteral("lblMode"), QStringLiteral("Mode"), px(656, 26, 110, 14));
    auto *modes = new QButtonGroup(this);
    const char *const modeText[] = {"OFF", "Manual"};
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(modeText[i]), this);
        o->setObjectName(QStringLiteral("optMode"));
        monitor::setIndex(o, i);
        place(o, px(656 + 50 * i, 42, i == 0 ? 46 : 66, 18));
        modes->addButton(o, i);
        m_optMode[static_cast<size_t>(i)] = o;
        connect(o, &QRadioButton::clicked, this, [this] { optModeClick(); });
    }
    // setChecked() does not emit clicked, so optModeClick() does not run here and the two warning
    // labels are hidden by hand below.
    m_optMode[0]->setChecked(true);
    m_lblWarning = caption(this, QStringLiteral("lblWarning"), QStringLiteral("WARNING"), px(656, 66, 116, 14));
    m_lblWarningMessage = caption(this, QStringLiteral("lblWarningMessage"),
                                  platform::captionInLocaleDigits(QStringLiteral("Bandwith is limited to <400Hz")),
                                  px(656, 80, 120, 30));
    m_lblWarningMessage->setWordWrap(true);
    m_lblWarning->setVisible(false);
    m_lblWarningMessage->setVisible(false);
    caption(this, QStringLiteral("lblAmpROut"), QStringLiteral("Amp. R out"), px(656, 118, 116, 14), centre);
    m_sldROut = fader(this, QStringLiteral("sldROut"), px(699, 136, 30, 164));
    m_sldROut->setValori(kROutSteps);
    m_lblROut = caption(this, QStringLiteral("lblROut"), platform::localeWhole(0), px(684, 306, 60, 20), centre);
    m_lblROut->setProperty("role", QStringLiteral("readout"));
    connect(m_sldROut, &VexaSlider::SliderChange, this,
            [this] { m_lblROut->setText(platform::localeWhole(m_sldROut->Value())); });

    // The filter gives these six boxes their arrow, Enter and digit handling and the sending on
    // focus loss. It can only be installed once the loop above has filled m_times and both MaxOut
    // records.
    for (QLineEdit *box : {m_peak.box, m_power.box, m_times[0].box, m_times[1].box, m_times[2].box, m_times[3].box})
        box->installEventFilter(this);
    monitor::settleFonts(this);
}

// Sets the peak limiter's range in volts; a model that is not in the table leaves the range as it
// was. Call it before the window loads: Form_Load() hands the range to fader and scale once, while
// steps() and faderValue() read it anew on each use, and the two must agree.
void frmLimiter::setAmplifierType(Device_Model model)
{
    static const struct
    {
        Device_Model model;
        double top;
    } ranges[] = {{Device_Model::MODEL_R5_Amplifier, 200}, {Device_Model::MODEL_R4_Amplifier, 169},
                  {Device_Model::MODEL_R3_Amplifier, 153}, {Device_Model::MODEL_R2_Amplifier, 125},
                  {Device_Model::MODEL_R6_Amplifier, 225}, {Device_Model::Model_R1_Amplifier, 165}};
    for (const auto &r : ranges) {
        if (r.model == model) {
            m_dblPeakMinOut = 10.0;
            m_dblPeakMaxOut = r.top;
        }
    }
}

// ---- loading, caption, closing ----------------------------------------------

void frmLimiter::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the call, so that anything in Form_Load() that leads back here returns at once
    // instead of loading twice.
    m_loaded = true;
    Form_Load();
}

void frmLimiter::Form_Load()
{
    PlaceForm(this, m_amplifierId, m_channel);
    m_blnUpdating = false;
    m_power.fader->setValori(kPowerSteps);
    // The peak fader starts at its top position, which means the model's maximum: with limits of
    // 10 and 200 there are 190 steps, and position 190 is 200 V.
    m_peak.fader->setValue(steps(m_peak));
    m_peak.fader->setValori(steps(m_peak));
    m_sclPeak->setMinValue(static_cast<qint32>(m_dblPeakMinOut));
    m_sclPeak->setMaxValue(static_cast<qint32>(m_dblPeakMaxOut));
    // Called directly so that the box shows the start value. As long as m_initialized is false
    // this writes the text and sends nothing.
    faderChange(m_peak);
    m_power.fader->setValue(kPowerDefaultPosition);
    faderChange(m_power);
}

void frmLimiter::updateCaption()
{
    setWindowTitle(QStringLiteral("Ch.%1 %2 ID %3 %4")
                       .arg(m_channel)
                       .arg(m_amplifierName)
                       .arg(m_amplifierId)
                       .arg(m_amplifierModel));
}

// The caption is composed anew each time the window becomes active, so a changed amplifier name or
// ID appears then.
void frmLimiter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateCaption();
}

void frmLimiter::showEvent(QShowEvent *event)
{
    ensureLoaded();
    updateCaption();
    QWidget::showEvent(event);
}

void frmLimiter::closeEvent(QCloseEvent *event)
{
    QPointer<frmLimiter> self(this);
    // A number typed and not yet confirmed is sent as leaving its box would.
    if (auto *box = qobject_cast<QLineEdit *>(focusWidget()); box && box->isModified() && box->isEnabled()) {
        // Typing sets the box's modified flag and setText() clears it. As a send rewrites the box
        // with setText(), a number already sent with Enter is not sent a second time on closing.
        leave(box);
        if (!self)
            return;
    }
    if (m_control)
        m_control->StopCheckingGainReduction(m_amplifierId, m_channel);
    // The call above may also outlast the window, so the position is saved only if there is still
    // a window to read it from.
    if (!self)
        return;
    SaveFormPosition(this, m_amplifierId, m_channel);
    event->accept();
}

// Runs the call on the control object, if there is one, and tells whether the window outlived it.
// Without a control nothing is sent and the answer is true, so the caller carries on as after a
// send. After false the caller must return without reading a member.
template <typename Call>
bool frmLimiter::survives(Call &&call)
{
    QPointer<frmLimiter> self(this);
    if (m_control)
        call(*m_control);
    return !self.isNull();
}

// ---- filling and live readings ---------------------------------------------

void frmLimiter::SetDspSettings(const Amplifiers &udtAmp)
{
    // Loading comes first, because Form_Load() puts both faders at their start positions and would
    // otherwise overwrite the values filled in here. If either limiter is missing from the
    // configuration, the controls keep what they show.
    ensureLoaded();
    const std::shared_ptr<DSPConfig> config = udtAmp.objDspConfig.clone();
    const auto channels = config ? config->ChannelsSettings() : nullptr;
    const auto channel = channels ? channels->Item(m_channel) : nullptr;
    const auto peak = channel ? channel->Limiter() : nullptr;
    const auto power = channel ? channel->PowerLimiter() : nullptr;
    if (!peak || !power)
        return;

    // From here to the end faderChange() only writes text and factorClick() returns at once, so
    // the values being loaded are not sent back to the amplifier. Setting the flag to true at the
    // end is what lets the user's changes go out.
    m_initialized = false;
    m_chkEnablePeakLimiter->setValue(peak->Enable());
    m_times[PeakRelease].box->setText(platform::localeWhole(peak->ReleaseTime()));
    m_times[PeakAttack].box->setText(platform::localeWhole(peak->AttackTime()));
    // The box shows what the fader position means, not the stored number itself. For the power
    // limiter, 203 W gives position 19.3, rounded to 19, and the box reads 200.
    setFaderFromValue(m_peak, peak->VMaxOut());
    faderChange(m_peak);

    // Channel 1 reads the Ch1 fields; any other channel number reads those of Ch2.
    const bool one = m_channel == 1;
    const bool peakLink = one ? udtAmp.blnLinkPeakLimiterCh1 : udtAmp.blnLinkPeakLimiterCh2;
    const qint16 peakFactor = one ? udtAmp.intLinkFactorPeakLimiterCh1 : udtAmp.intLinkFactorPeakLimiterCh2;
    const bool powerLink = one ? udtAmp.blnLinkPowerLimiterCh1 : udtAmp.blnLinkPowerLimiterCh2;
    const qint16 powerFactor = one ? udtAmp.intLinkFactorPowerLimiterCh1 : udtAmp.intLinkFactorPowerLimiterCh2;
    m_chkPeakLink->setChecked(peakLink);
    // The factor is shown only for a link that is on. Without one the list keeps its former text,
    // which is what linkFactor() reads when the user ticks the link.
    if (peakLink)
        m_cmbPeakLinkFactor->setEditText(QStringLiteral("X%1").arg(peakFactor));
    m_chkPowerLink->setChecked(powerLink);
    if (powerLink)
        m_cmbPowerLinkFactor->setEditText(QStringLiteral("X%1").arg(powerFactor));
    // With m_initialized still false these calls just enable or disable the release box and the
    // factor list to match the ticks.
    linkClick(false);
    linkClick(true);

    m_chkEnablePowerLimiter->setValue(power->Enable());
    m_times[PowerRelease].box->setText(platform::localeWhole(power->ReleaseTime()));
    m_times[PowerAttack].box->setText(platform::localeWhole(power->AttackTime()));
    setFaderFromValue(m_power, power->VMaxOut());
    faderChange(m_power);
    m_initialized = true;
}

void frmLimiter::SetGainReduction(double dblValue)
{
    ensureLoaded();
    m_txtGainReduction->setText(dspfaces::oneDecimal(dblValue));
    // One segment per dB up to 6 dB, one per 2 dB above.
    const double r = std::nearbyint(dblValue);
    // The level is the number of the meter mark to reach. 8.4 dB rounds to 8 and gives level 7,
    // the mark "8"; 12 dB gives 9, the mark "12"; 13 dB and more give 10, the mark "14+". Up to 6
    // dB the level is the rounded value itself.
    double level = r;
    if (r >= 13)
        level = 10;
    else if (r >= 11)
        level = 9;
    else if (r >= 9)
        level = 8;
    else if (r >= 7)
        level = 7;
    // NaN passes the comparisons above unchanged and cannot be converted to a whole number, so it
    // is shown as 0. Only a lower bound is needed, as the level is at most 10 by now.
    constexpr double lowest = std::numeric_limits<qint16>::min();
    m_lvlGainReduction->setTensione(static_cast<qint16>(std::isnan(level) ? 0.0 : std::max(level, lowest)));
}

// Output power comes before headroom here, while the window shows headroom first. Both are
// doubles, so swapped arguments would compile and fill the wrong boxes.
void frmLimiter::SetLimiterParameters(double dblGainReduction, double dblOutPower, double dblOverHead)
{
    SetGainReduction(dblGainReduction);
    m_txtOverHead->setText(dspfaces::plainNumber(dblOverHead));
    m_txtPowerOut->setText(dspfaces::plainNumber(dblOutPower));
}

// ---- maximum output -----------------------------------------------------------

double frmLimiter::low(const MaxOut &m) const
{
    return m.power ? kPowerLow : m_dblPeakMinOut;
}

double frmLimiter::high(const MaxOut &m) const
{
    return m.power ? kPowerHigh : m_dblPeakMaxOut;
}

// The peak fader has one step per volt, so 10 to 200 gives 190. Form_Load() sets the faders up
// with the same counts; a different count here would shift the value read from a position.
qint16 frmLimiter::steps(const MaxOut &m) const
{
    return m.power ? kPowerSteps : static_cast<qint16>(std::nearbyint(m_dblPeakMaxOut - m_dblPeakMinOut));
}

double frmLimiter::faderValue(const MaxOut &m) const
{
    return MathUtils::SliderToValue(m.fader->Value(), low(m), high(m), steps(m));
}

void frmLimiter::setFaderFromValue(const MaxOut &m, double value)
{
    // Rounds to the nearest position, so reading the fader back may give a slightly different
    // value from the one passed in.
    const double position = MathUtils::ValueToSlider(value, low(m), high(m), steps(m));
    m.fader->setValue(static_cast<qint16>(std::nearbyint(position)));
}

// Works in two ways: in normal use it shows the value and sends it; during a fill, or while
// m_blnUpdating is set, it just shows the value in the box.
void frmLimiter::faderChange(const MaxOut &m)
{
    if (m_initialized && !m_blnUpdating) {
        sendMaxOut(m);
        return;
    }
    m.box->setText(dspfaces::plainNumber(faderValue(m)));
}

void frmLimiter::sendMaxOut(const MaxOut &m)
{
    const double value = faderValue(m);
    m.box->setText(dspfaces::plainNumber(value));
    // Computed before the send, and nothing of the window is read afterwards, so the answer of
    // survives() can be ignored here.
    const auto whole = static_cast<qint32>(std::nearbyint(value));
    survives([&](ocxTeranox &c) {
        if (m.power)
            c.SetDSPChPowerLimiterThreshold(m_amplifierId, m_channel, whole);
        else
            c.SetDSPChLimiterVMaxOut(m_amplifierId, m_channel, whole);
    });
}

void frmLimiter::maxOutLeave(const MaxOut &m)
{
    if (!platform::isNumeric(m.box->text()))
        return;
    // The typed number goes through the fader, which limits it to whole steps: 1234 W gives
    // position 122.4, rounded to 122, and 1230 W is shown and sent. Text that is not a number
    // stays in the box and is not sent.
    setFaderFromValue(m, ParseLocaleNumber(m.box->text()));
    faderChange(m);
}

// ---- times and links ----------------------------------------------------------

void frmLimiter::timeLeave(Box b)
{
    if (m_initialized && !m_blnUpdating)
        sendTime(b);
}

// Limits and rounds the time, shows it and sends it. For a linked attack time it then works out
// the release time and calls itself once for that box; the second call ends at the attack test. A
// power attack of 123 ms becomes 120, and with X4 a release of 480 follows.
void frmLimiter::sendTime(Box b)
{
    const TimeBox &t = m_times[b];
    if (!platform::isNumeric(t.box->text()))
        return;
    // Rounded and held to the range as a double, so that no typed number
    // overflows the whole number that is sent.
    double v = std::nearbyint(ParseLocaleNumber(t.box->text()));
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes the
    // lowest value.
    if (!(v >= t.low))
        v = t.low;
    if (v > t.high)
        v = t.high;
    // A half goes to the even ten in the default rounding mode: 125 becomes 120 and 135 becomes
    // 140.
    if (t.tens)
        v = std::nearbyint(v / 10.0) * 10.0;
    const auto whole = static_cast<qint32>(v);
    t.box->setText(platform::localeWhole(whole));
    // t refers to a member of the window, so neither it nor the link controls may be read once the
    // window is gone.
    if (!survives([&](ocxTeranox &c) { (c.*t.setter)(m_amplifierId, m_channel, whole); }))
        return;
    if (!t.attack)
        return;
    QCheckBox *link = t.power ? m_chkPowerLink : m_chkPeakLink;
    if (!link->isChecked())
        return;
    const Box release = t.power ? PowerRelease : PeakRelease;
    // The product may exceed the release range; the call below limits it and corrects the box. A
    // peak attack of 100 ms with X64 gives 6400, which is sent as 2000.
    m_times[release].box->setText(platform::localeWhole(qint64{linkFactor(t.power)} * whole));
    sendTime(release);
}

qint16 frmLimiter::linkFactor(bool power) const
{
    const QString text = (power ? m_cmbPowerLinkFactor : m_cmbPeakLinkFactor)->currentText();
    // Skips the leading X, so "X16" gives 16. The limits below keep the factor within a 16-bit
    // number before the conversion.
    const double f = ParseLocaleNumber(text.mid(1));
    return static_cast<qint16>(std::clamp(std::nearbyint(f), -32768.0, 32767.0));
}

void frmLimiter::linkClick(bool power)
{
    QCheckBox *link = power ? m_chkPowerLink : m_chkPeakLink;
    const bool ticked = link->isChecked();
    (power ? m_cmbPowerLinkFactor : m_cmbPeakLinkFactor)->setEnabled(ticked);
    // With a link the release time follows from attack time and factor, so its box is closed and
    // the factor list opened; without one it is the other way round.
    m_times[power ? PowerRelease : PeakRelease].box->setEnabled(!ticked);
    if (m_initialized)
        factorClick(power);
}

void frmLimiter::factorClick(bool power)
{
    if (!m_initialized)
        return;
    const bool ticked = (power ? m_chkPowerLink : m_chkPeakLink)->isChecked();
    if (ticked) {
        // sendTime() does not report whether the window survived, so this method has to watch for
        // itself. The times go out first and the link setting last; if the attack box holds no
        // number, only the link setting is sent.
        QPointer<frmLimiter> self(this);
        sendTime(power ? PowerAttack : PeakAttack);
        if (!self)
            return;
    }
    const qint16 factor = linkFactor(power);
    survives([&](ocxTeranox &c) {
        if (power)
            c.SetPowerLimiterLink(m_amplifierId, m_channel, ticked, factor);
        else
            c.SetPeakLimiterLink(m_amplifierId, m_channel, ticked, factor);
    });
}

// ---- toggles and other controls -------------------------------------------------

void frmLimiter::toggleClick(PicToggle *t)
{
    if (!m_initialized || m_blnUpdating)
        return;
    // The toggle flips after this handler: send the state it is about to show.
    const bool value = !t->Value();
    // A toggle that is neither of the two enable toggles is taken to be the auto time one, so a
    // further toggle would need its own branch before the last.
    survives([&](ocxTeranox &c) {
        if (t == m_chkEnablePeakLimiter)
            c.SetDSPChLimiterEnabled(m_amplifierId, m_channel, value);
        else if (t == m_chkEnablePowerLimiter)
            c.SetDSPChPowerLimiterEnabled(m_amplifierId, m_channel, value);
        else
            c.SetDSPChLimiterAutoTime(m_amplifierId, m_channel, value);
    });
}

void frmLimiter::optModeClick()
{
    // The mode changes nothing but the visibility of the two warning labels; nothing is sent.
    const bool manual = m_optMode[1]->isChecked();
    m_lblWarning->setVisible(manual);
    m_lblWarningMessage->setVisible(manual);
}

void frmLimiter::EnableEditing(bool blnEnable)
{
    const Qt::FocusPolicy tab = blnEnable ? Qt::StrongFocus : Qt::ClickFocus;
    for (const TimeBox &t : m_times)
        t.box->setFocusPolicy(tab);
    for (const MaxOut *m : {&m_peak, &m_power}) {
        m->fader->setFocusPolicy(tab);
        m->box->setFocusPolicy(tab);
        m->fader->setEnabled(blnEnable);
        m->box->setEnabled(blnEnable);
    }
    m_times[PeakAttack].box->setEnabled(blnEnable);
    m_times[PowerAttack].box->setEnabled(blnEnable);
    // The release boxes follow their link tick alone, whatever blnEnable says. Editing switched on
    // again thus does not open a box whose time comes from the link.
    m_times[PeakRelease].box->setEnabled(!m_chkPeakLink->isChecked());
    m_times[PowerRelease].box->setEnabled(!m_chkPowerLink->isChecked());
}

// ---- keys -------------------------------------------------------------------------

bool frmLimiter::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return editKey(box, static_cast<QKeyEvent *>(event));
    // arrowStep() disables the box it works on, which takes the focus away; without the m_stepping
    // test that would send the value a second time.
    if (event->type() == QEvent::FocusOut && !m_stepping) {
        // Switching to another window or opening a menu is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The send waits; the window (and the box) may be gone after it.
            QPointer<frmLimiter> self(this);
            leave(box);
            // Returning true ends the handling of the event, as the box it was meant for may have
            // gone with the window.
            if (!self)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmLimiter::editKey(QLineEdit *box, QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        arrowStep(box, key->key() == Qt::Key_Up);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        leave(box);
        return true;
    default:
        break;
    }
    // Keys that type nothing, and Tab and Delete, go on to the box as usual. What follows lets
    // single number characters and Backspace through and swallows the rest.
    if (!isTextKey(key))
        return false;
    // The boxes show the user's digits, so the user's digits may be typed too.
    if (key->text().size() == 1 && (platform::isNumberCharacter(key->text().at(0)) || key->text() == u"\b"))
        return false;
    // The two maximum output boxes swallow a wrong key silently; the four time boxes beep as well.
    if (box != m_peak.box && box != m_power.box)
        beeper()();
    return true;
}

// Common end of Enter, focus loss, closing and most arrow steps: finds which value the box belongs
// to and sends it. The loop relies on the time boxes' indexes running without a gap from
// PeakAttack to PowerRelease. A box not found there is ignored.
void frmLimiter::leave(QLineEdit *box)
{
    if (box == m_peak.box)
        maxOutLeave(m_peak);
    else if (box == m_power.box)
        maxOutLeave(m_power);
    else
        for (int b = PeakAttack; b <= PowerRelease; ++b) {
            if (m_times[b].box == box) {
                // The send waits and the window may be closed meanwhile:
                // nothing of it is read after the send.
                timeLeave(static_cast<Box>(b));
                return;
            }
        }
}

void frmLimiter::arrowStep(QLineEdit *box, bool up)
{
    const bool powerAttack = box == m_times[PowerAttack].box;
    const bool numeric = platform::isNumeric(box->text());
    if (!powerAttack && !numeric)
        return;
    // The step is 1 for peak attack, 5 for the peak maximum and 10 for the other four boxes, which
    // matches their rounding to tens and the power fader's 10 W steps.
    double step = 10;
    if (box == m_times[PeakAttack].box)
        step = 1;
    else if (box == m_peak.box)
        step = 5;

    QPointer<frmLimiter> self(this);
    // Another arrow key may be handled while a send waits, so the former value is kept and put
    // back rather than simply cleared.
    const bool wasStepping = m_stepping;
    m_stepping = true;
    // While this flag is set timeLeave() sends nothing, which is why the power attack time goes
    // through SendPowerAttackTime() below and not through leave().
    if (powerAttack)
        m_blnUpdating = true;
    EnableEditing(false);
    // Needed besides the line above, because EnableEditing(false) leaves an unlinked release box
    // open.
    box->setEnabled(false);
    if (numeric) {
        // The result may lie outside the range and is corrected on sending: Down at a peak attack
        // of 0 writes -1, and sendTime() turns it back into 0.
        box->setText(dspfaces::plainNumber(ParseLocaleNumber(box->text()) + (up ? step : -step)));
        if (powerAttack)
            SendPowerAttackTime();
        else if (box == m_power.box) {
            setFaderFromValue(m_power, ParseLocaleNumber(box->text()));
            SendPowerMaxOut();
        } else
            leave(box);
    }
    // The flags are members too, so they are not put back when the window has gone during the
    // send.
    if (!self)
        return;
    // Enabled before it takes the focus, since a disabled widget cannot have it. m_stepping is put
    // back last, so that focus changes caused by these lines do not send anything.
    box->setEnabled(true);
    box->setFocus();
    EnableEditing(true);
    if (powerAttack)
        m_blnUpdating = false;
    m_stepping = wasStepping;
}
