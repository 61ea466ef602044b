#include "SharedPaletteStyle.h"

#include <QStyleOption>

namespace widgets {
namespace {

// What of a palette the style draws with: every colour of every group and the
// group the control is drawn in (a disabled one takes the disabled colours).
// Not which colours were set on the widget rather than taken from its parent:
// the base style draws from the colours alone and never reads that mask (a
// style sheet's style, which does, reads it before it hands a control down
// here), so two palettes apart only in it draw alike, and holding them apart
// would only give the cache more names.
size_t drawingHash(const QPalette &palette)
{
    size_t h = qHashMulti(0, static_cast<int>(palette.currentColorGroup()));
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &brush = palette.brush(static_cast<QPalette::ColorGroup>(group),
                                                static_cast<QPalette::ColorRole>(role));
            h = qHashMulti(h, brush.color().rgba64().operator quint64(), static_cast<int>(brush.style()));
        }
    }
    return h;
}

// Whether the style draws the two alike. Palettes compare equal on their
// colours alone: the group they are drawn in is compared here.
bool drawnAlike(const QPalette &a, const QPalette &b)
{
    return a.currentColorGroup() == b.currentColorGroup() && a == b;
}

// The same palette under a cache key of its own: a colour changed and set
// back gives the palette a set of colours of its own, which the toolkit
// numbers anew.
QPalette withOwnKey(const QPalette &palette)
{
    QPalette own = palette;
    const QBrush window = own.brush(QPalette::Active, QPalette::Window);
    own.setBrush(QPalette::Active, QPalette::Window, window == QBrush(Qt::black) ? QBrush(Qt::white) : QBrush(Qt::black));
    own.setBrush(QPalette::Active, QPalette::Window, window);
    own.setResolveMask(palette.resolveMask());
    return own;
}

// The option drawn with the shared palette, and given its own back after: the
// options are the callers' own objects, made for the one call.
class SharedFor
{
public:
    SharedFor(const SharedPaletteStyle &style, const QStyleOption *option)
        : m_option(const_cast<QStyleOption *>(option))
    {
        if (!m_option)
            return;
        m_own = m_option->palette;
        m_option->palette = style.shared(m_own);
    }
    ~SharedFor()
    {
        if (m_option)
            m_option->palette = m_own;
    }
    SharedFor(const SharedFor &) = delete;
    SharedFor &operator=(const SharedFor &) = delete;

private:
    QStyleOption *m_option;
    QPalette m_own;
};

} // namespace

SharedPaletteStyle::SharedPaletteStyle(QStyle *base)
    : QProxyStyle(base)
{
}

QPalette SharedPaletteStyle::shared(const QPalette &palette) const
{
    const size_t hash = drawingHash(palette);
    const auto found = m_palettes.constFind(hash);
    if (found != m_palettes.cend()) {
        for (const QPalette &held : *found) {
            if (drawnAlike(held, palette))
                return held;
        }
    }
    if (heldPalettes() >= MaxPalettes)
        return palette;
    QList<QPalette> &same = m_palettes[hash];
    // The style's pixmaps are named after the key and the control's state,
    // not after the group: one key held for two groups could find the other
    // group's pixmap wherever a state does not tell the groups apart.
    same.append(m_keys.contains(palette.cacheKey()) ? withOwnKey(palette) : palette);
    m_keys.insert(same.last().cacheKey());
    return same.last();
}

void SharedPaletteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    const SharedFor shared(*this, option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SharedPaletteStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    const SharedFor shared(*this, option);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SharedPaletteStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    const SharedFor shared(*this, option);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace widgets
