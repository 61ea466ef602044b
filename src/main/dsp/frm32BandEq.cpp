/*
 * Window of a 32-band equalizer: sliders for the band gains (+15 to -15 dB) and for Q, below a
 * response picture drawn by Eq32Band. Slider moves are written to the shared C32BandEq settings,
 * while a drag in the picture changes the desired gains there; both then just flag a redraw, which
 * a 10 ms timer carries out. The optimizer button lets Eq32Band work out gains from the desired
 * ones and moves the sliders to the result. Bands count from 1 in the settings but from 0 in the
 * slider and label arrays.
 */
#include "frm32BandEq.h"

#include "DspFaces.h"
#include "Eq32Band.h"
#include "GraphPicture.h"
#include "MathUtils.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Tools.h"
#include "Twips.h"
#include "UiFonts.h"
#include "controls/ctlScrollbar.h"

#include <Timer.h>

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <exception>

using monitor::caption;
using monitor::place;

namespace {

// The design, in twips.
constexpr double kSliderWidth = 300.0;
constexpr double kSliderHeight = 3000.0;
constexpr double kGraphLeft = 660.0;      // the Shape's left edge
constexpr double kGraphTop = 210.0;
constexpr double kGraphHeight = 4440.0;
constexpr double kBankTop = 4890.0;       // the band sliders' top
constexpr double kFirstSlider = kGraphLeft + 392.0;
constexpr double kQLeft = 11055.0;

const char *const kBandLabels[frm32BandEq::kBands] = {
    "16",  "20",  "25",  "32",  "40",  "50",   "63",  "80", "100", "125", "160",  "200", "250", "320", "400", "500",
    "630", "800", "1K", "1K25", "1K6", "2K", "2K5", "3K2", "4K",  "5K",  "6K3", "8K",  "10K", "12K5", "16K", "20K"};

// Gives the geometry a widget really has, converted back from whole pixels, so it can differ
// slightly from the design numbers passed to place.
QRectF twRect(const QWidget *w)
{
    return QRectF(twips::fromPixelsX(w->x()), twips::fromPixelsY(w->y()), twips::fromPixelsX(w->width()),
                  twips::fromPixelsY(w->height()));
}

} // namespace

