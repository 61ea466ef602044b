/*
 * Builds the elements the monitor controls share and paints those that have no platform look:
 * lamps, picture keys and group frames. The builders take twips, convert them to pixels and leave
 * the new widget to its parent. Lamps and keys receive two finished pictures, one per state,
 * painted once for their pixel size. Text elements are coloured by the style sheet of
 * applyPanelLook, which picks some of its rules by the "role" property set on a label. settleFonts
 * belongs after the building, since it reaches only the children that exist by then.
 */
#include "MonitorLook.h"

#include <LedPicture.h>
#include <OleColor.h>
#include <ProgramLook.h>
#include <Twips.h>
#include <UiFonts.h>

#include <Ui.h>

#include <QCheckBox>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace monitor {
namespace {

// The corners of a drawn button are this colour, which the button leaves out.
// It is the fill of the frame the buttons sit in: the smoothed edge of a
// button blends into it, and would show as a coloured fringe with any other.
const QColor kButtonMask = Colour::FrameFill;
const QColor kLampBack(38, 38, 42); // the bezel colour of the drawn lamps
// The middle of a key's face, where its caption stands.
const QColor KeyFace(58, 62, 69);

// A key's caption: a text on the key, light on its dark face whether the key
// is lit or not, and clear of the mouse so the key takes every click.
void keyCaption(PicToggle *key, const QString &text)
{
    // The label takes its size from the key as it is now and does not follow later changes, so the
    // key needs its final geometry first.
    auto *l = new QLabel(text, key);
    l->setObjectName(QStringLiteral("lblKeyCaption"));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(key->rect().adjusted(3, 3, -3, -3));
    // The text takes 38 percent of the height inside the margins, but at least 8 pixels: a key 40
    // high gives 12, one 20 high would give 5 and gets 8.
    const int pixels = std::max(8, static_cast<int>((key->height() - 6) * 0.38));
    // Set on the label itself, because a widget's own sheet outranks the general QLabel colour it
    // inherits from the panel.
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: %2px; background: transparent;")
                         .arg(widgets::readableOn(Colour::Caption, KeyFace, widgets::SmallTextContrast).name(QColor::HexRgb))
                         .arg(pixels));
}

// Green leaves the switch and shares the final return, which also serves any value outside the
// enum.
QColor lampColour(LampColour c)
{
    switch (c) {
    case LampColour::Amber:
        return widgets::LedColour::Amber;
    case LampColour::Red:
        return widgets::LedColour::Red;
    case LampColour::Green:
        break;
    }
    return widgets::LedColour::Green;
}

QString css(const QColor &c) { return c.name(QColor::HexRgb); }

