// The controls of the equalizer window, their places in twips and their look:
// the dark panel of the program's instrument windows, the filter list on the
// left, the graph with its axis labels at the top, the view choice and the
// buttons under it, and the editing controls of the selected filter in a frame
// at the bottom. The band controls share their rows with the crossover
// controls: the gain slider stands where the slope list is, the Q and the
// shelving-slope sliders where the shape list is.
#include "frmDspEqualizer.h"

#include "DspSlider.h"
#include "EqGraph.h"
#include "MonitorLook.h"
#include "Timer.h"
#include "Twips.h"
#include "UiFonts.h"

#include <PicToggle.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <ProgramLook.h>

namespace {

using monitor::place;

// Columns and rows of the editing frame, twips.
constexpr double kCaptionX = 1965, kCaptionW = 840;
constexpr double kControlX = 2850, kSliderW = 3030;
constexpr double kBoxX = 5970, kBoxW = 840;
constexpr double kUnitX = 6870, kUnitW = 360;
constexpr double kRowH = 285;
constexpr double kRow[4] = {3480, 3900, 4320, 4740};

// The graph and its right-hand labels.
constexpr QRectF kGraph{1935, 300, 5430, 2640};
constexpr double kYLabelX = 7395, kYLabelW = 450;

// The on/off switch of the selected filter, drawn as a small rocker that
// reads ON (green) or OFF.
QImage switchPicture(const QSize &px, bool on)
{
    QImage img(px.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(monitor::Colour::FrameFill);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1.0, 1.0, img.width() - 2.0, img.height() - 2.0);
    const double r = body.height() / 2.0;
    p.setPen(QPen(on ? QColor(60, 170, 80) : QColor(89, 96, 107), 1.0));
    p.setBrush(on ? QColor(30, 92, 44) : QColor(22, 24, 28));
    p.drawRoundedRect(body, r, r);
    const double knob = body.height() - 4.0;
    const QRectF k(on ? body.right() - knob - 2.0 : body.left() + 2.0, body.top() + 2.0, knob, knob);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(120, 235, 140) : QColor(120, 128, 140));
    p.drawEllipse(k);
    QFont f = widgets::designFont(QStringLiteral("Arial"), 6.0);
    f.setBold(true);
    p.setFont(f);
    p.setPen(on ? QColor(210, 255, 215) : QColor(150, 158, 170));
    const QRectF text = on ? QRectF(body.left() + 3.0, body.top(), body.width() - knob - 6.0, body.height())
                           : QRectF(k.right() + 1.0, body.top(), body.right() - k.right() - 3.0, body.height());
    p.drawText(text, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return img;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRectF &tw)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::StrongFocus);
    place(b, tw);
    return b;
}

QComboBox *combo(QWidget *parent, const QString &name, const QRectF &tw)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    place(c, tw);
    return c;
}

QLineEdit *numberBox(QWidget *parent, const QString &name, const QRectF &tw)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(t, tw);
    return t;
}

DspSlider *slider(QWidget *parent, const QString &name, int maximum, double row)
{
    auto *s = new DspSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setMaximum(maximum);
    s->setLargeChange(10);
    place(s, QRectF(kControlX, row + 15, kSliderW, kRowH - 30));
    return s;
}

} // namespace

QLabel *frmDspEqualizer::label(int index) const
{
    return index >= 0 && index < m_labels.size() ? m_labels.at(index) : nullptr;
}