frm32BandEq::frm32BandEq(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frm32BandEq"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("32 Band equalizer - Demo version"));
    monitor::applyPanelLook(this);
    setFont(widgets::designFont(QStringLiteral("Arial"), 8.0));
    setStyleSheet(styleSheet()
                  + QStringLiteral("QLabel[role=\"band\"] { color: #ffffff; }"
                                   "QLabel[role=\"scale\"] { color: #c4cad2; }"
                                   "QFrame#Shape { background: #202328; border: 1px solid #4e545e; border-radius: 3px; }"
                                   "QFrame#picToolTip { background: #fff8c8; border: 1px solid #5a5a40; }"
                                   "QLabel#lblToolTip { color: #101010; padding: 1px 3px; }"));
    setFixedSize(twips::toPixels(QSizeF(12000.0, 9000.0)));

    m_shape = new QFrame(this);
    m_shape->setObjectName(QStringLiteral("Shape"));
    place(m_shape, QRectF(kGraphLeft, kBankTop - 180.0, 10030.0, 3630.0));

    m_picGraph = new GraphPicture(this);
    m_picGraph->setObjectName(QStringLiteral("picGraph"));
    // Left edge and width are provisional: ArrangeBands aligns the picture with the Shape and
    // keeps just the top and height given here.
    place(m_picGraph, QRectF(0, kGraphTop, 1000, kGraphHeight));

    for (int i = 0; i < kBands; ++i) {
        auto *bar = new ctlScrollbar(this);
        bar->setObjectName(QStringLiteral("sldEq"));
        monitor::setIndex(bar, i);
        // All band sliders start at the same spot; ArrangeBands lines them up from the first one,
        // which is the only one whose place here counts.
        place(bar, QRectF(kFirstSlider, kBankTop, kSliderWidth, kSliderHeight));
        m_sldEq[static_cast<size_t>(i)] = bar;
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label"));
        monitor::setIndex(l, i);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setProperty("role", QStringLiteral("band"));
        l->setFont(widgets::designFont(QStringLiteral("Arial"), 6.5));
        m_label[static_cast<size_t>(i)] = l;
        // The scroll bar tells of a change before it works out its new value:
        // the handlers run once it has.
        connect(bar, &ctlScrollbar::Change, this, [this] { sliderChange(); }, Qt::QueuedConnection);
        connect(bar, &ctlScrollbar::Scroll, this,
                [this, i] {
                    ShowBandTip(i);
                    sliderChange();
                },
                Qt::QueuedConnection);
    }
    // ArrangeBands writes the captions from the second band on, so the first one has to be set
    // here.
    m_label[0]->setText(QStringLiteral("16"));

    m_sldQ = new ctlScrollbar(this);
    m_sldQ->setObjectName(QStringLiteral("sldQ"));
    place(m_sldQ, QRectF(kQLeft, 0, kSliderWidth, kSliderHeight));
    // ArrangeBands does not set this range, and the conversions between Q and position read it
    // back through Max. One step is 1.5 / 255, about 0.006 of Q.
    m_sldQ->setMax(255);
    connect(m_sldQ, &ctlScrollbar::Change, this, [this] { sliderChange(); }, Qt::QueuedConnection);
    connect(m_sldQ, &ctlScrollbar::Scroll, this,
            [this] {
                ShowQTip();
                sliderChange();
            },
            Qt::QueuedConnection);

    // Scale captions beside the band sliders and the Q slider, at the heights
    // of the thumb's centre for their values.
    struct Mark
    {
        const char *text;
        double x, y, w;
        Qt::Alignment align;
    };
    // The thumb's centre travels 3000 - 390 - 360 = 2250 twips, from 5265 for the top value to
    // 7515 for the bottom one. Captions are 210 high, hence the 105 taken off to centre them. Q
    // 1.5 lies a third of the way from 2 to 0.5, so its centre is at 5265 + 750 = 6015.
    const double thumbTop = kBankTop + 195.0, travel = kSliderHeight - 2 * 195.0 - 360.0;
    const double centre = thumbTop + 180.0;
    const Mark marks[] = {
        {"[dB]", kGraphLeft + 20, kBankTop - 150, 400, Qt::AlignLeft},
        {"+15", kGraphLeft + 20, centre - 105, 360, Qt::AlignLeft},
        {"-15", kGraphLeft + 20, centre + travel - 105, 360, Qt::AlignLeft},
        {"Q", kQLeft - 60, kBankTop - 300, 420, Qt::AlignHCenter},
        {"2", kQLeft + 360, centre - 105, 420, Qt::AlignLeft},
        {"1.5", kQLeft + 360, centre + travel / 3.0 - 105, 420, Qt::AlignLeft},
        {"1.0", kQLeft + 360, centre + 2.0 * travel / 3.0 - 105, 420, Qt::AlignLeft},
        {"0.5", kQLeft + 360, centre + travel - 105, 420, Qt::AlignLeft},
    };
    int k = 0;
    for (const Mark &m : marks) {
        QLabel *l = caption(this, QStringLiteral("LabelCaption"), QString::fromLatin1(m.text),
                            QRectF(m.x, m.y, m.w, 210), m.align | Qt::AlignVCenter, k++);
        l->setProperty("role", QStringLiteral("scale"));
    }

    m_cmdFlatAll = new QPushButton(QStringLiteral("FLAT ALL"), this);
    m_cmdFlatAll->setObjectName(QStringLiteral("cmdFlatAll"));
    place(m_cmdFlatAll, QRectF(7500, 8460, 1650, 390));
    m_cmdApplyDesired = new QPushButton(QStringLiteral("Apply optimizer"), this);
    m_cmdApplyDesired->setObjectName(QStringLiteral("cmdApplyDesired"));
    place(m_cmdApplyDesired, QRectF(9240, 8460, 1950, 390));
    connect(m_cmdFlatAll, &QPushButton::clicked, this, [this] { cmdFlatAll_Click(); });
    connect(m_cmdApplyDesired, &QPushButton::clicked, this, [this] { cmdApplyDesired_Click(); });

    m_picToolTip = new QFrame(this);
    m_picToolTip->setObjectName(QStringLiteral("picToolTip"));
    m_lblToolTip = new QLabel(m_picToolTip);
    m_lblToolTip->setObjectName(QStringLiteral("lblToolTip"));
    m_picToolTip->setVisible(false);
    m_tmrToolTip = new platform::Timer(this);
    m_tmrToolTip->setObjectName(QStringLiteral("tmrToolTip"));
    m_tmrToolTip->setInterval(1000);
    connect(m_tmrToolTip, &platform::Timer::timeout, this, [this] {
        m_picToolTip->setVisible(false);
        m_tmrToolTip->setEnabled(false);
    });
    // Runs from the start; the first tick finds the tip hidden already and switches the timer off
    // until showTip needs it.
    m_tmrToolTip->setEnabled(true);

    monitor::settleFonts(this);
    // Set once more after settleFonts, so that the band labels end up with their small font
    // whatever that call chose.
    for (QLabel *l : m_label)
        l->setFont(widgets::designFont(QStringLiteral("Arial"), 6.5));

    // Loading.
    m_objSettings = std::make_shared<C32BandEq>();
    // Has to come before SettingsToSliders, because it gives the band sliders the range their
    // positions are computed for.
    ArrangeBands();
    if (!m_objTmr) {
        m_objTmr = new platform::Timer(this);
        // Requests arriving between two ticks share one redraw, so a fast slider drag does not
        // draw the curve for every step.
        m_objTmr->setInterval(10);
        connect(m_objTmr, &platform::Timer::timeout, this, [this] { redrawTick(); });
        m_objTmr->setEnabled(true);
    }
    m_objCEq32Band = new Eq32Band(this);
    m_objCEq32Band->setGraph(m_picGraph);
    connect(m_objCEq32Band, &Eq32Band::GainChanged, this,
            [this](qint16 band, double value, double, double) { curveGainChanged(band, value); });
    // Installed after the curve's own, so the pointer is noted before the
    // curve reports a drag.
    m_picGraph->installEventFilter(this);
    SettingsToSliders();
    // The first picture is drawn by the timer as well, once the event loop runs.
    m_blnRedrawPending = true;

    // Done last, so that a search of the open windows finds this one only when it is fully built;
    // the destructor takes it out again.
    platform::OpenWindows::add(this);
}

