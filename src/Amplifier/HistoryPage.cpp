/*
 * Shows an amplifier's temperature curves over elapsed time on one tab and its events on another.
 * The setters store temperature rings in m_history; RefreshTemperature has them turned into line
 * segments and axis labels for the current tick and hands the segments to the graph. The scale
 * lines serve as picture and as measure: the page stores them in twips, geometry() reads the
 * plot's ends back from them, and paintEvent converts them to pixels. A change of layout thus
 * replaces lines and moves labels, and the curves follow at the next RefreshTemperature. Events
 * bypass all this and become list rows directly.
 */
#include "HistoryPage.h"

#include "MonitorLook.h"

#include <Clock.h>
#include <LocaleNumber.h>
#include <Twips.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace monitor {
namespace {

using Curve = TemperatureHistory::Curve;

// The graph as designed for the full-width panel (twips, in the picture box).
constexpr double kX0 = 600.0;
constexpr double kX3 = 8310.0;
// Y grows downward, so the zero line at the bottom has the larger value and kY10, the line
// labelled 100, the smaller one.
constexpr double kY0 = 3660.0;
constexpr double kY10 = 900.0;
// The marks are evenly spaced, 2570 twips apart here and 1910 in the narrower graph; both sets
// start at kX0.
constexpr double kMarks[4] = {kX0, 3170.0, 5740.0, kX3};
// Degree lines end 170 twips past the last mark and the time axis 130 further on; the narrower set
// keeps the same overhang (6330, 6500, 6630).
constexpr double kGridEnd = 8480.0;
constexpr double kAxisEnd = 8610.0;
constexpr double kLabelLeft[4] = {540.0, 3090.0, 5660.0, 8160.0};
constexpr double kTitleLeft = 3755.0;
constexpr double kTimeTitleLeft = 6880.0;
constexpr double kListWidth = 9600.0;

// The narrower graph of a two-channel panel.
constexpr double kMarks2[4] = {kX0, 2510.0, 4420.0, 6330.0};
constexpr double kGridEnd2 = 6500.0;
constexpr double kAxisEnd2 = 6630.0;
constexpr double kLabelLeft2[4] = {540.0, 2430.0, 4365.0, 6180.0};
constexpr double kTitleLeft2 = 2752.0;
constexpr double kTimeTitleLeft2 = 5280.0;
constexpr double kListWidth2 = 6060.0;

constexpr double kMarkReach = 90.0;   // how far a scale mark stands out of the graph
constexpr double kArrowLength = 60.0;
constexpr double kArrowHalfWidth = 40.0;
constexpr double kListColumnMargin = 130.0;

const QColor kMagenta(255, 0, 255);
const QColor kOrange(255, 160, 0);
const QColor kGraphBack(16, 18, 22);
const QColor kGrid(70, 76, 86);
const QColor kAxis(170, 178, 190);

// The height of degree line i from 0 to 10, in steps of 276 twips: 0 gives 3660, 5 gives 2280 and
// 10 gives 900.
double yOfTenth(int i) { return kY0 - (kY0 - kY10) * i / 10.0; }

// Paints on a transparent ground, so a type that matches no case would give a blank icon; addEvent
// checks the range before it asks for one.
QIcon drawnIcon(EventType type)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (type) {
    case EventType::MAINS_LOST: {
        // A mains plug, struck through.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 205, 212));
        p.drawRoundedRect(QRectF(4, 5, 8, 7), 1.5, 1.5);
        p.fillRect(QRectF(5.5, 1.5, 1.6, 4), QColor(200, 205, 212));
        p.fillRect(QRectF(8.9, 1.5, 1.6, 4), QColor(200, 205, 212));
        p.fillRect(QRectF(7.2, 12, 1.6, 3), QColor(200, 205, 212));
        p.setPen(QPen(QColor(235, 40, 40), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
        break;
    }
    case EventType::PROTECT: {
        // A warning triangle.
        QPainterPath tri;
        tri.moveTo(8, 1.5);
        tri.lineTo(15, 14.5);
        tri.lineTo(1, 14.5);
        tri.closeSubpath();
        p.setPen(QPen(QColor(60, 40, 0), 1.0));
        p.setBrush(QColor(255, 176, 0));
        p.drawPath(tri);
        p.setPen(QPen(QColor(30, 20, 0), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.6));
        break;
    }
    case EventType::Temperature: {
        // A thermometer with a red bulb.
        p.setPen(QPen(QColor(210, 214, 220), 1.2));
        p.setBrush(QColor(40, 42, 46));
        p.drawRoundedRect(QRectF(6, 1, 4, 10), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 40, 40));
        p.drawEllipse(QRectF(4.5, 9.5, 7, 6));
        p.drawRect(QRectF(7.2, 4, 1.6, 7));
        break;
    }
    }
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

// ---------------------------------------------------------------- graph

TemperatureGraph::TemperatureGraph(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pctTemperature"));
    // Qt does not erase the background first with this attribute, so paintEvent has to cover the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Indexed by the integer value of Curve, which must stay below 2. The style sheets of the
    // curve boxes repeat both colours as text, so a change here has to be made there too.
    m_colours[0] = kMagenta;
    m_colours[1] = kOrange;
}

// The pointer leads into m_lines and holds only until setLine appends a line, which may move the
// vector's storage.
const TemperatureGraph::Line *TemperatureGraph::line(const QString &name, int index) const
{
    for (const Line &l : m_lines)
        if (l.name == name && l.index == index)
            return &l;
    return nullptr;
}

// Name and index together are the key: a known line is moved in place and an unknown one appended.
// This lets layoutGraph run again with other measures without leaving old lines behind.
void TemperatureGraph::setLine(const QString &name, int index, const QLineF &tw)
{
    for (Line &l : m_lines)
        if (l.name == name && l.index == index) {
            l.tw = tw;
            update();
            return;
        }
    m_lines.push_back({name, index, tw});
    update();
}

// Time marks are vertical and degree lines horizontal, so one coordinate of the first and last of
// each is enough. Where a line is missing, the Geometry keeps its initial value for that end.
TemperatureHistory::Geometry TemperatureGraph::geometry() const
{
    TemperatureHistory::Geometry g;
    if (const Line *l = line(QStringLiteral("linXScale"), 0))
        g.x0 = l->tw.x1();
    if (const Line *l = line(QStringLiteral("linXScale"), 3))
        g.x3 = l->tw.x1();
    if (const Line *l = line(QStringLiteral("linYScale"), 0))
        g.y0 = l->tw.y1();
    if (const Line *l = line(QStringLiteral("linYScale"), 10))
        g.y10 = l->tw.y1();
    return g;
}

void TemperatureGraph::clearCurves()
{
    m_curves.clear();
    update();
}

// The segments are already in twips and are not recomputed here; after a change of the scale lines
// they need a new RefreshTemperature to fit.
void TemperatureGraph::setCurves(std::vector<TemperatureHistory::Segment> segments)
{
    m_curves = std::move(segments);
    update();
}

void TemperatureGraph::setCurveColour(Curve c, const QColor &colour)
{
    m_colours[static_cast<int>(c)] = colour;
    update();
}

QColor TemperatureGraph::curveColour(Curve c) const { return m_colours[static_cast<int>(c)]; }

void TemperatureGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kGraphBack);
    auto px = [](const QLineF &tw) {
        // The half pixel moves each line onto pixel centres, so that a thin line does not straddle
        // two pixel rows.
        return QLineF(twips::toPixels(tw.p1()) + QPointF(0.5, 0.5), twips::toPixels(tw.p2()) + QPointF(0.5, 0.5));
    };
    // Scale lines: the degree lines dotted, the time marks and axes solid.
    for (const Line &l : m_lines) {
        if (l.name == QLatin1String("linYScale") && l.index > 0)
            p.setPen(QPen(kGrid, 1.0, Qt::DotLine));
        else if (l.name == QLatin1String("linXScale") && l.index > 0)
            p.setPen(QPen(kGrid, 1.0, Qt::DotLine));
        else
            p.setPen(QPen(kAxis, 1.0));
        p.drawLine(px(l.tw));
    }
    // Switched on only after the scale lines, which stay crisp, while the slanted curves are
    // smoothed and lie on top.
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto &s : m_curves) {
        p.setPen(QPen(m_colours[static_cast<int>(s.curve)], 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(px(s.tw));
    }
}

// ---------------------------------------------------------------- page

HistoryPage::HistoryPage(QWidget *parent, bool withCurveBoxes) : QWidget(parent)
{
    setObjectName(QStringLiteral("HistoryPage"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab2"));

    auto *tempPage = new QWidget(this);
    tempPage->setObjectName(QStringLiteral("pageTemp"));
    m_graph = new TemperatureGraph(tempPage);
    auto *fill = new QVBoxLayout(tempPage);
    fill->setContentsMargins(0, 0, 0, 0);
    // The labels and curve boxes are children of the graph too, so their twips count from the same
    // corner as the lines.
    fill->addWidget(m_graph);

    auto *eventsPage = new QWidget(this);
    eventsPage->setObjectName(QStringLiteral("pageEvents"));
    m_list = new QTreeWidget(eventsPage);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("date")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setIconSize(QSize(16, 16));
    // A stretching last column would take up the remaining width and override the share fitColumns
    // gives it.
    m_list->header()->setStretchLastSection(false);
    auto *listRow = new QHBoxLayout(eventsPage);
    const int margin = twips::toPixelsX(60.0);
    listRow->setContentsMargins(margin, margin, margin, margin);
    listRow->addWidget(m_list);
    listRow->addStretch(1);

    // Degree scale: eleven lines with their labels, 0 at the bottom.
    for (int i = 0; i <= 10; ++i) {
        const double y = yOfTenth(i);
        m_graph->setLine(QStringLiteral("linYScale"), i, QLineF(kX0 - kMarkReach, y, kGridEnd, y));
        // The label is 210 twips high and starts 105 above its line, which centres it there. Its
        // right edge at 480 stays clear of the scale mark, which begins at 510.
        caption(m_graph, QStringLiteral("lblYScale"), platform::localeWhole(i * 10), QRectF(60.0, y - 105.0, 420.0, 210.0),
                Qt::AlignRight | Qt::AlignVCenter, i);
    }
    for (int k = 0; k < 4; ++k)
        m_xLabels[k] = caption(m_graph, QStringLiteral("lblXScale"), QString(),
                               QRectF(kLabelLeft[k], kY0 + 110.0, 900.0, 210.0), Qt::AlignLeft | Qt::AlignVCenter, k);
    m_title = caption(m_graph, QStringLiteral("lblTitleTemperature"), QStringLiteral("Temperature"),
                      QRectF(kTitleLeft, 330.0, 1400.0, 240.0), Qt::AlignCenter);
    m_title->setProperty("role", QStringLiteral("title"));
    m_xTitle = caption(m_graph, QStringLiteral("lblXTitle"), QStringLiteral("Time Elapsed"),
                       QRectF(kTimeTitleLeft, kY0 + 110.0, 1100.0, 210.0));
    m_xTitle->setProperty("role", QStringLiteral("dim"));
    // The degree axis with its arrow.
    m_graph->setLine(QStringLiteral("linYRif"), 0, QLineF(kX0, kY0, kX0, kY10 - 240.0));
    // The tip is at y 660, above the top degree line; the barbs start at (560, 720) and (640,
    // 720). This axis does not depend on the graph's width, so layoutGraph leaves it alone.
    m_graph->setLine(QStringLiteral("linYRif"), 1,
                     QLineF(kX0 - kArrowHalfWidth, kY10 - 240.0 + kArrowLength, kX0, kY10 - 240.0));
    m_graph->setLine(QStringLiteral("linYRif"), 2,
                     QLineF(kX0 + kArrowHalfWidth, kY10 - 240.0 + kArrowLength, kX0, kY10 - 240.0));
    // Has to come after the labels and both titles are made, because it moves them through their
    // pointers.
    layoutGraph(kMarks, kGridEnd, kAxisEnd, kLabelLeft, kTitleLeft, kTimeTitleLeft);

    if (withCurveBoxes) {
        m_chk12 = checkBox(m_graph, QStringLiteral("chkTemp12"),
                           platform::captionInLocaleDigits(QStringLiteral("Channels 1-2")),
                           QRectF(6300.0, 330.0, 1300.0, 240.0));
        m_chk34 = checkBox(m_graph, QStringLiteral("chkTemp34"),
                           platform::captionInLocaleDigits(QStringLiteral("Channels 3-4")),
                           QRectF(7650.0, 330.0, 1300.0, 240.0));
        m_chk12->setStyleSheet(QStringLiteral("color: #ff00ff;"));
        m_chk34->setStyleSheet(QStringLiteral("color: #ffa000;"));
        for (QCheckBox *c : {m_chk12, m_chk34}) {
            // Only a user's click redraws: setChecked does not emit clicked, so code that changes
            // a box has to call RefreshTemperature itself.
            c->setChecked(true);
            connect(c, &QCheckBox::clicked, this, [this] { RefreshTemperature(); });
        }
    }
    // A fixed width resizes the list at once, so fitColumns, which reads that width, has to come
    // second.
    m_list->setFixedWidth(twips::toPixelsX(kListWidth));
    fitColumns();
    // Handed to the tab strip only now: what is made inside a page after it
    // went there does not take the panel's font.
    m_tabs->addTab(tempPage, QStringLiteral("Temp"));
    m_tabs->addTab(eventsPage, QStringLiteral("Events"));
    resize(twips::toPixels(QSizeF(9840.0, 4350.0)));
}

// Sets everything that depends on the graph's width. Heights are the same in both layouts, so the
// labels only move sideways.
void HistoryPage::layoutGraph(const double marks[4], double gridEnd, double axisEnd, const double labelLeft[4],
                              double titleLeft, double timeTitleLeft)
{
    for (int k = 0; k < 4; ++k) {
        m_graph->setLine(QStringLiteral("linXScale"), k, QLineF(marks[k], kY0 + kMarkReach, marks[k], kY10));
        moveX(m_xLabels[k], labelLeft[k]);
    }
    for (int i = 0; i <= 10; ++i) {
        const double y = yOfTenth(i);
        m_graph->setLine(QStringLiteral("linYScale"), i, QLineF(kX0 - kMarkReach, y, gridEnd, y));
    }
    // The time axis runs from its arrow tip back to the graph's origin.
    m_graph->setLine(QStringLiteral("linXRif"), 0, QLineF(axisEnd, kY0, kX0, kY0));
    m_graph->setLine(QStringLiteral("linXRif"), 1,
                     QLineF(axisEnd - kArrowLength, kY0 - kArrowHalfWidth, axisEnd, kY0));
    m_graph->setLine(QStringLiteral("linXRif"), 2,
                     QLineF(axisEnd - kArrowLength, kY0 + kArrowHalfWidth, axisEnd, kY0));
    moveX(m_title, titleLeft);
    moveX(m_xTitle, timeTitleLeft);
}

void HistoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tab strip is in no layout and is therefore stretched over the page by hand.
    m_tabs->setGeometry(rect());
    fitColumns();
}

void HistoryPage::useTwoChannelLayout()
{
    // Both pointers are null on a page built without curve boxes. Hidden boxes keep their check
    // state, and RefreshTemperature goes on reading it.
    if (m_chk12)
        m_chk12->hide();
    if (m_chk34)
        m_chk34->hide();
    layoutGraph(kMarks2, kGridEnd2, kAxisEnd2, kLabelLeft2, kTitleLeft2, kTimeTitleLeft2);
    m_list->setFixedWidth(twips::toPixelsX(kListWidth2));
    fitColumns();
}

void HistoryPage::fitColumns()
{
    // With a list of 640 pixels and a margin of 9, 631 are usable and the columns get 378 and 220;
    // the fractions are cut off.
    const int usable = m_list->width() - twips::toPixelsX(kListColumnMargin);
    m_list->setColumnWidth(0, static_cast<int>(usable * 0.60));
    m_list->setColumnWidth(1, static_cast<int>(usable * 0.35));
}

bool HistoryPage::SetTemperatures(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                                  const QVector<quint8> &btArrTemp12, const QVector<quint8> &btArrTemp34,
                                  const QVector<quint8> &btArrTemp56, qint16 intPuntTempIn)
{
    // Refused rings end the call before the redraw, so the curves on screen stay as they were.
    if (!m_history.setRings(lngFirstTempTick, lngArrTempTick, btArrTemp12, btArrTemp34, btArrTemp56, intPuntTempIn))
        return false;
    return RefreshTemperature();
}

void HistoryPage::SetTemperaturesChannels12(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                                            const QVector<quint8> &btArrTemp12, qint16 intPuntTempIn)
{
    m_history.setRingsLenient(lngFirstTempTick, lngArrTempTick, btArrTemp12, intPuntTempIn);
    RefreshTemperature();
}

bool HistoryPage::RefreshTemperature()
{
    // Cleared before the history is asked, so a failed refresh leaves an empty graph instead of
    // outdated curves.
    m_graph->clearCurves();
    TemperatureHistory::Axis axis;
    std::vector<TemperatureHistory::Segment> segments;
    // A missing box counts as on for channels 1-2 and as off for channels 3-4, so a page without
    // boxes draws the first curve alone.
    const bool with12 = !m_chk12 || m_chk12->isChecked();
    const bool with34 = m_chk34 && m_chk34->isChecked();
    const bool ok = m_history.segments(platform::GetTickCount(), with12, with34, m_graph->geometry(), &axis, &segments);
    // The labels do not depend on ok: they are replaced whenever the first one was filled in, and
    // otherwise the old ones stay.
    if (!axis.labels[0].isEmpty())
        for (int k = 0; k < 4; ++k)
            m_xLabels[k]->setText(axis.labels[static_cast<size_t>(k)]);
    if (ok)
        m_graph->setCurves(std::move(segments));
    return ok;
}

QIcon HistoryPage::eventIcon(EventType type) { return drawnIcon(type); }

bool HistoryPage::addEvent(const QString &strEventName, const QString &strData, qint32 intType)
{
    // Checked as a plain number before the cast to EventType; a refused event adds no row.
    if (intType < static_cast<qint32>(EventType::MAINS_LOST) || intType > static_cast<qint32>(EventType::Temperature))
        return false;
    // The event's channel and date are numbers: in the user's digits, as the
    // rest of the window; the event log keeps them in ASCII.
    auto *row = new QTreeWidgetItem(m_list, {platform::captionInLocaleDigits(strEventName),
                                             platform::captionInLocaleDigits(strData)});
    row->setIcon(0, eventIcon(static_cast<EventType>(intType)));
    // The type number stays with the row, since the icon alone could not be turned back into it.
    row->setData(0, Qt::UserRole, intType);
    return true;
}

// Deletes the row items, so pointers to them become invalid; the column headers stay.
void HistoryPage::ClearList() { m_list->clear(); }

} // namespace monitor
