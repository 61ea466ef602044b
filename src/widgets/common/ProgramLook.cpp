#include "ProgramLook.h"

#include "SharedPaletteStyle.h"
#include "WindowLeftovers.h"
#include "SystemScheme.h"

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <cmath>

namespace widgets {
namespace {


// The amplifier windows' panel (MonitorLook): a dark slate face, light grey
// captions, nearly black fields with light text, steel-blue selection.
const QColor Face{43, 46, 52};
const QColor Caption{206, 211, 218};
const QColor Field{22, 24, 28};
const QColor FieldAlternate{32, 35, 40};
const QColor FieldText{232, 235, 239};
const QColor Button{66, 71, 80};
const QColor ButtonText{238, 240, 243};
// Steel blue, deep enough that white on it reads as small text (a selected
// list row at 8 points on a 1x screen, figures such as "١" included).
const QColor Selection = readableOn(QColor(61, 111, 168), QColor(255, 255, 255), SmallTextContrast);
const QColor Accent{150, 190, 225};
// The lightest face dimmed text stands on: Fusion fills tab pages and
// buttons with the button colour lightened, to about this grey (and the
// amplifier assistant's panel to a little less).
const QColor LightestFace{93, 98, 106};
// Dimmed text keeps 3:1 on that face, so also on the window's face and on a
// disabled field, and stays well below the captions' brightness.
const QColor Dimmed = readableOn(QColor(138, 144, 154), LightestFace, DisabledContrast);
const QColor DimmedField{36, 39, 44};
// Lesser captions: the grey of the design's units, lightened until it reads
// as small text on the panel's face (the lighter of the faces it stands on).
const QColor DimCaption = readableOn(QColor(141, 150, 163), Face, SmallTextContrast);
// The steel plate's darkest streak, and the design's slate-blue captions
// darkened until they read on it as small text.
const QColor Plate{159, 161, 166};
const QColor PlateCaption = readableOn(QColor(71, 70, 94), Plate, SmallTextContrast);
const QColor DimmedButton{52, 56, 63};
// The editor dialogs' light boxes.
const QColor LightBox{255, 255, 255};
const QColor LightReadOnly{0xE0, 0xE0, 0xE0};
const QColor LightReplaced{255, 0, 0};
const QColor LightDisabled{240, 240, 240};
const QColor LightText{0, 0, 0};
const QColor LightDimmedText{112, 112, 112};

double channel(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &text, const QColor &background, double ratio)
{
    if (contrastRatio(text, background) >= ratio)
        return text;
    // Towards white on a dark background, towards black on a light one, in
    // small steps, so the colour keeps its hue as far as it can.
    const bool dark = luminance(background) < 0.18;
    const QColor end = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    const QColor from = text.toRgb();
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor c(qRound(from.red() + (end.red() - from.red()) * t),
                       qRound(from.green() + (end.green() - from.green()) * t),
                       qRound(from.blue() + (end.blue() - from.blue()) * t));
        if (contrastRatio(c, background) >= ratio)
            return c;
    }
    return end;
}

namespace look {
QColor field() { return Field; }
QColor fieldText() { return FieldText; }
QColor disabledField() { return DimmedField; }
QColor disabledText() { return Dimmed; }
QColor caption() { return Caption; }
QColor disabledCaption() { return Dimmed; }
QColor dimCaption() { return DimCaption; }
QColor plateCaption() { return PlateCaption; }
QColor plate() { return Plate; }
QColor lightestFace() { return LightestFace; }
} // namespace look

void paintLightBox(QWidget *box, BoxState state)
{
    if (!box)
        return;
    const QColor base = state == BoxState::ReadOnly  ? LightReadOnly
                        : state == BoxState::Replaced ? LightReplaced
                                                      : LightBox;
    QPalette pal = box->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::Text, LightText);
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    pal.setColor(QPalette::Disabled, QPalette::Base, LightDisabled);
    pal.setColor(QPalette::Disabled, QPalette::Text, LightDimmedText);
    box->setPalette(pal);
}

void ReadableItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const bool enabled = option->state & QStyle::State_Enabled;
    const QPalette::ColorGroup group = !enabled ? QPalette::Disabled
                                       : (option->state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
    // List cells are small text: their colours aim at the ratio that keeps
    // 4.5:1 as drawn on a 1x screen.
    const double ratio = enabled ? SmallTextContrast : DisabledContrast;
    if (option->state & QStyle::State_Selected) {
        const QColor back = option->palette.color(group, QPalette::Highlight);
        option->palette.setColor(group, QPalette::HighlightedText,
                                 readableOn(option->palette.color(group, QPalette::HighlightedText), back, ratio));
        return;
    }
    QColor back = option->palette.color(group, (option->features & QStyleOptionViewItem::Alternate)
                                                   ? QPalette::AlternateBase
                                                   : QPalette::Base);
    if (option->backgroundBrush.style() != Qt::NoBrush)
        back = option->backgroundBrush.color();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        option->palette.setColor(group, role, readableOn(option->palette.color(group, role), back, ratio));
}

int textRoom(const QLineEdit *box)
{
    if (!box)
        return 0;
    const_cast<QLineEdit *>(box)->ensurePolished();
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    const QMargins m = box->textMargins();
    r = r.marginsRemoved(m);
    // The line edit keeps two pixels clear on either side of its text.
    return r.width() - 2 * 2;
}

QPalette programPalette()
{
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, Face);
        p.setColor(group, QPalette::WindowText, off ? Dimmed : Caption);
        p.setColor(group, QPalette::Base, off ? Face : Field);
        p.setColor(group, QPalette::AlternateBase, FieldAlternate);
        p.setColor(group, QPalette::Text, off ? Dimmed : FieldText);
        p.setColor(group, QPalette::PlaceholderText, Dimmed);
        p.setColor(group, QPalette::Button, off ? DimmedButton : Button);
        p.setColor(group, QPalette::ButtonText, off ? Dimmed : ButtonText);
        p.setColor(group, QPalette::BrightText, QColor(255, 96, 96));
        p.setColor(group, QPalette::Highlight, off ? Button : Selection);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, Field);
        p.setColor(group, QPalette::ToolTipText, FieldText);
        p.setColor(group, QPalette::Link, Accent);
        p.setColor(group, QPalette::LinkVisited, Accent.darker(120));
        p.setColor(group, QPalette::Light, Button.lighter(150));
        p.setColor(group, QPalette::Midlight, Button.lighter(120));
        p.setColor(group, QPalette::Mid, Button.darker(130));
        p.setColor(group, QPalette::Dark, Face.darker(160));
        p.setColor(group, QPalette::Shadow, QColor(10, 11, 13));
    }
    return p;
}

void applyProgramLook()
{
    // Fusion draws every control from the palette, the same on every desktop.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new SharedPaletteStyle(fusion));
    QApplication::setPalette(programPalette());
    // Controls whose colours are the system's own take the same look.
    useSystemScheme(programPalette());
    watchWindowLeftovers();
}

} // namespace widgets