frm32BandEq::~frm32BandEq()
{
    platform::OpenWindows::remove(this);
}

// Lines up the sliders from left to right, each starting at the right edge its predecessor really
// got, so the loop must run in this order. It then puts the Q slider level with the bands and fits
// the picture to the bank.
void frm32BandEq::ArrangeBands()
{
    try {
        ctlScrollbar *first = m_sldEq[0];
        const QRectF band1 = twRect(first);
        // The first slider's range is set before the loop because the loop copies it to the
        // others.
        first->setMax(kBandSteps);
        for (int i = 0; i < kBands; ++i) {
            ctlScrollbar *bar = m_sldEq[static_cast<size_t>(i)];
            if (i > 0) {
                const QRectF prev = twRect(m_sldEq[static_cast<size_t>(i - 1)]);
                place(bar, QRectF(prev.left() + prev.width(), band1.top(), band1.width(), band1.height()));
            }
            bar->setMin(0);
            bar->setMax(first->Max());
            dspfaces::applyFaderSkin(bar);
            const QRectF r = twRect(bar);
            QLabel *l = m_label[static_cast<size_t>(i)];
            place(l, QRectF(r.left(), r.bottom() + 5.0, r.width() + 120.0, 210.0));
            QFont f = l->font();
            f.setBold(false);
            l->setFont(f);
            if (i > 0)
                l->setText(QString::fromLatin1(kBandLabels[i]));
        }
        place(m_sldQ, QRectF(kQLeft, band1.top(), twRect(m_sldQ).width(), band1.height()));
        dspfaces::applyFaderSkin(m_sldQ);
        const QRectF shape = twRect(m_shape);
        // With sliders 300 twips wide this is 32 x 300 + 430 = 10030, the width of the Shape, so
        // the picture and the frame below it line up.
        place(m_picGraph, QRectF(shape.left(), twRect(m_picGraph).top(), kBands * band1.width() + 430.0,
                                 twRect(m_picGraph).height()));
    } catch (const std::exception &) {
        // The window opens with what was arranged.
    }
    // A label is as wide as its slider; the wider captions ("1K25") are
    // centred over it.
    for (int i = 0; i < kBands; ++i) {
        QLabel *l = m_label[static_cast<size_t>(i)];
        const QRect s = m_sldEq[static_cast<size_t>(i)]->geometry();
        // A fixed 31 pixels, 15 on either side of the centre: a slider centred at x = 100 gets a
        // label from 85 to 115.
        l->setGeometry(s.center().x() - 15, l->y(), 31, l->height());
    }
}

