#pragma once
// The wave generator of one channel pair: the test-signal selectors, the four
// half-wave selectors (positive or negative half of either channel), "Start",
// and the diagram of line segments that shows which half the generator feeds.
// "Start" raises start() once for the selected half; the panel passes it on as
// its WaveForm event.
#include "TechLayout.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QObject>
#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;

// One line of the diagram, named like a control so it can be found by name.
class DiagramLine : public QObject
{
    Q_OBJECT
public:
    DiagramLine(const QString &name, int index, const QLineF &twipsLine, QObject *parent);

    QLineF twipsLine() const { return m_line; }
    QColor BorderColor() const { return m_colour; }
    void setBorderColor(const QColor &c) { m_colour = c; }
    bool Visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

private:
    QLineF m_line;
    QColor m_colour{255, 255, 255};
    bool m_visible = true;
};

class WaveGenerator : public QWidget
{
    Q_OBJECT
public:
    // pair 1 (channels 1 and 2) or 2 (channels 3 and 4).
    WaveGenerator(int pair, tech::Family family, QWidget *parent);

    static constexpr int WaveTypes = 5;
    static constexpr int LineIn = 4;
    static constexpr int Positive = 1;
    static constexpr int Negative = 2;
    static QColor selectedColour() { return {255, 255, 255}; }
    static QColor unselectedColour() { return {100, 100, 100}; }

    int firstChannel() const { return m_pair == 1 ? 1 : 3; }
    // channel: of this pair; half: Positive or Negative.
    QRadioButton *halfSelector(int channel, int half) const;
    QRadioButton *typeSelector(int type) const { return m_types.at(type); }
    QLabel *typeLabel(int type) const { return m_typeLabels.at(type); }
    QPushButton *startButton() const { return m_start; }

    // The wave type "Start" would send: LINE IN when chosen, else the chosen one
    // of the others, 0 when none is.
    int chosenType() const;

    // What read-only mode disables: the type selectors, "Start", the half selectors.
    QList<QWidget *> commandControls() const;

    // Design size in twips.
    static QSizeF designSize() { return {4450, 1900}; }

signals:
    void start(qint16 channel, qint16 type, qint16 half);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct ChannelLines
    {
        DiagramLine *select[2]{};       // [P, N]
        QList<DiagramLine *> path[2];   // five segments each
        DiagramLine *channel = nullptr;
    };

    void buildDiagram();
    void halfChosen(int channel, int half);
    void onStart();
    ChannelLines &linesOf(int channel) { return m_lines[channel - firstChannel()]; }

    int m_pair;
    tech::Family m_family;
    QList<QRadioButton *> m_types;
    QList<QLabel *> m_typeLabels;
    QList<QRadioButton *> m_halves; // P first, N first, P second, N second
    QPushButton *m_start = nullptr;
    ChannelLines m_lines[2];
};
