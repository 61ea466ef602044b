#pragma once
// The widget style the program draws with: the given one (Fusion), drawing
// every control with one shared palette for each set of colours and the
// group (active, inactive, disabled) it is drawn in.
//
// The style keeps what it drew (combo box arrows, button faces, frames) in
// the application's pixmap cache under names made of the palette's cache key,
// and every palette a widget resolves has a key of its own: each window opened
// drew under new names. The cache lets the pixmaps go (and they are emptied
// when a window closes), but it keeps every name it was ever given, so each
// open and close of a window left a few kilobytes behind for good. With the
// palettes shared, every window draws under the names the first one used, and
// finds its pixmaps in the cache again.
#include <QHash>
#include <QList>
#include <QPalette>
#include <QProxyStyle>
#include <QSet>

namespace widgets {

class SharedPaletteStyle : public QProxyStyle
{
public:
    // Takes the base style (the application's default one when null).
    explicit SharedPaletteStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    // The palette held for these colours in this group: one object, and one
    // cache key, for every palette equal to it in its colours and the group it
    // is drawn in, whichever of its colours were set on the widget; a key of
    // its own for each.
    // Past MaxPalettes different ones, a palette is drawn as it comes.
    QPalette shared(const QPalette &palette) const;
    int heldPalettes() const { return static_cast<int>(m_keys.size()); }
    static constexpr int MaxPalettes = 256;

private:
    mutable QHash<size_t, QList<QPalette>> m_palettes;
    // The cache keys of those held, one each.
    mutable QSet<qint64> m_keys;
};

} // namespace widgets
