/*
 * Walks a window's widget tree and gathers the texts it shows, each with a path that says where it
 * was found. Widgets are read by their Qt class, item views through their model, and self-painting
 * widgets through a property. The resulting list can then be sorted by digit system and printed
 * for a failure message. Gathering from the current state changes nothing, but the walk over every
 * page switches tabs as it goes.
 */
#include "ShownTexts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

namespace testenv {
namespace {

QString pathOf(const QWidget *w, const QWidget *window)
{
    QStringList names;
    // The window's own name is left out, and unnamed widgets add nothing: a label "gain" in an
    // unnamed frame on "page1" gives "page1/gain". The class name serves only when the whole path
    // is unnamed, as for the window itself.
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        if (!p->objectName().isEmpty())
            names.prepend(p->objectName());
    }
    if (names.isEmpty())
        names << QString::fromLatin1(w->metaObject()->className());
    return names.join(QLatin1Char('/'));
}

QString plain(const QString &text, Qt::TextFormat format)
{
    // Markup is removed so that digits inside tags, such as a font size, don't count as shown:
    // "<b>5</b>" gives "5".
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText();
    }
    return text;
}

void modelTexts(const QAbstractItemModel *model, const QModelIndex &parent, const QString &where,
                const QAbstractItemView *view, QList<ShownText> &out)
{
    const auto *tree = qobject_cast<const QTreeView *>(view);
    for (int r = 0; r < model->rowCount(parent); ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
            // Only a tree's hidden columns are left out here; the rows of collapsed branches are
            // still read, as expansion isn't looked at.
            if (tree && tree->isColumnHidden(c))
                continue;
            const QModelIndex i = model->index(r, c, parent);
            const QString text = model->data(i, Qt::DisplayRole).toString();
            if (!text.isEmpty())
                out.append({QStringLiteral("%1[%2,%3]").arg(where).arg(r).arg(c), text});
            // Children are looked for under column 0 only, where Qt models hang them by
            // convention; asking in each column could list a branch repeatedly.
            if (c == 0 && model->hasChildren(i))
                modelTexts(model, i, where, view, out);
        }
    }
}

void headerTexts(const QHeaderView *header, const QString &where, QList<ShownText> &out)
{
    // isVisible() needs the window itself to be on show, unlike the isVisibleTo() test in
    // shownTexts(), so a window never shown gives no header texts.
    if (!header || !header->isVisible() || !header->model())
        return;
    const QAbstractItemModel *m = header->model();
    const int n = header->orientation() == Qt::Horizontal ? m->columnCount() : m->rowCount();
    for (int s = 0; s < n; ++s) {
        if (header->isSectionHidden(s))
            continue;
        const QString text = m->headerData(s, header->orientation(), Qt::DisplayRole).toString();
        if (!text.isEmpty())
            out.append({where + QStringLiteral("/header"), text});
    }
}

void widgetTexts(const QWidget *w, const QWidget *window, QList<ShownText> &out)
{
    const QString where = pathOf(w, window);
    const auto add = [&](const QString &text) {
        if (!text.isEmpty())
            out.append({where, text});
    };
    if (const auto *l = qobject_cast<const QLabel *>(w))
        add(plain(l->text(), l->textFormat()));
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        add(b->text());
    else if (const auto *e = qobject_cast<const QLineEdit *>(w))
        add(e->text());
    else if (const auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        add(s->text());
    else if (const auto *c = qobject_cast<const QComboBox *>(w))
        add(c->currentText());
    else if (const auto *g = qobject_cast<const QGroupBox *>(w))
        add(g->title());
    else if (const auto *t = qobject_cast<const QTextEdit *>(w))
        add(t->toPlainText());
    else if (const auto *pt = qobject_cast<const QPlainTextEdit *>(w))
        add(pt->toPlainText());
    else if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->tabText(i));
    } else if (const auto *v = qobject_cast<const QAbstractItemView *>(w)) {
        // The combo box's pop-up list is not shown; its entry is, above.
        if (v->model() && !qobject_cast<const QComboBox *>(w->parentWidget()))
            modelTexts(v->model(), v->rootIndex(), where, v, out);
        if (const auto *tree = qobject_cast<const QTreeView *>(w))
            headerTexts(tree->header(), where, out);
    }
    // Read outside the chain above, so a widget of a known class can add painted texts to its
    // ordinary one.
    const QVariant painted = w->property("shownTexts");
    if (painted.isValid()) {
        for (const QString &t : painted.toStringList())
            add(t);
    }
}

} // namespace