void drawPowerSymbol(QPainter &p, const QRectF &r, const QColor &colour)
{
    // Everything scales with the shorter side. Qt counts arc angles in sixteenths of a degree,
    // counter-clockwise from three o'clock: the ring starts at 120 degrees and sweeps 300, which
    // leaves a gap of 60 degrees at the top for the stroke.
    const double d = std::min(r.width(), r.height()) * 0.46;
    const QRectF ring(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    p.setPen(QPen(colour, std::max(1.5, d / 8.0), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 120 * 16, 300 * 16);
    p.drawLine(QPointF(r.center().x(), ring.top() - d * 0.12), QPointF(r.center().x(), r.center().y()));
}

void drawPadlock(QPainter &p, const QRectF &r, const QColor &colour)
{
    // All parts are fractions of w. With w at 20 the body is 12.4 high and the shackle's arc ends
    // 1 above it; the two short legs close that distance.
    const double w = std::min(r.width(), r.height()) * 0.5;
    const QRectF body(r.center().x() - w / 2, r.center().y() - w * 0.1, w, w * 0.62);
    const QRectF shackle(r.center().x() - w * 0.3, body.top() - w * 0.45, w * 0.6, w * 0.8);
    p.setPen(QPen(colour, std::max(1.5, w / 7.0)));
    p.setBrush(Qt::NoBrush);
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(body, w * 0.08, w * 0.08);
}

// A rounded metal key with its symbol; lit shows the symbol in its colour and
// a glowing rim.
QImage buttonPicture(const QSize &px, ButtonFace face, bool lit)
{
    // The minimum of 8 by 8 keeps the rectangles below from turning empty or negative after their
    // insets. The format has no alpha, so the corners are marked by the mask colour instead.
    QImage img(px.expandedTo(QSize(8, 8)), QImage::Format_RGB32);
    img.fill(kButtonMask);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(img.rect()).adjusted(1.0, 1.0, -1.0, -1.0);
    const double radius = std::min(r.width(), r.height()) * 0.18;

    // The switch has no default: a new face needs a case here for its accent and one below for its
    // symbol.
    QColor accent;
    switch (face) {
    case ButtonFace::Power:
        accent = widgets::LedColour::Green;
        break;
    case ButtonFace::Solo:
    case ButtonFace::Safe:
        accent = widgets::LedColour::Amber;
        break;
    }

    // Outer rim: the accent colour when lit, a dark edge otherwise.
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? accent.darker(130) : QColor(20, 22, 25));
    p.drawRoundedRect(r, radius, radius);
    // The inset of 2 pixels is what remains visible of the rim around the key.
    const QRectF key = r.adjusted(2.0, 2.0, -2.0, -2.0);
    // A bright top edge, then a face dark enough for a light caption.
    QLinearGradient g(key.topLeft(), key.bottomLeft());
    g.setColorAt(0.0, QColor(112, 118, 128));
    g.setColorAt(0.2, QColor(70, 75, 83));
    // The middle stop has to stay KeyFace, since keyCaption chooses its text colour for contrast
    // with exactly that colour.
    g.setColorAt(0.5, KeyFace);
    g.setColorAt(1.0, QColor(44, 47, 53));
    p.setBrush(g);
    p.drawRoundedRect(key, radius * 0.8, radius * 0.8);

    const QColor symbol = lit ? accent.lighter(120) : QColor(170, 175, 184);
    switch (face) {
    case ButtonFace::Power:
        drawPowerSymbol(p, key, symbol);
        break;
    case ButtonFace::Solo:
        // Its caption is a text on the key (keyCaption), drawn at the screen's own density.
        break;
    case ButtonFace::Safe:
        drawPadlock(p, key, symbol);
        break;
    }
    return img;
}

} // namespace

void showSafeModeMessage()
{
    platform::Ui::msgBox(QStringLiteral("The amplifier is in safe mode. Unsafe it and try again."),
                         platform::MsgButtons::Ok, platform::MsgIcon::Information, QStringLiteral("Information"));
}

