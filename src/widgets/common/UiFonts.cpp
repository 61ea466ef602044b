#include "UiFonts.h"

#include <array>

namespace widgets {
namespace {

struct Substitute
{
    const char *design;
    const char *family;
    int stretch; // QFont stretch, 100 = as designed
    int weight;  // QFont::Weight
};

// Arial: DejaVu Sans, the sans-serif every Debian desktop has, narrowed to
// Arial's widths (its digits are 0.636 em against Arial's 0.556) so that texts
// placed by width fit where they did.
// Arial Narrow: the same, narrowed by Arial Narrow's 82 % further.
// MicrogrammaDMedExt (a squared, extended display face): DejaVu Sans widened.
// MS Serif (a small bitmap serif for scale labels): DejaVu Serif, narrowed.
constexpr std::array<Substitute, 4> kSubstitutes = {{
    {"Arial", "DejaVu Sans", 87, QFont::Normal},
    {"Arial Narrow", "DejaVu Sans", 71, QFont::Normal},
    {"MicrogrammaDMedExt", "DejaVu Sans", 115, QFont::Normal},
    {"MS Serif", "DejaVu Serif", 87, QFont::Normal},
}};

const Substitute *find(const QString &design)
{
    for (const auto &s : kSubstitutes)
        if (design.compare(QLatin1String(s.design), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace

QString substituteFamily(const QString &designFamily)
{
    const Substitute *s = find(designFamily);
    return s ? QString::fromLatin1(s->family) : designFamily;
}

QFont designFont(const QString &designFamily, double points)
{
    QFont f(substituteFamily(designFamily));
    f.setPointSizeF(points);
    if (const Substitute *s = find(designFamily)) {
        f.setStretch(s->stretch);
        f.setWeight(static_cast<QFont::Weight>(s->weight));
    }
    return f;
}

} // namespace widgets
