/*
 * Switches an inner TransPicBox between two pictures and turns mouse input into one click signal.
 * Clicks arrive by two routes: the box's own signal where its picture is solid, and this widget's
 * mouse handlers where the box is cut away or absent. Both end in clicked(), which tells the host
 * first and flips the value afterwards. Changes to the value or a picture must be followed by
 * showPicture() to reach the screen.
 */
#include "PicToggle.h"

#include <QMouseEvent>
#include <QPointer>

using widgets::PropertyEntry;

namespace {
const PropertyEntry<quint32> kMaskColor{"MaskColor", 16777215u};
const PropertyEntry<QImage> kDownPicture{"DownPicture", QImage()};
const PropertyEntry<QImage> kUpPicture{"UpPicture", QImage()};
const PropertyEntry<bool> kValue{"Value", false};
const PropertyEntry<bool> kCheckBoxMode{"CheckBoxMode", false};
} // namespace

PicToggle::PicToggle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicToggle"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, widgets::toQColor(widgets::SystemColor::ButtonFace));
    setPalette(pal);

    m_picContainer = new TransPicBox(this);
    m_picContainer->setObjectName(QStringLiteral("picContainer"));
    m_picContainer->move(0, 0);
    connect(m_picContainer, &TransPicBox::click, this, &PicToggle::clicked);
    resize(32, 32);
    // Both pictures are still null, so this removes the box's default picture; the box keeps that
    // picture's 32x32 size.
    showPicture();
}

void PicToggle::setValue(bool v)
{
    m_value = v;
    showPicture();
}

widgets::OleColor PicToggle::MaskColor() const { return m_picContainer->MaskColor(); }

void PicToggle::setMaskColor(widgets::OleColor v)
{
    m_picContainer->setMaskColor(v);
    m_maskColor = v;
}

void PicToggle::setDownPicture(const QImage &picture)
{
    m_picDown = picture;
    showPicture();
}

void PicToggle::setUpPicture(const QImage &picture)
{
    m_picUp = picture;
    showPicture();
}

void PicToggle::showPicture() { m_picContainer->setPicture(m_value ? m_picUp : m_picDown); }

void PicToggle::clicked()
{
    // The host's handler sees the old Value, and may close the toggle's window.
    QPointer<PicToggle> self(this);
    emit click();
    // self is tested first because m_checkBoxMode may no longer exist once the host's handler has
    // run.
    if (self && m_checkBoxMode)
        setValue(!m_value);
}

void PicToggle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Being auto-sized, the box then takes its picture's size again.
    m_picContainer->setGeometry(0, 0, width(), height());
}

void PicToggle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void PicToggle::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // Cleared before clicked(), since the toggle may be destroyed in there and no member may be
    // touched afterwards.
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        clicked();
}

void PicToggle::ReadProperties(const widgets::PropertyBag &bag)
{
    m_picContainer->setMaskColor(kMaskColor.read(bag));
    setDownPicture(kDownPicture.read(bag));
    setUpPicture(kUpPicture.read(bag));
    m_value = kValue.read(bag);
    m_checkBoxMode = kCheckBoxMode.read(bag);
    // The picture setters above chose by the old value, so the choice is made again now that the
    // stored one is known.
    showPicture();
}

void PicToggle::WriteProperties(widgets::PropertyBag &bag) const
{
    kMaskColor.write(bag, MaskColor());
    kDownPicture.write(bag, m_picDown);
    kUpPicture.write(bag, m_picUp);
    kValue.write(bag, m_value);
    kCheckBoxMode.write(bag, m_checkBoxMode);
}
