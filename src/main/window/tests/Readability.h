#pragma once
// Whether a window's texts can be read as Qt draws them: each text is drawn
// once as it is and once blanked, at twice the pixel density so that glyph
// stems are solid; the pixels that differ are the text. Its colour is the one
// of those pixels that stands out most from what lies under it, and the
// background is the colour found most under the text. The ratio is WCAG 2's:
// 4.5:1 for a control that is enabled, 3:1 for one that is disabled.
//
// Also whether a box shows its number whole: the text's width by the box's
// font fits the room the box has for its text.
#include <ProgramLook.h>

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
};

inline QString describe(const QList<Finding> &found)
{
    QStringList lines;
    for (const Finding &f : found)
        lines << QStringLiteral("%1 \"%2\": %3:1, needs %4:1").arg(f.where, f.text).arg(f.ratio, 0, 'f', 2).arg(f.needed);
    return lines.join(QLatin1Char('\n'));
}

// The region of the window, drawn with everything on it, at twice the density.
inline QImage shot(QWidget *window, const QRect &r)
{
    QImage img(r.size() * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(window->palette().color(QPalette::Window));
    window->render(&img, QPoint(), QRegion(r), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return img;
}

// The contrast of the text that blanking takes away in the region; 0 when
// blanking changes nothing (no text drawn, or drawn in its background's colour).
inline double measure(QWidget *window, const QRect &r, const std::function<void(bool blank)> &setBlank)
{
    const QImage with = shot(window, r);
    setBlank(true);
    const QImage without = shot(window, r);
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
        const double ratio = measure(window, r.intersected(window->rect()), blank);
        if (ratio < needed(w))
            found.append({nameOf(w), text, ratio, needed(w)});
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
            const double ratio = measure(window, r, [&](bool blank) {
                const QSignalBlocker quiet(view);
                item->setText(column, blank ? QString() : t);
            });
            const double need = view->isEnabled() ? widgets::TextContrast : widgets::DisabledContrast;
            if (ratio < need) {
                found.append({QStringLiteral("%1 row %2%3 column %4")
                                  .arg(nameOf(view))
                                  .arg(view->indexOfTopLevelItem(item))
                                  .arg(item->isSelected() ? QStringLiteral(" (selected)") : QString())
                                  .arg(column),
                              t, ratio, need});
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