void frmDspEqualizer::buildControls()
{
    setObjectName(QStringLiteral("frmDspEqualizer"));
    monitor::applyPanelLook(this);
    setStyleSheet(styleSheet()
                  // The scales' figures are small and some locales' are mere dots
                  // ("٠"): they take the look's brightest text.
                  + QStringLiteral("QLabel[role=\"axis\"] { color: %2; }"
                                   "QTreeWidget { font-family: '%1'; }")
                        .arg(widgets::substituteFamily(QStringLiteral("Tahoma")),
                             widgets::look::fieldText().name(QColor::HexRgb)));
    setFixedSize(twips::toPixels(QSizeF(WidthTwips, HeightTwips)));

    // The filter list.
    lvwSettings = new QTreeWidget(this);
    lvwSettings->setObjectName(QStringLiteral("lvwSettings"));
    // The rows' red and grey are drawn readable on the list's background.
    lvwSettings->setItemDelegate(new widgets::ReadableItemDelegate(lvwSettings));
    lvwSettings->setColumnCount(1);
    lvwSettings->setRootIsDecorated(false);
    lvwSettings->setUniformRowHeights(true);
    lvwSettings->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwSettings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvwSettings->header()->setSectionsClickable(false);
    lvwSettings->header()->setStretchLastSection(true);
    place(lvwSettings, QRectF(90, 90, 1755, 5085));

    // The graph, where the design's picture box was, and its axis labels.
    m_objEqGraph = new EqGraph(this);
    m_objEqGraph->setObjectName(QStringLiteral("picGraph"));
    place(m_objEqGraph, kGraph);
    lblYAxis = monitor::caption(this, QStringLiteral("lblYAxis"), QString(), QRectF(kYLabelX, 75, kYLabelW, 210),
                                Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 9; ++i) {
        // Level i of the magnitude view, placed beside its grid line.
        const double v = -24000.0 + i * 6000.0;
        const double y = kGraph.top() + (27000.0 - v) / 57000.0 * kGraph.height();
        lblY[i] = monitor::caption(this, QStringLiteral("lblY"), QString(), QRectF(kYLabelX, y - 90, kYLabelW, 180),
                                   Qt::AlignLeft | Qt::AlignVCenter, i);
        lblY[i]->setProperty("role", QStringLiteral("axis"));
    }
    lblXAxis = monitor::caption(this, QStringLiteral("lblXAxis"), QString(),
                                QRectF(kYLabelX, kGraph.bottom() - 180, kYLabelW, 180),
                                Qt::AlignLeft | Qt::AlignVCenter);
    // The graph writes its own frequencies under the plot, for the model's
    // range; these labels keep the fixed decades and stay out of sight.
    for (int i = 0; i < 12; ++i) {
        lblX[i] = monitor::caption(this, QStringLiteral("lblX"), QString(),
                                   QRectF(kGraph.left() + i * 450.0, kGraph.bottom(), 450, 180),
                                   Qt::AlignCenter, i);
        lblX[i]->setVisible(false);
    }

    // View and buttons under the graph.
    constexpr double viewY = 3030, viewH = 285;
    m_labels.resize(9);
    m_labels[8] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("View"),
                                   QRectF(1965, viewY, 420, viewH), Qt::AlignLeft | Qt::AlignVCenter, 8);
    const char *const views[2] = {"Mag.", "Phase"};
    const double viewX[2] = {2400, 3090};
    for (int i = 0; i < 2; ++i) {
        optView[i] = new QRadioButton(QString::fromLatin1(views[i]), this);
        optView[i]->setObjectName(QStringLiteral("optView"));
        monitor::setIndex(optView[i], i);
        place(optView[i], QRectF(viewX[i], viewY, 690, viewH));
    }
    optView[0]->setChecked(true);
    chkAddGain = monitor::checkBox(this, QStringLiteral("chkAddGain"), QStringLiteral("Show gain"),
                                   QRectF(3870, viewY, 1140, viewH));
    cmdSwitchoff = button(this, QStringLiteral("cmdSwitchoff"), QStringLiteral("Switch off all eqs"),
                          QRectF(5115, viewY - 15, 1560, 315));
    cmdApply = button(this, QStringLiteral("cmdApply"), QStringLiteral("APPLY"), QRectF(6765, viewY - 15, 1050, 315));

    // The editing frame of the selected filter.
    new monitor::PanelFrame(this, QStringLiteral("fraFilter"), QString(), QRectF(1905, 3390, 5955, 1785));

    // Row 1: on/off, model, type.
    m_labels[4] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("On/Off"),
                                   QRectF(kCaptionX, kRow[0], kCaptionW, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 4);
    chkEnableFilter = new PicToggle(this);
    chkEnableFilter->setObjectName(QStringLiteral("chkEnableFilter"));
    place(chkEnableFilter, QRectF(kControlX, kRow[0] + 22, 570, kRowH - 44));
    {
        const QSize px = chkEnableFilter->size();
        chkEnableFilter->setUpPicture(switchPicture(px, true));
        chkEnableFilter->setDownPicture(switchPicture(px, false));
    }
    m_labels[3] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("Model"),
                                   QRectF(3555, kRow[0], 480, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 3);
    cmbModel = combo(this, QStringLiteral("cmbModel"), QRectF(4050, kRow[0], 1140, kRowH));
    m_labels[7] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("Type"),
                                   QRectF(5325, kRow[0], 420, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 7);
    cmbType = combo(this, QStringLiteral("cmbType"), QRectF(5745, kRow[0], 1515, kRowH));
    cmdCustom = button(this, QStringLiteral("cmdCustom"), QStringLiteral("..."), QRectF(7320, kRow[0], 450, kRowH));

    // Row 2: frequency.
    m_labels[0] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("Freq"),
                                   QRectF(kCaptionX, kRow[1], kCaptionW, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 0);
    hslFreq = slider(this, QStringLiteral("hslFreq"), 479, kRow[1]);
    txtFreqVal = numberBox(this, QStringLiteral("txtFreqVal"), QRectF(kBoxX, kRow[1], kBoxW, kRowH));
    m_labels[6] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("Hz"),
                                   QRectF(kUnitX, kRow[1], kUnitW, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 6);

    // Row 3: the crossover's shape, or the band's Q / shelving slope.
    m_labels[1] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("Filter shape"),
                                   QRectF(kCaptionX, kRow[2], kCaptionW, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 1);
    cmbShape = combo(this, QStringLiteral("cmbShape"), QRectF(kControlX, kRow[2], kSliderW, kRowH));
    lblQB = monitor::caption(this, QStringLiteral("lblQB"), QStringLiteral("Q"),
                             QRectF(kCaptionX, kRow[2], kCaptionW, kRowH));
    hslQb = slider(this, QStringLiteral("hslQb"), 255, kRow[2]);
    hslEqlSlope = slider(this, QStringLiteral("hslEqlSlope"), 255, kRow[2]);
    txtQBwVal = numberBox(this, QStringLiteral("txtQBwVal"), QRectF(kBoxX, kRow[2], kBoxW, kRowH));
    txtEqSlope = numberBox(this, QStringLiteral("txtEqSlope"), QRectF(kBoxX, kRow[2], kBoxW, kRowH));

    // Row 4: the crossover's slope, or the band's gain.
    m_labels[2] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("Slope"),
                                   QRectF(kCaptionX, kRow[3], kCaptionW, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 2);
    cmbSlope = combo(this, QStringLiteral("cmbSlope"), QRectF(kControlX, kRow[3], 1500, kRowH));
    m_labels[5] = monitor::caption(this, QStringLiteral("Label"), QStringLiteral("Gain"),
                                   QRectF(kCaptionX, kRow[3], kCaptionW, kRowH), Qt::AlignLeft | Qt::AlignVCenter, 5);
    hslGain = slider(this, QStringLiteral("hslGain"), 300, kRow[3]);
    txtGainVal = numberBox(this, QStringLiteral("txtGainVal"), QRectF(kBoxX, kRow[3], kBoxW, kRowH));
    lblGain = monitor::caption(this, QStringLiteral("lblGain"), QStringLiteral("dB"),
                               QRectF(kUnitX, kRow[3], kUnitW, kRowH));

    monitor::settleFonts(this);
    lvwSettings->setFont(widgets::designFont(QStringLiteral("Tahoma"), 8.0));

    // Timers: the change sending runs from the start, the delayed close waits.
    tmrGraph = new platform::Timer(this);
    tmrGraph->setObjectName(QStringLiteral("tmrGraph"));
    tmrGraph->setInterval(500);
    tmrShutDown = new platform::Timer(this);
    tmrShutDown->setObjectName(QStringLiteral("tmrShutDown"));
    tmrShutDown->setInterval(1000);
}
