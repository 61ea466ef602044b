#pragma once
// The preview's page surface: a white page whose size is set in screen twips
// (the page at the chosen zoom) and whose drawing coordinates are a user scale
// (page units, the same at every zoom). What is drawn is kept, like a picture
// box that redraws itself, and repainted at the surface's current size.
#include "PrintTarget.h"

#include <QList>
#include <QWidget>

class PrintSurface : public QWidget, public PrintTarget
{
    Q_OBJECT
public:
    explicit PrintSurface(QWidget *parent = nullptr);

    // Size and place in twips (the place relative to the parent window).
    void setTwipsSize(double width, double height);
    void setTwipsPos(double left, double top);
    double twipsWidth() const { return m_width; }
    double twipsHeight() const { return m_height; }
    double twipsLeft() const { return m_left; }
    double twipsTop() const { return m_top; }

    // The user scale: page units across and down.
    void setScale(double scaleWidth, double scaleHeight);
    double scaleWidth() const { return m_scaleWidth; }
    double scaleHeight() const { return m_scaleHeight; }

    void clear();
    void refresh() { update(); }

    // One thing drawn, in page units, with the font or fill it was drawn with.
    struct Item
    {
        enum Kind { Text, Line, Box, FilledBox, Picture } kind = Text;
        QRectF rect;  // a line runs from topLeft to bottomRight
        QString text;
        QFont font;
        double fontPoints = 0;  // the surface's font size when it was drawn
        QBrush brush;
        QImage picture;
    };
    const QList<Item> &items() const { return m_items; }
    // The texts drawn, in order.
    QStringList texts() const;

    void printText(double x, double y, const QString &text) override;
    void drawLine(const QLineF &line) override;
    void drawBox(const QRectF &box) override;
    void fillBox(const QRectF &box, widgets::OleColor colour) override;
    void paintPicture(const QImage &picture, const QRectF &place) override;

protected:
    double fontScale() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_width = 0, m_height = 0, m_left = 0, m_top = 0;
    double m_scaleWidth = 0, m_scaleHeight = 0;
    QList<Item> m_items;
};
