#pragma once
// Whether a window's texts can be read as Qt draws them: each text is drawn
// once as it is and once blanked, on a screen of one and of two device pixels
// per pixel; the pixels that differ are the text. Its colour is the one of
// those pixels that stands out most from what lies under it, and the
// background is the colour found most under the text. At twice the density
// glyph stems are solid; at one a small text's stems are narrower than a
// pixel and blend with what lies under them, so a colour that just passes at
// two can fail at one. The ratio is WCAG 2's: 4.5:1 for a control that is
// enabled, 3:1 for one that is disabled; the lower of the two densities counts.
//
// Also whether a box shows its number whole: the text's width by the box's
// font fits the room the box has for its text.
#include <ProgramLook.h>
#include <Vexavisualcommander.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <functional>

namespace readability {

struct Finding
{
    QString where;
    QString text;
    double ratio = 0;
    double needed = 0;
    int density = 0; // device pixels per pixel of the drawing that measured lowest
};

inline QString describe(const QList<Finding> &found)
{
    QStringList lines;
    for (const Finding &f : found)
        lines << QStringLiteral("%1 \"%2\": %3:1 at %4x, needs %5:1")
                     .arg(f.where, f.text)
                     .arg(f.ratio, 0, 'f', 2)
                     .arg(f.density)
                     .arg(f.needed);
    return lines.join(QLatin1Char('\n'));
}

// The region of the window, drawn with everything on it, at the density.
inline QImage shot(QWidget *window, const QRect &r, int density)
{
    QImage img(r.size() * density, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(density);
    img.fill(window->palette().color(QPalette::Window));
    window->render(&img, QPoint(), QRegion(r), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return img;
}

// The contrast of the text that blanking takes away in the region, drawn at
// the density; 0 when blanking changes nothing (no text drawn, or drawn in
// its background's colour).
inline double measureAt(QWidget *window, const QRect &r, const std::function<void(bool blank)> &setBlank, int density)
{
    const QImage with = shot(window, r, density);
    setBlank(true);
    const QImage without = shot(window, r, density);
    setBlank(false);
    QHash<QRgb, int> under;
    QList<QPoint> text;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                text.append(QPoint(x, y));
                ++under[without.pixel(x, y)];
            }
        }
    }
    if (text.isEmpty())
        return 0;
    QRgb background = 0;
    int most = -1;
    for (auto it = under.cbegin(); it != under.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1;
    for (const QPoint &p : text)
        best = std::max(best, widgets::contrastRatio(QColor(with.pixel(p)), QColor(background)));
    return best;
}

struct Reading
{
    double ratio = 0;
    int density = 0;
};

// The text's contrast on a 1x and on a 2x screen, the lower of the two.
inline Reading measure(QWidget *window, const QRect &r, const std::function<void(bool blank)> &setBlank)
{
    Reading lowest;
    for (const int density : {1, 2}) {
        const double ratio = measureAt(window, r, setBlank, density);
        if (lowest.density == 0 || ratio < lowest.ratio)
            lowest = {ratio, density};
    }
    return lowest;
}

inline double needed(const QWidget *w)
{
    return w->isEnabled() ? widgets::TextContrast : widgets::DisabledContrast;
}

inline QString nameOf(const QWidget *w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QVariant index = w->property("Index");
    if (index.isValid())
        name += QStringLiteral("(%1)").arg(index.toInt());
    return w->window()->objectName() + QLatin1Char('.') + name;
}

inline bool shown(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->width() > 2 && w->height() > 2;
}

// Every label, button, check box, box and list text of the window that shows.
inline QList<Finding> unreadableTexts(QWidget *window)
{
    QList<Finding> found;
    const auto check = [&](QWidget *w, const QString &text, const std::function<void(bool)> &blank) {
        if (text.trimmed().isEmpty() || !shown(w, window))
            return;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        const Reading seen = measure(window, r.intersected(window->rect()), blank);
        if (seen.ratio < needed(w))
            found.append({nameOf(w), text, seen.ratio, needed(w), seen.density});
    };
    for (QLabel *l : window->findChildren<QLabel *>()) {
        const QString t = l->text();
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t)))
            continue;
        check(l, t, [l, t](bool blank) { l->setText(blank ? QString() : t); });
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        // A tool button showing only its picture draws no text.
        if (auto *tool = qobject_cast<QToolButton *>(b); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        const QString t = b->text();
        check(b, t, [b, t](bool blank) { b->setText(blank ? QString() : t); });
    }
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        // A box with an input mask keeps its mask's characters when blanked.
        if (e->echoMode() != QLineEdit::Normal || !e->inputMask().isEmpty())
            continue;
        const QString t = e->text();
        check(e, t, [e, t](bool blank) {
            const QSignalBlocker quiet(e);
            e->setText(blank ? QString() : t);
        });
    }
    // The status lamps' captions are painted in the panel's text colour;
    // blanked, they are painted in no colour at all.
    for (Vexavisualcommander *panel : window->findChildren<Vexavisualcommander *>()) {
        if (!shown(panel, window))
            continue;
        for (const Vexavisualcommander::Caption &c : panel->captions()) {
            const QRect r(panel->mapTo(window, c.place.topLeft()), c.place.size());
            const QColor ink = panel->palette().color(QPalette::WindowText);
            const Reading seen = measure(window, r.intersected(window->rect()), [panel, ink](bool blank) {
                QPalette pal = panel->palette();
                pal.setColor(QPalette::WindowText, blank ? QColor(Qt::transparent) : ink);
                panel->setPalette(pal);
            });
            if (seen.ratio < needed(panel))
                found.append({nameOf(panel), c.text, seen.ratio, needed(panel), seen.density});
        }
    }
    for (QComboBox *c : window->findChildren<QComboBox *>()) {
        if (c->isEditable() || c->currentIndex() < 0)
            continue;
        const int i = c->currentIndex();
        const QString t = c->itemText(i);
        check(c, t, [c, i, t](bool blank) {
            const QSignalBlocker quiet(c);
            c->setItemText(i, blank ? QString() : t);
        });
    }
    return found;
}