// Positions run downwards: 0 is the top of a slider and stands for +15 dB or Q 2, the highest
// position for -15 dB or Q 0.5.
void frm32BandEq::SettingsToSliders()
{
    m_blnFromCode = true;
    const Tools tools;
    for (int i = 0; i < kBands; ++i)
        m_sldEq[static_cast<size_t>(i)]->setValue(
            tools.ReverseScaleVal(m_objSettings->Gain(static_cast<qint16>(i + 1)), 15, -15, kBandSteps));
    m_sldQ->setValue(tools.ReverseScaleVal(m_objSettings->Q(), 2.0, 0.5, static_cast<qint32>(m_sldQ->Max())));
    m_blnFromCode = false;
}

// Reads all the sliders, whichever one moved, so the settings match the whole bank afterwards.
// Each band's gain also becomes its slider's tooltip.
void frm32BandEq::SlidersToSettings()
{
    if (m_blnFromCode)
        return;
    const Tools tools;
    for (int i = 0; i < kBands; ++i) {
        ctlScrollbar *bar = m_sldEq[static_cast<size_t>(i)];
        const double gain = tools.ScaleVal(bar->Value(), 15, -15, kBandSteps);
        m_objSettings->setGain(static_cast<qint16>(i + 1), gain);
        bar->setToolTip(dspfaces::plainNumber(gain));
    }
    m_objSettings->setQ(tools.ScaleVal(m_sldQ->Value(), 2.0, 0.5, static_cast<qint32>(m_sldQ->Max())));
}

void frm32BandEq::sliderChange()
{
    if (m_blnFromCode)
        return;
    try {
        SlidersToSettings();
    } catch (const std::exception &) {
        // A slider without a range has nothing to read; the settings stay.
    }
    // Set even when reading the sliders failed; the curve is then drawn from the settings as they
    // stand.
    m_blnRedrawPending = true;
}

void frm32BandEq::RedrawGraph()
{
    // Handed over before every drawing, so the curve works on this window's settings object, the
    // one the sliders write to.
    m_objCEq32Band->setSettings(m_objSettings);
    m_objCEq32Band->drawGraph();
}

void frm32BandEq::redrawTick()
{
    if (!m_blnRedrawPending)
        return;
    // Cleared before drawing: a request made during the drawing is kept for the next tick, and a
    // drawing that fails is not tried again every 10 ms.
    m_blnRedrawPending = false;
    try {
        RedrawGraph();
    } catch (const std::exception &) {
        // The graph keeps its last picture; the next change draws again.
    }
}

void frm32BandEq::cmdApplyDesired_Click()
{
    m_blnFromCode = true;
    // The fit works on the window's settings even before the first redraw
    // has handed them to the curve.
    m_objCEq32Band->setSettings(m_objSettings);
    // The result is read back from m_objSettings below, which works because the curve shares that
    // object and holds no separate one.
    m_objCEq32Band->GetGainFromDesired();
    for (int i = 0; i < kBands; ++i) {
        // The sign is turned because position 0 is the top: a gain of +6 becomes -6 and lands at
        // 9/30 of the travel, above the middle. ValueToSlider clamps its argument in place, so it
        // gets a local copy; a gain of +18 would put the slider at the top and stay 18 in the
        // settings.
        double value = -m_objSettings->Gain(static_cast<qint16>(i + 1));
        m_sldEq[static_cast<size_t>(i)]->setValue(MathUtils::ValueToSlider(value, -15, 15, kBandSteps));
    }
    m_blnFromCode = false;
    m_blnRedrawPending = true;
}

