#pragma once
// The program's one look: the dark instrument panel of the amplifier windows,
// given to every window and dialog whose colours are the system's own (the
// ones no design fixes). Colours a window sets itself stay as they are.
#include <QColor>
#include <QPalette>
#include <QStyledItemDelegate>

class QLineEdit;
class QWidget;

namespace widgets {

// What every value and label keeps against its background: 4.5:1, and 3:1
// on a control that is disabled (WCAG 2 contrast ratios).
inline constexpr double TextContrast = 4.5;
inline constexpr double DisabledContrast = 3.0;

// Small text (7 points and so) on a screen of one device pixel per pixel has
// stems narrower than a pixel: antialiasing blends them with what lies under
// them, and the text as drawn keeps only about two thirds of its colour's
// contrast. Small captions aim their colour at this ratio, so that they still
// read at 4.5:1 as drawn.
inline constexpr double SmallTextContrast = 7.0;

// The contrast ratio of two colours, 1 to 21 (WCAG 2 relative luminance).
double contrastRatio(const QColor &a, const QColor &b);
// The colour, made lighter or darker as little as it takes to reach the
// ratio against the background.
QColor readableOn(const QColor &text, const QColor &background, double ratio = TextContrast);

// The colours of the look by what they are for.
namespace look {
// The dark panel's entry fields and their text, and both disabled.
QColor field();
QColor fieldText();
QColor disabledField();
QColor disabledText();
// The captions on the panel, and disabled ones.
QColor caption();
QColor disabledCaption();
// Captions a step below the others (units, a group's name, a scale's
// figures): dimmer than the captions, readable at a small size on the panel.
QColor dimCaption();
// The captions on the light brushed-steel plate of the status lamps, and the
// plate's darkest grey, under which they still read.
QColor plateCaption();
QColor plate();
// The lightest face the widget style draws under text (tab pages, buttons).
QColor lightestFace();
} // namespace look

// The light entry boxes of the editor dialogs, in the states they are shown
// in: white and editable, grey and read-only (a figure computed from
// others), or red for a value the range check replaced. The text is black;
// a disabled box is dimmed, still readable.
enum class BoxState { Editable, ReadOnly, Replaced };
void paintLightBox(QWidget *box, BoxState state);

// Draws the cells of a list with their own text colours made readable, as
// small text, against the row they are drawn on: plain or alternate, a
// cell's own background, selected or not.
class ReadableItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The width a line edit has for its text, in pixels: its contents less its
// frame, padding and margins.
int textRoom(const QLineEdit *box);

// The panel's colours for every role of the palette, active and inactive,
// and dimmed for disabled controls.
QPalette programPalette();

// The style and palette for the whole application; call once at start.
void applyProgramLook();

} // namespace widgets
