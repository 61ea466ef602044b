#pragma once
// A lamp of the service panels: a round shape with an opaque dark background
// and a fill. Lit while the fill is solid, dark while it is transparent (only
// the background shows). All lamps start dark.
#include <QColor>
#include <QWidget>

class ShapeLamp : public QWidget
{
    Q_OBJECT
public:
    enum class FillStyle { Solid = 0, Transparent = 1 };

    // The two looks of the panels.
    static ShapeLamp *green(QWidget *parent);  // background 0,64,0, fill 0,255,0
    static ShapeLamp *red(QWidget *parent);    // background 64,0,0, fill 255,0,0

    ShapeLamp(const QColor &backColor, const QColor &fillColor, QWidget *parent = nullptr);

    FillStyle fillStyle() const { return m_fillStyle; }
    bool lit() const { return m_fillStyle != FillStyle::Transparent; }
    void setLit(bool on);

    QColor BackColor() const { return m_back; }
    QColor FillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_back;
    QColor m_fill;
    FillStyle m_fillStyle = FillStyle::Transparent;
};
