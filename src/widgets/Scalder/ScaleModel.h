#pragma once
// The scale's drawing in twips, without pixels: division ticks, labelled ticks
// with their texts, and the spine, laid out over a span that starts and ends
// where a fader of the same height puts its thumb centre.
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

class ScaleModel
{
public:
    static constexpr double Width = 340.0;
    static constexpr double SpanTop = 67.5;
    static constexpr double SpanMargin = 135.0; // above and below together

    struct Mark
    {
        enum Kind { Division, Label };
        Kind kind;
        qint32 value;
        double x1, x2, y;
    };
    struct Text
    {
        qint32 value;
        QString text;    // as printed: non-negative values with a leading blank
        double left;     // where the printed text starts
        double top;      // vertically centred on the value's place
    };
    struct Drawing
    {
        std::vector<Mark> marks;  // in drawing order
        std::vector<Text> texts;  // in drawing order (a value may come twice)
        bool hasFrame = false;
        QRectF frame;             // the spine, unfilled
    };
    // Text measures in twips, from the font in use.
    struct TextMetrics
    {
        std::function<double(const QString &)> width;
        double height = 0.0;
    };

    qint32 MaxValue = 10;
    qint32 MinValue = 0;
    qint16 LabelStep = 5;
    qint16 DivStep = 1;
    bool LeftLabel = true;
    bool ShowZero = false;

    void setControlHeight(double tw) { m_controlHeight = tw; }
    double controlHeight() const { return m_controlHeight; }

    // Lays the scale out again from the properties and the height.
    void layout(const TextMetrics &metrics);

    double spanHeight() const { return m_spanHeight; }
    double step() const { return m_step; }
    double y(qint32 v) const;
    const Drawing &drawing() const { return m_drawing; }

    // The text the scale prints for a value, in the user's digits.
    static QString valueText(qint32 v);

private:
    void addLabel(qint32 v, const TextMetrics &metrics);

    double m_controlHeight = 0.0;
    double m_spanHeight = 0.0;
    double m_step = 0.0;
    Drawing m_drawing;
};