QList<ShownText> shownTexts(const QWidget *window)
{
    QList<ShownText> out;
    if (!window)
        return out;
    widgetTexts(window, window, out);
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // Child windows such as dialogs are skipped as windows of their own. isVisibleTo() also
        // works before the window is shown, and it drops the widgets on tab pages that lie behind.
        if (w->isWindow() || !w->isVisibleTo(window))
            continue;
        widgetTexts(w, window, out);
    }
    return out;
}

QList<ShownText> shownTextsOfEveryPage(QWidget *window)
{
    // Starts with the window as it stands, then adds a full pass for each page. Texts outside the
    // tabs therefore repeat: tab widgets of 2 and 3 pages give 1 + 2 + 3 = 6 passes.
    QList<ShownText> out = shownTexts(window);
    if (!window)
        return out;
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        // The pages that hold this tab widget come forward first.
        for (QWidget *p = tabs; p && p != window; p = p->parentWidget()) {
            // QTabWidget keeps its pages in an inner QStackedWidget, so a widget whose parent is
            // such a stack is a page, and the stack's parent is the tab widget to switch.
            auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget());
            if (auto *outer = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
                outer->setCurrentWidget(p);
        }
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            out += shownTexts(window);
        }
    }
    return out;
}

QMap<QChar, QStringList> digitSystems(const QList<ShownText> &texts)
{
    static const QRegularExpression ipv4(QStringLiteral("^\\s*\\d{1,3}(\\.\\d{1,3}){3}(:\\d+)?\\s*$"));
    QMap<QChar, QStringList> systems;
    for (const ShownText &t : texts) {
        if (ipv4.match(t.text).hasMatch())
            continue;
        QList<QChar> zeros;
        // Set by a letter, kept through the digits that follow and cleared by anything else: in
        // "Ch12 5" the 1 and 2 are skipped and the 5 counts.
        bool inName = false;
        for (QChar c : t.text) {
            // Digits straight after a letter belong to a name ("Ch1", "IN2").
            if (c.isLetter())
                inName = true;
            else if (!c.isDigit())
                inName = false;
            if (!c.isDigit() || c.digitValue() < 0 || inName)
                continue;
            // A system's decimal digits lie in a row from its zero, so U+0663, with value 3, leads
            // back to U+0660.
            const QChar zero(char16_t(c.unicode() - c.digitValue()));
            if (!zeros.contains(zero))
                zeros.append(zero);
        }
        const QString line = t.where + QStringLiteral(": \"") + t.text + QLatin1Char('"');
        for (QChar zero : zeros) {
            // The same widget text can come from several page passes; it is listed once per
            // system.
            if (!systems[zero].contains(line))
                systems[zero].append(line);
        }
    }
    return systems;
}

QString describe(const QMap<QChar, QStringList> &systems)
{
    QString out;
    for (auto it = systems.cbegin(); it != systems.cend(); ++it) {
        // The code point is padded to four hex digits, so '0' is printed as U+0030.
        out += QStringLiteral("digits of U+%1:\n").arg(it.key().unicode(), 4, 16, QLatin1Char('0'));
        for (const QString &t : it.value())
            out += QStringLiteral("  ") + t + QLatin1Char('\n');
    }
    return out;
}

} // namespace testenv
