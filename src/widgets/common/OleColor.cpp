#include "OleColor.h"
#include "SystemScheme.h"

#include <QPalette>

#include <array>

namespace widgets {
namespace {

// The classic system colour scheme, by system colour index.
constexpr std::array<QRgb, 25> kClassic = {
    qRgb(200, 200, 200), // scroll bar
    qRgb(0, 0, 0),       // desktop
    qRgb(153, 180, 209), // active caption
    qRgb(191, 205, 219), // inactive caption
    qRgb(240, 240, 240), // menu bar
    qRgb(255, 255, 255), // window background
    qRgb(100, 100, 100), // window frame
    qRgb(0, 0, 0),       // menu text
    qRgb(0, 0, 0),       // window text
    qRgb(0, 0, 0),       // caption text
    qRgb(180, 180, 180), // active border
    qRgb(244, 247, 252), // inactive border
    qRgb(171, 171, 171), // application workspace
    qRgb(0, 120, 215),   // highlight
    qRgb(255, 255, 255), // highlight text
    qRgb(240, 240, 240), // button face
    qRgb(160, 160, 160), // button shadow
    qRgb(109, 109, 109), // grey text
    qRgb(0, 0, 0),       // button text
    qRgb(0, 0, 0),       // inactive caption text
    qRgb(255, 255, 255), // 3D highlight
    qRgb(105, 105, 105), // 3D dark shadow
    qRgb(227, 227, 227), // 3D light
    qRgb(0, 0, 0),       // tool tip text
    qRgb(255, 255, 225), // tool tip background
};

std::array<QRgb, 25> &scheme()
{
    static std::array<QRgb, 25> colours = kClassic;
    return colours;
}

} // namespace

void useSystemScheme(const QPalette &p)
{
    using R = QPalette::ColorRole;
    // The palette role each system colour stands for, by system colour index.
    constexpr std::array<R, 25> roles = {
        R::Button,     R::Shadow,      R::Highlight,       R::Mid,     R::Window,      R::Base,
        R::Dark,       R::WindowText,  R::Text,            R::HighlightedText,         R::Mid,
        R::Mid,        R::Dark,        R::Highlight,       R::HighlightedText,         R::Window,
        R::Mid,        R::PlaceholderText, R::WindowText,  R::WindowText,              R::Light,
        R::Shadow,     R::Midlight,    R::ToolTipText,     R::ToolTipBase,
    };
    for (std::size_t i = 0; i < roles.size(); ++i)
        scheme()[i] = p.color(QPalette::Active, roles[i]).rgb();
}

void useClassicSystemScheme()
{
    scheme() = kClassic;
}

QColor toQColor(OleColor c)
{
    if (isSystemColor(c)) {
        const quint32 index = c & 0xFFu;
        return index < scheme().size() ? QColor(scheme()[index]) : QColor(Qt::black);
    }
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

OleColor fromQColor(const QColor &c) { return oleRgb(c.red(), c.green(), c.blue()); }

} // namespace widgets
