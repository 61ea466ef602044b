#include "Vexavisualcommander.h"

#include <LedPicture.h>
#include <LocaleNumber.h>
#include <OleColor.h>
#include <Twips.h>
#include <UiFonts.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>

using Led = PanelModel::Led;
using widgets::PropertyEntry;

namespace {

const PropertyEntry<qint16> kSfondo{"Sfondo", 1};
constexpr widgets::OleColor CaptionColour = widgets::oleRgb(71, 70, 94);

struct LedLook
{
    Led led;
    const char *name;
    int index; // element of a lamp array, -1 for a single lamp
    QColor colour;
};

const LedLook kLooks[PanelModel::LedCount] = {
    {Led::Remote, "ledRemote", -1, widgets::LedColour::Green},
    {Led::Power, "ledPower", -1, widgets::LedColour::Green},
    {Led::Mains, "ledMains", -1, widgets::LedColour::Green},
    {Led::Solo, "ledSolo", -1, widgets::LedColour::Amber},
    {Led::Ready0, "ledReady", 0, widgets::LedColour::Green},
    {Led::Bridged0, "ledBridged", 0, widgets::LedColour::Amber},
    {Led::Ready1, "ledReady", 1, widgets::LedColour::Green},
    {Led::Bridged1, "ledBridged", 1, widgets::LedColour::Amber},
};

} // namespace

QImage Vexavisualcommander::backgroundPicture()
{
    // Brushed steel: a grey light enough for the dark captions and dark enough
    // to sit in the dark monitor, with fine horizontal streaks, always the
    // same (fixed seed) so that screens and pictures compare.
    static const QImage picture = [] {
        QImage img(662, 148, QImage::Format_RGB32);
        QRandomGenerator rng(0x5EED);
        for (int y = 0; y < img.height(); ++y) {
            const int rowShade = static_cast<int>(rng.bounded(9)) - 4;
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            int streak = 0;
            for (int x = 0; x < img.width(); ++x) {
                if (rng.bounded(40) == 0)
                    streak = static_cast<int>(rng.bounded(11)) - 5;
                const int v = 170 + rowShade + streak + static_cast<int>(rng.bounded(5)) - 2;
                line[x] = qRgb(v, v + 2, v + 7);
            }
        }
        return img;
    }();
    return picture;
}

Vexavisualcommander::Vexavisualcommander(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Vexavisualcommander"));
    const QSize ledPx = twips::toPixels(QSizeF(PanelModel::LedWidth, PanelModel::LedHeight));
    for (const LedLook &look : kLooks) {
        auto *t = new PicToggle(this);
        t->setObjectName(QString::fromLatin1(look.name));
        if (look.index >= 0)
            t->setProperty("Index", look.index);
        t->setDownPicture(widgets::ledPicture(ledPx, look.colour, false));
        t->setUpPicture(widgets::ledPicture(ledPx, look.colour, true));
        t->setGeometry(twips::toPixels(PanelModel::ledRect(look.led)));
        m_leds[static_cast<size_t>(look.led)] = t;
    }
    resize(twips::toPixels(PanelModel::designSize()));
}

void Vexavisualcommander::setMains(bool v)
{
    m_mains = v;
    led(Led::Mains)->setValue(v);
}

void Vexavisualcommander::setRemote(bool v)
{
    m_remote = v;
    led(Led::Remote)->setValue(v);
}

void Vexavisualcommander::setPowerOn(bool v)
{
    m_powerOn = v;
    led(Led::Power)->setValue(v);
}

void Vexavisualcommander::setSolo(bool v)
{
    m_solo = v;
    led(Led::Solo)->setValue(v);
}

bool Vexavisualcommander::Bridged(qint16 intCanale, bool *ok) const
{
    if (ok)
        *ok = isPair(intCanale);
    if (!isPair(intCanale))
        return false;
    return led(PanelModel::bridgedLed(intCanale))->Value();
}

bool Vexavisualcommander::setBridged(qint16 intCanale, bool value)
{
    if (!isPair(intCanale))
        return false;
    led(PanelModel::bridgedLed(intCanale))->setValue(value);
    return true;
}

bool Vexavisualcommander::Ready(qint16 intCanale, bool *ok) const
{
    if (ok)
        *ok = isPair(intCanale);
    if (!isPair(intCanale))
        return false;
    return m_ready[static_cast<size_t>(intCanale)];
}

bool Vexavisualcommander::setReady(qint16 intCanale, bool value)
{
    int element;
    if (m_model.twoChannel()) {
        if (!isPair(intCanale))
            return false;
        element = intCanale;
    } else {
        // Four channels: the amplifier's pairs come the other way round.
        element = intCanale == 1 ? 0 : 1;
    }
    m_ready[static_cast<size_t>(element)] = value;
    led(PanelModel::readyLed(element))->setValue(value);
    return true;
}

void Vexavisualcommander::SetNumCanali(qint16 intNumCanali)
{
    if (intNumCanali != 2) {
        m_model.setTwoChannel(false);
        return;
    }
    m_model.useTwoChannelLayout();
    led(Led::Ready1)->hide();
    led(Led::Bridged1)->hide();
    update();
}

void Vexavisualcommander::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &bg = backgroundPicture();
    p.drawImage(twips::toPixels(m_model.upperBackground()), bg);
    p.drawImage(twips::toPixels(m_model.lowerBackground()), bg);

    p.setPen(widgets::toQColor(widgets::SystemColor::Menu));
    p.setBrush(Qt::NoBrush);
    p.drawRect(twips::toPixels(PanelModel::frame()).adjusted(0, 0, -1, -1));

    const QFont font = widgets::designFont(QStringLiteral("MicrogrammaDMedExt"), PanelModel::CaptionPoints);
    p.setFont(font);
    p.setPen(widgets::toQColor(CaptionColour));
    const double ascent = QFontMetricsF(font).ascent();
    for (const PanelModel::Element &e : PanelModel::elements()) {
        if (!m_model.visible(e.led))
            continue;
        const QPoint at = twips::toPixels(e.captionAt);
        p.drawText(QPointF(at.x(), at.y() + ascent), platform::captionInLocaleDigits(e.caption));
    }
}

QStringList Vexavisualcommander::shownTexts() const
{
    QStringList texts;
    for (const PanelModel::Element &e : PanelModel::elements()) {
        if (m_model.visible(e.led))
            texts.append(platform::captionInLocaleDigits(e.caption));
    }
    return texts;
}

void Vexavisualcommander::ReadProperties(const widgets::PropertyBag &bag) { m_sfondo = kSfondo.read(bag); }

void Vexavisualcommander::WriteProperties(widgets::PropertyBag &bag) const { kSfondo.write(bag, m_sfondo); }
