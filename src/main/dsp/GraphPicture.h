#pragma once
// A picture box that keeps what was drawn into it: the owner paints into
// picture() and the box shows it until the next drawing. Its mouse events go
// to whoever watches it (an event filter).
#include <QImage>
#include <QWidget>

class GraphPicture : public QWidget
{
    Q_OBJECT
public:
    explicit GraphPicture(QWidget *parent = nullptr);

    // The picture at the box's size (device pixels), new pictures filled with
    // the background; an empty image while the box has no size.
    QImage &picture();
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QColor m_background = Qt::black;
};
