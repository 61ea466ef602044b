#pragma once
// A picture box whose pixels of one colour are left out: with a transparent
// back style only the picture's other pixels are drawn and take clicks, so a
// picture of any shape can sit on a textured background.
#include <OleColor.h>
#include <PropertyBag.h>

#include <QImage>
#include <QWidget>

enum class pbAppearance : qint16 { Flat = 0, ThreeD = 1 };
enum class pbBackStyle : qint16 { Transparent = 0, Opaque = 1 };
enum class pbBorderstyle : qint16 { NoBorder = 0, FixedSingle = 1 };

class TransPicBox : public QWidget
{
    Q_OBJECT
public:
    explicit TransPicBox(QWidget *parent = nullptr);

    pbAppearance Appearance() const { return m_appearance; }
    void setAppearance(pbAppearance v);
    pbBackStyle BackStyle() const { return m_backStyle; }
    void setBackStyle(pbBackStyle v);
    pbBorderstyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(pbBorderstyle v);
    widgets::OleColor MaskColor() const { return m_maskColor; }
    void setMaskColor(widgets::OleColor v);

    // The picture, also the mask picture; a null image is no picture.
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool v);

    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    // What a new box shows until a picture is set.
    static QImage defaultPicture();

    // The size the picture holder measured (the size an auto-sized box takes).
    QSize holderSize() const { return m_holderSize; }
    // The part of the box that is drawn and takes clicks, in its own pixels.
    QRegion solidRegion() const { return m_solid; }

signals:
    void click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void storePicture(const QImage &picture);
    void sizeToHolder();
    void rebuildSurface();
    int borderWidth() const;

    pbAppearance m_appearance = pbAppearance::ThreeD;
    pbBackStyle m_backStyle = pbBackStyle::Transparent;
    pbBorderstyle m_borderStyle = pbBorderstyle::NoBorder;
    widgets::OleColor m_maskColor = 16777215u;
    QImage m_picture;
    QSize m_holderSize; // Picture1
    bool m_autoSize = true;

    QImage m_drawn;   // the picture as painted (mask colour cleared when transparent)
    QRegion m_solid;  // where the box is
    bool m_pressed = false;
};
