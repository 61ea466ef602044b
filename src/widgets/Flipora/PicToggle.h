#pragma once
// The two-state picture every lamp, picture button and picture check box is
// made of: UpPicture while Value is true, DownPicture while it is false. A
// click is raised before anything changes; in check-box mode the click then
// flips Value by itself, otherwise the host decides.
#include "TransPicBox.h"

#include <OleColor.h>
#include <PropertyBag.h>

#include <QImage>
#include <QWidget>

class PicToggle : public QWidget
{
    Q_OBJECT
public:
    explicit PicToggle(QWidget *parent = nullptr);

    bool CheckBoxMode() const { return m_checkBoxMode; }
    void setCheckBoxMode(bool v) { m_checkBoxMode = v; }

    bool Value() const { return m_value; }
    void setValue(bool v);

    // Kept by the inner picture box.
    widgets::OleColor MaskColor() const;
    void setMaskColor(widgets::OleColor v);

    QImage DownPicture() const { return m_picDown; }
    void setDownPicture(const QImage &picture);
    QImage UpPicture() const { return m_picUp; }
    void setUpPicture(const QImage &picture);

    void ReadProperties(const widgets::PropertyBag &bag);
    void WriteProperties(widgets::PropertyBag &bag) const;

    // The inner box that shows the current picture.
    TransPicBox *picContainer() const { return m_picContainer; }

signals:
    void click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void clicked();
    void showPicture();

    bool m_checkBoxMode = false;
    bool m_value = false;
    widgets::OleColor m_maskColor = 16777215u;
    QImage m_picUp;   // picUp
    QImage m_picDown; // picDown
    TransPicBox *m_picContainer = nullptr;
    bool m_pressed = false;
};
