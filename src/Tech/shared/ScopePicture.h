#pragma once
// The waveform picture of the oscilloscope views: a drawing surface in pixel
// coordinates (origin top left, y downwards) that keeps what was drawn on it
// until it is cleared, plus the scale and trace drawings of both panels.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <span>

class ScopePicture : public QWidget
{
    Q_OBJECT
    // The texts printed on the picture since it was last cleared: its scales.
    Q_PROPERTY(QStringList shownTexts READ shownTexts)
public:
    explicit ScopePicture(QWidget *parent = nullptr);

    // Inner size in pixels (the picture has no border).
    int innerWidth() const { return width(); }
    int innerHeight() const { return height(); }

    // What the picture shows now, and how many lines were drawn on it since it
    // was last cleared.
    const QImage &image() const;
    int lineCount() const { return m_lines; }
    QStringList shownTexts() const { return m_texts; }

    void Cls();
    void Line(const QPointF &from, const QPointF &to, const QColor &colour);
    // Text with its top-left corner at the point.
    void Print(const QPointF &at, const QString &text, const QColor &colour, double points);

    static QColor backColour() { return {8, 14, 10}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Makes the surface the widget's size; what was drawn stays at its place.
    void syncSurface();

    QImage m_image;
    QFont m_font;
    int m_lines = 0;
    QStringList m_texts;
};

namespace scope {

// Volts per division: V/W 30, R 50. The R scale also has a current scale on
// the right (25 A per division).
enum class Scale { VW, R };

// Clears the picture and draws its empty scale.
void drawAxes(ScopePicture &picture, Scale scale);

// The samples (raw values on a 0-255 scale in elements 1 to the last; element 0
// is not drawn) as a trace over a cleared picture with its scale. False, with
// only the scale drawn, for an empty array.
bool drawTraceVW(ScopePicture &picture, std::span<const qint16> samples);

// One trace in a colour, with the gain applied around the mid level 128, over
// what the picture shows, or over a cleared picture with its scale. False for
// an empty array (the scale is drawn when clearing).
bool drawTraceR(ScopePicture &picture, std::span<const qint16> samples, double gain,
                const QColor &colour, bool clear);

// The step between scale lines for an inner height: H / 10 to the nearest
// integer, halves to even.
int divisionStep(int innerHeight);

} // namespace scope