// Clears both the desired and the actual gains, so neither curve target nor sliders keep an old
// shape; Q is left as it is.
void frm32BandEq::cmdFlatAll_Click()
{
    m_blnFromCode = true;
    for (int i = 0; i < kBands; ++i) {
        m_objSettings->setDesiredGain(static_cast<qint16>(i + 1), 0.0);
        m_objSettings->setGain(static_cast<qint16>(i + 1), 0.0);
        // The range is symmetrical, so half the steps is 0 dB.
        m_sldEq[static_cast<size_t>(i)]->setValue(kBandSteps / 2);
    }
    m_blnFromCode = false;
    m_blnRedrawPending = true;
}

// Takes a drag in the picture. Only the desired gain changes; the actual gains and the sliders
// stay until the optimizer button is pressed. Band numbers below 1 are ignored.
void frm32BandEq::curveGainChanged(qint16 intGain, double dblValue)
{
    if (intGain < 1)
        return;
    m_objSettings->setDesiredGain(intGain, dblValue);
    m_blnRedrawPending = true;
    ShowGraphTip(dblValue);
}

// ---- value tips ----------------------------------------------------------------

void frm32BandEq::showTip(const QString &text, double leftTw, double topTw)
{
    // The label must have its new text and size before the frame copies that size, or the tip
    // would be cut to the previous text.
    m_lblToolTip->setText(text);
    m_lblToolTip->adjustSize();
    m_picToolTip->resize(m_lblToolTip->size());
    m_picToolTip->move(twips::toPixelsX(leftTw), twips::toPixelsY(topTw));
    m_picToolTip->setVisible(true);
    m_picToolTip->raise();
    m_tmrToolTip->setEnabled(true);
}

// Places the tip to the right of the slider at about the thumb's height. On a slider 3000 twips
// high, the middle position gives 300 + 0.5 x 2400 = 1500, half way down.
void frm32BandEq::ShowBandTip(int index)
{
    ctlScrollbar *bar = m_sldEq[static_cast<size_t>(index)];
    const QRectF r = twRect(bar);
    const double position = bar->Value();
    const double gain = Tools().ScaleVal(position, 15, -15, kBandSteps);
    showTip(dspfaces::oneDecimal(gain) + QStringLiteral(" dB"), r.left() + r.width() + 50.0,
            r.top() + 300.0 + position / kBandSteps * (r.height() - 600.0));
}

void frm32BandEq::ShowQTip()
{
    const QRectF r = twRect(m_sldQ);
    const double position = m_sldQ->Value();
    const double n = m_sldQ->Max();
    const double q = Tools().ScaleVal(position, 2.0, 0.5, static_cast<qint32>(n));
    showTip(dspfaces::oneDecimal(q), r.left() + r.width() + 50.0, r.top() + 300.0 + position / n * (r.height() - 600.0));
}

void frm32BandEq::ShowGraphTip(double value)
{
    // The pointer was noted in screen coordinates, while the tip is placed in the window's own.
    // The tip stands 100 twips to the right of it, level with the pointer.
    const QPoint at = mapFromGlobal(m_graphCursor);
    showTip(dspfaces::oneDecimal(value) + QStringLiteral(" dB"), twips::fromPixelsX(at.x()) + 100.0,
            twips::fromPixelsY(at.y()));
}

void frm32BandEq::TrackGraphMouse(const QPoint &global)
{
    // The graph's own mouse handling needs its events, so the pointer is
    // only noted here, not captured.
    m_graphCursor = global;
}

bool frm32BandEq::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picGraph && event->type() == QEvent::MouseMove)
        TrackGraphMouse(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    // The event is passed on, not consumed, so the picture and the curve still receive the mouse
    // move.
    return QWidget::eventFilter(watched, event);
}

// Keeps to one equalizer window: an open one is brought to the front with its settings as they
// are, and owner is then unused. A new one deletes itself when closed, so callers must not hold
// the returned pointer beyond that.
frm32BandEq *Show32BandEq(QWidget *owner)
{
    QWidget *open = nullptr;
    if (IsFormLoaded(QStringLiteral("frm32BandEq"), open)) {
        if (auto *w = qobject_cast<frm32BandEq *>(open)) {
            w->show();
            w->raise();
            w->activateWindow();
            return w;
        }
    }
    auto *w = new frm32BandEq(owner);
    w->show();
    return w;
}
