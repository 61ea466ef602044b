#include "ctlStatusButton.h"

#include <LedPicture.h>
#include <PicToggle.h>
#include <Twips.h>
#include <UiFonts.h>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegion>

using widgets::PropertyEntry;

namespace {

constexpr double FontPoints = 8.25;
const QColor kLedOff{150, 150, 150};

// Defaults of the stored settings. A new control's activation text is "On",
// but a form that stores none gets "ON": a control still showing "On" is
// therefore stored with its text.
const PropertyEntry<quint32> kBackColor{"BackColor", 0u};
const PropertyEntry<quint32> kForeColor{"ForeColor", widgets::oleRgb(255, 255, 255)};
const PropertyEntry<QString> kTitle{"Title", QStringLiteral("Safe mode")};
const PropertyEntry<QString> kActivationString{"ActivationString", QStringLiteral("ON")};
const PropertyEntry<QString> kDisactivationString{"DisactivationString", QStringLiteral("OFF")};
const PropertyEntry<bool> kStatus{"Status", false};
const PropertyEntry<bool> kEnabled{"Enabled", true};

// The frame without a caption: a thin border whose top runs through the
// middle of the LED and the title that sit on it.
class ContainerFrame : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double top = twips::toPixelsY(StatusButtonModel::LedPictureTwips / 2.0) + 0.5;
        const QRectF border(0.5, top, width() - 1.0, height() - top - 0.5);
        // The top line stops at the lamp and starts again after the title, so
        // that the lamp does not sit on the line as a mark of the title.
        const QRect gap = twips::toPixels(QRectF(StatusButtonModel::LedRect.left(), 0,
                                                 StatusButtonModel::TitleRect.right() - StatusButtonModel::LedRect.left(),
                                                 StatusButtonModel::LedRect.height()))
                              .adjusted(-3, 0, 0, 0);
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(gap)));
        p.setPen(QPen(widgets::toQColor(widgets::SystemColor::ButtonShadow), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(border, 3.0, 3.0);
    }
};

// A constituent at its design place in twips.
template <typename W>
W *constituent(QWidget *parent, const char *name, const QRectF &tw)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(twips::toPixels(tw));
    return w;
}

QFont narrowBold()
{
    QFont f = widgets::designFont(QStringLiteral("Arial Narrow"), FontPoints);
    f.setBold(true);
    return f;
}

} // namespace

ctlStatusButton::ctlStatusButton(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlStatusButton"));
    setAutoFillBackground(true);

    m_fraContainer = constituent<ContainerFrame>(this, "fraContainer", StatusButtonModel::ContainerRect);
    m_fraContainer->setAutoFillBackground(true);
    m_fraContainer->setFont(narrowBold());

    m_ledStatus = constituent<PicToggle>(m_fraContainer, "ledStatus", StatusButtonModel::LedRect);
    const int led = twips::toPixelsX(StatusButtonModel::LedPictureTwips);
    // The grey of "off" is drawn unlit, so that on a dark panel it cannot be
    // taken for a lamp that is on.
    m_ledStatus->setDownPicture(widgets::ledPicture(QSize(led, led), kLedOff, false));
    m_ledStatus->setUpPicture(widgets::ledPicture(QSize(led, led), widgets::LedColour::Green, true));

    m_lblTitle = constituent<QLabel>(m_fraContainer, "lblTitle", StatusButtonModel::TitleRect);
    m_lblTitle->setAutoFillBackground(true);
    m_lblTitle->setFont(narrowBold());

    m_cmdSetStatus = constituent<QPushButton>(m_fraContainer, "cmdSetStatus", StatusButtonModel::ButtonRect);
    m_cmdSetStatus->setFont(widgets::designFont(QStringLiteral("Arial"), FontPoints));
    m_cmdSetStatus->setFocusPolicy(Qt::TabFocus);
    connect(m_cmdSetStatus, &QPushButton::clicked, this, &ctlStatusButton::click);

    resize(twips::toPixels(StatusButtonModel::DesignSize));
    applyColours();
    m_lblTitle->setText(m_model.Title());
    applyStatus(false);
}

void ctlStatusButton::applyStatus(bool s)
{
    m_model.setStatus(s);
    m_ledStatus->setValue(m_model.ledLit());
    m_cmdSetStatus->setText(m_model.caption());
}

void ctlStatusButton::setTitle(const QString &t)
{
    m_model.setTitle(t);
    m_lblTitle->setText(t);
}

void ctlStatusButton::setActivationString(const QString &t)
{
    m_model.setActivationString(t);
    applyStatus(m_model.Status());
}

void ctlStatusButton::setDisactivationString(const QString &t)
{
    m_model.setDisactivationString(t);
    applyStatus(m_model.Status());
}

void ctlStatusButton::setStatus(bool s) { applyStatus(s); }

void ctlStatusButton::setBackColor(widgets::OleColor c)
{
    m_backColor = c;
    applyColours();
}

void ctlStatusButton::setForeColor(widgets::OleColor c)
{
    m_foreColor = c;
    applyColours();
}

void ctlStatusButton::applyColours()
{
    const QColor back = widgets::toQColor(m_backColor);
    const QColor fore = widgets::toQColor(m_foreColor);
    // Disabled text keeps to the back colour's side of grey so it reads as
    // unavailable on dark and light panels alike.
    const QColor greyed = back.lightness() < 128 ? QColor(110, 110, 110) : QColor(150, 150, 150);
    for (QWidget *w : std::initializer_list<QWidget *>{this, m_fraContainer, m_lblTitle, m_ledStatus}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, back);
        if (w != this && w != m_ledStatus) {
            pal.setColor(QPalette::Active, QPalette::WindowText, fore);
            pal.setColor(QPalette::Inactive, QPalette::WindowText, fore);
            pal.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
        }
        w->setPalette(pal);
    }
}

void ctlStatusButton::ReadProperties(const widgets::PropertyBag &bag)
{
    setBackColor(kBackColor.read(bag));
    setForeColor(kForeColor.read(bag));
    setTitle(kTitle.read(bag));
    setActivationString(kActivationString.read(bag));
    setDisactivationString(kDisactivationString.read(bag));
    // Stored as a flag; a form without the entry reads the text "true".
    setEnabled(bag.ReadProperty(kEnabled.name, QStringLiteral("true")).toBool());
}

void ctlStatusButton::WriteProperties(widgets::PropertyBag &bag) const
{
    kBackColor.write(bag, m_backColor);
    kForeColor.write(bag, m_foreColor);
    kTitle.write(bag, Title());
    kActivationString.write(bag, ActivationString());
    kDisactivationString.write(bag, DisactivationString());
    kStatus.write(bag, Status());
    kEnabled.write(bag, Enabled());
}
