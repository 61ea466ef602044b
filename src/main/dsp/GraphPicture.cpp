/*
 * Keeps a drawing in an image of the widget's physical pixel size, so painting merely copies it to
 * the screen.
 */
#include "GraphPicture.h"

#include <QPainter>

GraphPicture::GraphPicture(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

QImage &GraphPicture::picture()
{
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    // A changed size discards the old drawing: at ratio 1.5, a 200 x 100 widget gets 300 x 150
    // pixels.
    if (m_picture.size() != device) {
        m_picture = device.isEmpty() ? QImage() : QImage(device, QImage::Format_ARGB32_Premultiplied);
        if (!m_picture.isNull()) {
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(m_background);
        }
    }
    return m_picture;
}

void GraphPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), m_background);
    else
        p.drawImage(QPointF(0, 0), m_picture);
}
