#pragma once
// The "History" page of the monitor controls: a tab strip with the
// temperature graph ("Temp") and the amplifier's event list ("Events").
#include "MonitorTypes.h"
#include "TemperatureHistory.h"

#include <QColor>
#include <QIcon>
#include <QLineF>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QTabWidget;
class QTreeWidget;

namespace monitor {

// The picture box the curves are drawn on, with its scale lines. The lines are
// data in twips, named and indexed as the design's line elements, because the
// graph takes its ends from them when it draws.
class TemperatureGraph : public QWidget
{
    Q_OBJECT
public:
    struct Line
    {
        QString name;
        int index;
        QLineF tw;
    };

    explicit TemperatureGraph(QWidget *parent);

    // nullptr when there is no such line.
    const Line *line(const QString &name, int index) const;
    void setLine(const QString &name, int index, const QLineF &tw);
    const std::vector<Line> &lines() const { return m_lines; }

    // The graph's ends as the scale marks give them.
    TemperatureHistory::Geometry geometry() const;

    // Clears the curves (the picture's "Cls").
    void clearCurves();
    void setCurves(std::vector<TemperatureHistory::Segment> segments);
    const std::vector<TemperatureHistory::Segment> &curves() const { return m_curves; }
    void setCurveColour(TemperatureHistory::Curve c, const QColor &colour);
    QColor curveColour(TemperatureHistory::Curve c) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Line> m_lines;
    std::vector<TemperatureHistory::Segment> m_curves;
    QColor m_colours[2];
};

class HistoryPage : public QWidget
{
    Q_OBJECT
public:
    // withCurveBoxes: the two curve boxes "Channels 1-2" and "Channels 3-4"
    // (the V/W panel); without them only the channels 1-2 curve is drawn.
    HistoryPage(QWidget *parent, bool withCurveBoxes);

    // The rings as the host holds them (see TemperatureHistory).
    bool SetTemperatures(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                         const QVector<quint8> &btArrTemp12, const QVector<quint8> &btArrTemp34,
                         const QVector<quint8> &btArrTemp56, qint16 intPuntTempIn);
    // Channels 1-2 only; every copy and the redraw on their own, never failing.
    void SetTemperaturesChannels12(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                                   const QVector<quint8> &btArrTemp12, qint16 intPuntTempIn);
    // Redraws from the stored history at the current tick. False when there
    // is nothing to draw from (the cleared graph and its labels stay).
    bool RefreshTemperature();
    // Appends a row; an event type without an icon is refused.
    bool addEvent(const QString &strEventName, const QString &strData, qint32 intType);
    void ClearList();

    // The narrower graph and list of a two-channel panel; the curve boxes go.
    void useTwoChannelLayout();
    // Column widths from the list's width.
    void fitColumns();

    const TemperatureHistory &history() const { return m_history; }
    TemperatureGraph *graph() const { return m_graph; }
    QTreeWidget *list() const { return m_list; }
    QTabWidget *tabs() const { return m_tabs; }

    static QIcon eventIcon(EventType type);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutGraph(const double marks[4], double gridEnd, double axisEnd, const double labelLeft[4],
                     double titleLeft, double timeTitleLeft);

    TemperatureHistory m_history;
    QTabWidget *m_tabs = nullptr;
    TemperatureGraph *m_graph = nullptr;
    QCheckBox *m_chk12 = nullptr;
    QCheckBox *m_chk34 = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_xLabels[4] = {};
    QLabel *m_xTitle = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace monitor
