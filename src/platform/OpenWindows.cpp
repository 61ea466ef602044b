#include "OpenWindows.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace platform {
namespace {

std::vector<QPointer<QWidget>> &windows()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

void prune()
{
    auto &l = windows();
    l.erase(std::remove_if(l.begin(), l.end(), [](const QPointer<QWidget> &p) { return p.isNull(); }), l.end());
}

} // namespace

void OpenWindows::add(QWidget *window)
{
    if (!window || contains(window))
        return;
    windows().emplace_back(window);
}

void OpenWindows::remove(QWidget *window)
{
    auto &l = windows();
    l.erase(std::remove_if(l.begin(), l.end(),
                           [window](const QPointer<QWidget> &p) { return p.isNull() || p.data() == window; }),
            l.end());
}

bool OpenWindows::contains(const QWidget *window)
{
    prune();
    const auto &l = windows();
    return std::any_of(l.begin(), l.end(), [window](const QPointer<QWidget> &p) { return p.data() == window; });
}

QList<QWidget *> OpenWindows::list()
{
    prune();
    QList<QWidget *> out;
    for (const QPointer<QWidget> &p : windows())
        out.append(p.data());
    return out;
}

} // namespace platform