// Every cell of the list that shows text, in the state its row is in.
inline QList<Finding> unreadableCells(QTreeWidget *view)
{
    QList<Finding> found;
    QWidget *window = view->window();
    QWidget *port = view->viewport();
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        items.append(*it);
    for (QTreeWidgetItem *item : items) {
        const QRect row = view->visualItemRect(item);
        if (!row.isValid() || !port->rect().intersects(row))
            continue;
        for (int column = 0; column < view->columnCount(); ++column) {
            const QString t = item->text(column);
            if (t.trimmed().isEmpty() || view->isColumnHidden(column))
                continue;
            const int x = view->header()->sectionViewportPosition(column);
            const QRect cell = QRect(x, row.top(), view->header()->sectionSize(column), row.height())
                                   .intersected(port->rect());
            if (cell.width() < 4)
                continue;
            const QRect r(port->mapTo(window, cell.topLeft()), cell.size());
            const Reading seen = measure(window, r, [&](bool blank) {
                const QSignalBlocker quiet(view);
                item->setText(column, blank ? QString() : t);
            });
            const double need = view->isEnabled() ? widgets::TextContrast : widgets::DisabledContrast;
            if (seen.ratio < need) {
                found.append({QStringLiteral("%1 row %2%3 column %4")
                                  .arg(nameOf(view))
                                  .arg(view->indexOfTopLevelItem(item))
                                  .arg(item->isSelected() ? QStringLiteral(" (selected)") : QString())
                                  .arg(column),
                              t, seen.ratio, need, seen.density});
            }
        }
    }
    return found;
}

// The boxes of the window whose text is wider than the room they have for it.
inline QStringList cutNumbers(QWidget *window)
{
    QStringList cut;
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (!shown(e, window) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            continue;
        const int width = e->fontMetrics().horizontalAdvance(e->text());
        if (width > widgets::textRoom(e))
            cut << QStringLiteral("%1 \"%2\" %3 px in %4 px").arg(nameOf(e), e->text()).arg(width).arg(widgets::textRoom(e));
    }
    return cut;
}

} // namespace readability
