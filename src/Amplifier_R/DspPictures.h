#pragma once
// Pictures of the DSP pages, drawn in code: the processing blocks of a
// channel (equalizer, crossover, limiter, output), the enable switches and the
// fixed routing drawing of the source modes.
#include <QImage>
#include <QLineF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

namespace dsppictures {

enum class Block { Equalizer, Crossover, Limiter, Output };

QImage blockPicture(Block block, const QSize &px);
QImage switchPicture(const QSize &px, bool on);

// Inputs on the left, channels on the right, and the lines between them
// (LineDspCommonInType 0..2), in twips. Drawn only; it never changes.
class RoutingDrawing : public QWidget
{
    Q_OBJECT
public:
    explicit RoutingDrawing(QWidget *parent);
    struct Line
    {
        int index;
        QLineF tw;
    };
    const std::vector<Line> &lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Line> m_lines;
};

} // namespace dsppictures