void applyPanelLook(QWidget *control)
{
    QPalette pal = control->palette();
    pal.setColor(QPalette::Window, Colour::Panel);
    pal.setColor(QPalette::WindowText, Colour::Caption);
    control->setPalette(pal);
    // A plain child widget does not paint its palette's Window colour unless this is set.
    control->setAutoFillBackground(true);
    control->setFont(widgets::designFont(QStringLiteral("Arial"), 7.0));

    // The placeholders follow the order of the arguments at the end, from %1 for the caption
    // colour to %11 for the dim one, so a new colour is best added last. Rules with a role match a
    // dynamic property; Qt does not reapply them by itself when the property changes later, so it
    // should be set while the element is being built.
    const QString sheet = QStringLiteral(
        "QLabel { color: %1; }"
        "QLabel[role=\"readout\"] { background: %2; color: %3; border: 1px solid %4; border-radius: 2px;"
        "  font-family: 'DejaVu Sans Mono'; font-size: 7pt; font-weight: bold; padding: 0px 1px; }"
        "QLabel[role=\"title\"] { color: #ffffff; font-size: 9pt; font-weight: bold; }"
        "QLabel[role=\"dim\"] { color: %11; }"
        "QCheckBox, QRadioButton { color: %1; spacing: 4px; }"
        "QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: %6; }"
        "QTabWidget::pane { border: 1px solid %4; background: %5; top: -1px; }"
        "QTabBar::tab { background: #363a41; color: %1; border: 1px solid %4; border-bottom: none;"
        "  padding: 2px 10px; margin-right: 1px; border-top-left-radius: 3px; border-top-right-radius: 3px; }"
        "QTabBar::tab:selected { background: %5; color: #ffffff; }"
        "QTabBar::tab:!selected { margin-top: 2px; }"
        "QTabBar::tab:disabled { color: %6; background: #30333a; }"
        "QComboBox, QLineEdit { background: %7; color: %8; border: 1px solid #59606b;"
        "  border-radius: 2px; padding: 0px 3px; selection-background-color: #3d6fa8; }"
        "QComboBox:disabled, QLineEdit:disabled { color: %9; background: %10; }"
        "QComboBox QAbstractItemView { background: #16181c; color: #e8ebef; selection-background-color: #3d6fa8; }"
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #525863, stop:1 #3c4049);"
        "  color: #eef0f3; border: 1px solid #626a77; border-radius: 3px; padding: 1px 6px; }"
        "QPushButton:pressed { background: #2e3137; }"
        "QPushButton:disabled { color: %9; background: #33363c; border-color: #474c55; }"
        "QTreeWidget { background: #16181c; color: #e8ebef; border: 1px solid #59606b; }"
        "QHeaderView { background: #363a41; }"
        "QHeaderView::section { background: #363a41; color: %1; border: 1px solid #4a505a; padding: 1px 4px; }")
        .arg(css(Colour::Caption), css(Colour::ReadoutBack), css(Colour::ReadoutText), css(Colour::FrameBorder),
             css(Colour::Panel), css(widgets::look::disabledCaption()), css(widgets::look::field()),
             css(widgets::look::fieldText()), css(widgets::look::disabledText()),
             css(widgets::look::disabledField()), css(widgets::look::dimCaption()));
    control->setStyleSheet(sheet);
}

void settleFonts(QWidget *control)
{
    const QFont font = control->font();
    // The search goes through all levels below the control, not just its direct children.
    for (QWidget *w : control->findChildren<QWidget *>()) {
        // Only where it differs: a font change makes a combo box build its
        // list popup at once, and a popup built under a style sheet leaves
        // about 720 bytes in Qt that its deletion does not give back, at
        // every open of a window. Untouched, the popup is built only when
        // the operator opens it.
        if (w->font() != font)
            w->setFont(font);
    }
}

// A negative index leaves the property unset. indexOf then answers -1, which is also what
// findIndexed looks for by default, so single elements and array members share one lookup.
void setIndex(QObject *o, int index)
{
    if (index >= 0)
        o->setProperty("Index", index);
}

int indexOf(const QObject *o)
{
    const QVariant v = o->property("Index");
    return v.isValid() ? v.toInt() : -1;
}

void place(QWidget *w, const QRectF &tw) { w->setGeometry(twips::toPixels(tw)); }

void moveTo(QWidget *w, double x, double y) { w->move(twips::toPixelsX(x), twips::toPixelsY(y)); }

void moveX(QWidget *w, double x) { w->move(twips::toPixelsX(x), w->y()); }

// Converts the right edge as a position and takes the width from the difference. Converting the
// width alone could round differently and put the edge a pixel away from neighbours placed by
// their own coordinates.
void setWidthTw(QWidget *w, double width)
{
    const int left = w->x();
    const int right = twips::toPixelsX(twips::fromPixelsX(left) + width);
    w->resize(right - left, w->height());
}

// The base of readout as well. The index is stored only when it is not negative, and the parent
// deletes the label.
QLabel *caption(QWidget *parent, const QString &name, const QString &text, const QRectF &tw, Qt::Alignment align,
                int index)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    setIndex(l, index);
    l->setAlignment(align);
    place(l, tw);
    return l;
}

