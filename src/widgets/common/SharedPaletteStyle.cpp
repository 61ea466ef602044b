#include "SharedPaletteStyle.h"

#include <QStyleOption>

namespace widgets {
namespace {

size_t colourHash(const QPalette &palette)
{
    size_t h = 0;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &brush = palette.brush(static_cast<QPalette::ColorGroup>(group),
                                                static_cast<QPalette::ColorRole>(role));
            h = qHashMulti(h, brush.color().rgba64().operator quint64(), static_cast<int>(brush.style()));
        }
    }
    return h;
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
    QList<QPalette> &same = m_palettes[colourHash(palette)];
    for (const QPalette &held : same) {
        if (held == palette)
            return held;
    }
    if (m_held >= MaxPalettes)
        return palette;
    same.append(palette);
    ++m_held;
    return palette;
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
