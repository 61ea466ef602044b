/*
 * Records a page's texts, lines, boxes and pictures as items and replays them in paintEvent() in
 * the order they were added, so later items cover earlier ones. Items are kept in page units while
 * the widget's size is given in twips; the ratio of the two is the zoom, so a new size needs no
 * new recording. Adding an item requests no repaint itself; clear() does, and it shows what was
 * added in the same turn.
 */
#include "PrintSurface.h"
#include "PageFont.h"

#include "Twips.h"

#include <QPainter>

PrintSurface::PrintSurface(QWidget *parent) : QWidget(parent)
{
    // Qt then leaves out erasing the background, so paintEvent() has to cover the whole widget,
    // which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PrintSurface::setTwipsSize(double width, double height)
{
    m_width = width;
    m_height = height;
    resize(std::max(0, twips::toPixelsX(width)), std::max(0, twips::toPixelsY(height)));
}

void PrintSurface::setTwipsPos(double left, double top)
{
    m_left = left;
    m_top = top;
    move(twips::toPixelsX(left), twips::toPixelsY(top));
}

// Takes the page's extent in page units, not a factor: the whole extent is fitted to the widget.
void PrintSurface::setScale(double scaleWidth, double scaleHeight)
{
    m_scaleWidth = scaleWidth;
    m_scaleHeight = scaleHeight;
}

void PrintSurface::clear()
{
    m_items.clear();
    update();
}

QStringList PrintSurface::texts() const
{
    QStringList out;
    for (const Item &i : m_items)
        if (i.kind == Item::Text)
            out.append(i.text);
    return out;
}

// A height of 8000 twips for a scale of 16000 units gives 0.5; without a scale the result is 1.
double PrintSurface::fontScale() const
{
    // Screen twips per page unit: the zoom.
    return m_scaleHeight > 0 ? m_height / m_scaleHeight : 1.0;
}

void PrintSurface::printText(double x, double y, const QString &text)
{
    Item i;
    i.kind = Item::Text;
    i.font = currentFont();
    i.rect = QRectF(x, y, pagefont::textWidth(i.font, text), pagefont::textHeight(i.font));
    i.text = text;
    i.fontPoints = fontSize();
    m_items.append(i);
}

void PrintSurface::drawLine(const QLineF &line)
{
    Item i;
    i.kind = Item::Line;
    // Not normalized, because a line running up or left needs its two end points in their own
    // corners.
    i.rect = QRectF(line.p1(), line.p2());
    m_items.append(i);
}

void PrintSurface::drawBox(const QRectF &box)
{
    Item i;
    i.kind = Item::Box;
    i.rect = box;
    // The fill is fixed now, so later changes of style or colour leave this box alone.
    i.brush = fillBrush(fillStyle(), fillColor());
    m_items.append(i);
}

void PrintSurface::fillBox(const QRectF &box, widgets::OleColor colour)
{
    Item i;
    i.kind = Item::FilledBox;
    i.rect = box;
    i.brush = QBrush(widgets::toQColor(colour));
    m_items.append(i);
}

void PrintSurface::paintPicture(const QImage &picture, const QRectF &place)
{
    Item i;
    i.kind = Item::Picture;
    i.rect = place;
    i.picture = picture;
    m_items.append(i);
}

void PrintSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_scaleWidth > 0 && m_scaleHeight > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(width() / m_scaleWidth, height() / m_scaleHeight);
        const QPen pen(Qt::black, 0);  // one screen pixel at every zoom
        for (const Item &i : m_items) {
            switch (i.kind) {
            case Item::Text:
                p.setPen(pen);
                p.setFont(i.font);
                // Qt places text by its baseline, while the item holds the top of the line.
                p.drawText(QPointF(i.rect.left(), i.rect.top() + pagefont::ascent(i.font)), i.text);
                break;
            case Item::Line:
                p.setPen(pen);
                p.drawLine(QLineF(i.rect.topLeft(), i.rect.bottomRight()));
                break;
            case Item::Box:
                p.setPen(pen);
                p.setBrush(i.brush);
                p.drawRect(i.rect.normalized());
                break;
            case Item::FilledBox:
                p.fillRect(i.rect.normalized(), i.brush);
                break;
            case Item::Picture:
                p.drawImage(i.rect, i.picture);
                break;
            }
        }
        p.resetTransform();
    }
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::NoBrush);
    // One pixel less, as the right and bottom edges would otherwise fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