QLabel *readout(QWidget *parent, const QString &name, const QRectF &tw, int index)
{
    QLabel *l = caption(parent, name, QString(), tw, Qt::AlignCenter, index);
    // Selects the display style in the panel's sheet; the text stays empty until the caller sets
    // it.
    l->setProperty("role", QStringLiteral("readout"));
    return l;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text, const QRectF &tw, int index)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    setIndex(c, index);
    place(c, tw);
    return c;
}

PicToggle *lamp(QWidget *parent, const QString &name, LampColour colour, const QPointF &tw, int index)
{
    auto *t = new PicToggle(parent);
    t->setObjectName(name);
    setIndex(t, index);
    t->setAutoFillBackground(false);
    // Pictures and widget use the same converted rectangle, so the lamp fits without scaling.
    const QRect r = twips::toPixels(QRectF(tw, QSizeF(LampSize, LampSize)));
    t->setMaskColor(widgets::fromQColor(kLampBack));
    // The down picture gets false and the up picture true, the same order as in faceButton, where
    // true means lit.
    t->setDownPicture(widgets::ledPicture(r.size(), lampColour(colour), false));
    t->setUpPicture(widgets::ledPicture(r.size(), lampColour(colour), true));
    t->setGeometry(r);
    return t;
}

PicToggle *faceButton(QWidget *parent, const QString &name, ButtonFace face, const QRectF &tw, bool checkBoxMode)
{
    auto *t = new PicToggle(parent);
    t->setObjectName(name);
    t->setAutoFillBackground(false);
    t->setCheckBoxMode(checkBoxMode);
    t->setCursor(Qt::PointingHandCursor);
    const QRect r = twips::toPixels(tw);
    // Has to be the colour buttonPicture fills its corners with, or they would show as a box
    // around the key.
    t->setMaskColor(widgets::fromQColor(kButtonMask));
    // The down state shows the unlit key and the up state the lit one; exchanging the two would
    // invert the display.
    t->setDownPicture(buttonPicture(r.size(), face, false));
    t->setUpPicture(buttonPicture(r.size(), face, true));
    t->setGeometry(r);
    // Comes after setGeometry because the caption is measured from the key's size. The other faces
    // have their symbol in the picture.
    if (face == ButtonFace::Solo)
        keyCaption(t, QStringLiteral("SOLO"));
    return t;
}

PanelFrame::PanelFrame(QWidget *parent, const QString &name, const QString &text, const QRectF &tw)
    : QWidget(parent), m_text(text)
{
    setObjectName(name);
    // Clicks pass through the frame, as it only decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    place(this, tw);
    // Puts the frame beneath the siblings made before it, so that it does not cover the elements
    // it surrounds.
    lower();
}

void PanelFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = widgets::designFont(QStringLiteral("Arial"), 7.0);
    const QFontMetrics fm(f);
    // With a caption, the border starts at half the text height, so its top line runs behind the
    // middle of the text: a height of 12 gives 6. The half pixels keep the thin border inside the
    // widget.
    const double top = m_text.isEmpty() ? 0.5 : fm.height() / 2.0;
    const QRectF r = QRectF(rect()).adjusted(0.5, top, -0.5, -0.5);
    p.setPen(QPen(Colour::FrameBorder, 1.0));
    p.setBrush(Colour::FrameFill);
    p.drawRoundedRect(r, 4.0, 4.0);
    if (m_text.isEmpty())
        return;
    p.setFont(f);
    const QString &t = m_text;
    // The 8 extra pixels leave 4 on either side of the centred text.
    const int w = fm.horizontalAdvance(t) + 8;
    const QRect band(8, 0, w, fm.height());
    // Interrupts the border behind the caption. It uses the panel's colour, so the frame has to
    // stand on a background of that colour.
    p.fillRect(band, Colour::Panel);
    p.setPen(Colour::FrameCaption);
    p.drawText(band, Qt::AlignCenter, t);
}

} // namespace monitor
