#pragma once
// What the two renderers of the print list draw on: the preview's page surface
// and the printer. Both keep a current font and fill as the list sets them, and
// take coordinates in page units (1/567 cm) with y growing downwards.
#include "OleColor.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

class PrintTarget
{
public:
    virtual ~PrintTarget() = default;

    // The current font. The size is in points as this target counts them (the
    // preview counts screen points, so a zoomed page's text is scaled).
    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    bool fontBold() const { return m_bold; }
    bool fontItalic() const { return m_italic; }
    bool fontUnderline() const { return m_underline; }
    void setFontName(const QString &name) { m_fontName = name; }
    void setFontSize(double points) { m_fontSize = points; }
    void setFontBold(bool on) { m_bold = on; }
    void setFontItalic(bool on) { m_italic = on; }
    void setFontUnderline(bool on) { m_underline = on; }

    // Fill of framed boxes: 0 solid, 1 transparent, 2 to 7 hatched.
    int fillStyle() const { return m_fillStyle; }
    widgets::OleColor fillColor() const { return m_fillColor; }
    void setFillStyle(int style) { m_fillStyle = style; }
    void setFillColor(widgets::OleColor colour) { m_fillColor = colour; }

    // The current font, sized in page units.
    QFont currentFont() const;
    // Measures in page units, in the current font. A line's height is the
    // same whatever its text: enough for the locale's digits beside Latin.
    double textWidth(const QString &text) const;
    double lineHeight() const;

    // Text whose top left corner is at (x, y).
    virtual void printText(double x, double y, const QString &text) = 0;
    virtual void drawLine(const QLineF &line) = 0;
    // A box framed in black and painted inside with the current fill.
    virtual void drawBox(const QRectF &box) = 0;
    // A box filled solidly with the colour.
    virtual void fillBox(const QRectF &box, widgets::OleColor colour) = 0;
    virtual void paintPicture(const QImage &picture, const QRectF &place) = 0;

protected:
    // Screen points per page point of this target (1 on paper).
    virtual double fontScale() const { return 1.0; }

private:
    QString m_fontName;
    double m_fontSize = 8;
    bool m_bold = false, m_italic = false, m_underline = false;
    int m_fillStyle = 1;
    widgets::OleColor m_fillColor = 0;
};

// The brush of a fill style and colour (no brush for a transparent fill).
QBrush fillBrush(int fillStyle, widgets::OleColor colour);
