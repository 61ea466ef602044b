/*
 * Builds one PicToggle child per lamp and paints the steel background, the frame and the captions
 * beneath them. The setters switch a lamp at once, so the lamps repaint themselves and paintEvent
 * never touches them. PanelModel supplies positions in twips and says which captions show;
 * captions() turns these into pixel boxes, used both for painting and for shownTexts(). The
 * caption font is fitted once, in the constructor, and the measuring and the drawing both rely on
 * that same font.
 */
#include "Vexavisualcommander.h"

#include <LedPicture.h>
#include <LocaleNumber.h>
#include <OleColor.h>
#include <ProgramLook.h>
#include <Twips.h>
#include <UiFonts.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>

using Led = PanelModel::Led;
using widgets::PropertyEntry;

namespace {

const PropertyEntry<qint16> kSfondo{"Sfondo", 1};

struct LedLook
{
    Led led;
    const char *name;
    int index; // element of a lamp array, -1 for a single lamp
    QColor colour;
};

// The constructor files each lamp under its own Led, so the order of the rows is free, but each
// Led needs a row or its pointer stays null. Lamps that share a name are told apart by the Index
// property.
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
    // same (fixed seed) so that screens and pictures compare. Its darkest
    // streak is the look's plate colour, which the captions are made to read on.
    static const QImage picture = [] {
        QImage img(662, 148, QImage::Format_RGB32);
        QRandomGenerator rng(0x5EED);
        for (int y = 0; y < img.height(); ++y) {
            // Row shade is -4 to 4, streak -5 to 5 and the grain below -2 to 2, so v runs from 159
            // to 181 and no channel can pass 255. The order of the draws is part of the picture:
            // one more call to rng changes all that follows.
            const int rowShade = static_cast<int>(rng.bounded(9)) - 4;
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            int streak = 0;
            for (int x = 0; x < img.width(); ++x) {
                // A streak changes on average once in 40 pixels and starts from 0 on each row.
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
    // At 96 dots per inch a pixel is 15 twips, so 1590 by 3375 twips become 106 by 225 pixels.
    resize(twips::toPixels(PanelModel::designSize()));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, widgets::look::plateCaption());
    setPalette(pal);
    m_captionFont = fittedCaptionFont();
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
    // Written before the range check returns, because a false result alone could mean either a
    // dark lamp or a refused index.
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
    // Slot and lamp both take the translated index, which is 0 or 1 by now. On four channels
    // setReady(0, true) sets slot 1 and lights Ready1, so it is Ready(1) that then reads true.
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
    // The lamps are child widgets and need hiding one by one; the captions drop out through the
    // model's visible(), and update() repaints them with the shifted background.
    led(Led::Ready1)->hide();
    led(Led::Bridged1)->hide();
    update();
}

void Vexavisualcommander::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &bg = backgroundPicture();
    // The slices meet at 1860 twips. At 96 dots per inch the 662 by 148 picture is drawn 662 wide
    // and 142 high above, 154 high below, and the widget's edges cut off the rest.
    p.drawImage(twips::toPixels(m_model.upperBackground()), bg);
    p.drawImage(twips::toPixels(m_model.lowerBackground()), bg);

    p.setPen(widgets::toQColor(widgets::SystemColor::Menu));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel outline reaches one pixel past the right and bottom of its rectangle, so both come
    // in by one to keep the line inside the frame.
    p.drawRect(twips::toPixels(PanelModel::frame()).adjusted(0, 0, -1, -1));

    // The captions' colour is the palette's text colour, which the look sets.
    p.setFont(captionFont());
    p.setPen(palette().color(QPalette::WindowText));
    // drawText places text by its baseline, while the boxes give the top of the line.
    const double ascent = QFontMetricsF(p.font()).ascent();
    for (const Caption &c : captions())
        p.drawText(QPointF(c.place.left(), c.place.top() + ascent), c.text);
}

QFont Vexavisualcommander::fittedCaptionFont()
{
    // The design's extended face is wider than most stand-ins, and a stand-in
    // is widened to match it: every caption must still end inside the frame,
    // one pixel clear of its line, on whichever face this machine has.
    QFont font = widgets::designFont(QStringLiteral("MicrogrammaDMedExt"), PanelModel::CaptionPoints);
    // QRect::right() is the last column inside. At 96 dots per inch that is 105, where the frame's
    // line runs; 104 stays clear and 103 is the last column for text.
    const int lastColumn = twips::toPixels(PanelModel::frame()).right() - 2;
    const auto fits = [&](const QFont &f) {
        const QFontMetricsF metrics(f);
        for (const PanelModel::Element &e : PanelModel::elements()) {
            const QString text = platform::captionInLocaleDigits(e.caption);
            // The advance ends one past the last column: from x = 23, a width of 81 ends at 104
            // and fills columns 23 to 103, which still fits.
            if (twips::toPixels(e.captionAt).x() + metrics.horizontalAdvance(text) > lastColumn + 1)
                return false;
        }
        return true;
    };
    // Narrower first, down to a face three quarters of its plain width; then smaller.
    for (int stretch = font.stretch() > 0 ? font.stretch() : 100; !fits(font) && stretch > 75; --stretch)
        font.setStretch(stretch - 1);
    // A start of 6.75 points reaches the floor of 4 in eleven steps; at the floor the font is
    // returned whether it fits or not.
    while (!fits(font) && font.pointSizeF() > 4.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    return font;
}

QList<Vexavisualcommander::Caption> Vexavisualcommander::captions() const
{
    const QFontMetricsF metrics(captionFont());
    QList<Caption> out;
    for (const PanelModel::Element &e : PanelModel::elements()) {
        if (!m_model.visible(e.led))
            continue;
        const QPoint at = twips::toPixels(e.captionAt);
        const QString text = platform::captionInLocaleDigits(e.caption);
        const QRectF box(at.x(), at.y(), metrics.horizontalAdvance(text), metrics.height());
        // toAlignedRect rounds outwards, so the box never cuts into the measured text.
        out.append({e.led, text, box.toAlignedRect()});
    }
    return out;
}

QStringList Vexavisualcommander::shownTexts() const
{
    QStringList texts;
    for (const Caption &c : captions())
        texts.append(c.text);
    return texts;
}

void Vexavisualcommander::ReadProperties(const widgets::PropertyBag &bag) { m_sfondo = kSfondo.read(bag); }

void Vexavisualcommander::WriteProperties(widgets::PropertyBag &bag) const { kSfondo.write(bag, m_sfondo); }
