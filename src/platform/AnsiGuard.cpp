#include "AnsiGuard.h"
#include "AnsiText.h"
#include "Ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QStringList>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>

namespace platform {
namespace {

// Refuses every text holding a character the code page cannot, then asks the
// validator the box had before. QLineEdit undoes a refused edit itself
// (cursor and undo history as they were). The validator is also asked about
// text the program sets, which the box then takes all the same and announces
// at once; a refusal still pending after the box is done was the operator's
// edit, and its warning comes then (each one, in turn, when several keys
// came before the box was done).
class AnsiValidator : public QValidator
{
public:
    AnsiValidator(QLineEdit *box, const QValidator *before) : QValidator(box), m_box(box), m_before(before)
    {
        QObject::connect(box, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_pending.removeAll(text);
        });
    }

    State validate(QString &text, int &pos) const override
    {
        if (firstNonAnsi(text) >= 0) {
            m_pending.append(text);
            const QPointer<const AnsiValidator> self(this);
            const QString refused = text;
            QTimer::singleShot(0, m_box, [self, refused] {
                if (self && self->m_pending.removeOne(refused) && self->m_box->text() != refused)
                    AnsiGuard::warn(refused);
            });
            return Invalid;
        }
        return m_before ? m_before->validate(text, pos) : Acceptable;
    }

    void fixup(QString &text) const override
    {
        if (m_before)
            m_before->fixup(text);
    }

private:
    QLineEdit *m_box;
    const QValidator *m_before; // the box's own, which it outlives
    mutable QStringList m_pending; // texts refused, until warned of or taken by the box after all
};

// A box of many lines has no validator: an edit that brings in such a
// character is taken back at once, the cursor where the edit was.
class PlainTextGuard : public QObject
{
public:
    explicit PlainTextGuard(QPlainTextEdit *box) : QObject(box), m_box(box)
    {
        if (firstNonAnsi(box->toPlainText()) < 0)
            m_good = box->toPlainText();
        QObject::connect(box, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    }

private:
    void changed()
    {
        const QString now = m_box->toPlainText();
        if (firstNonAnsi(now) < 0) {
            m_good = now;
            return;
        }
        qsizetype same = 0;
        while (same < now.size() && same < m_good.size() && now.at(same) == m_good.at(same))
            ++same;
        m_box->setPlainText(m_good);
        QTextCursor cursor = m_box->textCursor();
        cursor.setPosition(static_cast<int>(same));
        m_box->setTextCursor(cursor);
        // After the edit is over; nothing when the box is gone by then.
        QTimer::singleShot(0, m_box, [now] { AnsiGuard::warn(now); });
    }

    QPlainTextEdit *m_box;
    QString m_good; // always text the code page holds
};

QString textOf(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->toPlainText();
    return QString();
}

// A box on a page behind another (a tab not chosen) comes forward, so that
// the operator sees where the focus went.
void bringForward(QWidget *box)
{
    for (QWidget *page = box; page && page->parentWidget(); page = page->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(page);
        else
            stack->setCurrentWidget(page);
    }
}

} // namespace

void AnsiGuard::attach(QLineEdit *box)
{
    if (box)
        box->setValidator(new AnsiValidator(box, box->validator()));
}

void AnsiGuard::attach(QComboBox *box)
{
    if (box && box->lineEdit())
        attach(box->lineEdit());
}

void AnsiGuard::attach(QPlainTextEdit *box)
{
    if (box)
        new PlainTextGuard(box);
}

bool AnsiGuard::accepts(std::initializer_list<QWidget *> boxes)
{
    for (QWidget *box : boxes) {
        const QString text = textOf(box);
        if (firstNonAnsi(text) < 0)
            continue;
        const QPointer<QWidget> held(box);
        warn(text);
        if (held) {
            bringForward(held);
            held->setFocus();
        }
        return false;
    }
    return true;
}

void AnsiGuard::warn(const QString &text)
{
    const QString reason = nonAnsiReason(text);
    if (!reason.isEmpty())
        Ui::msgBox(reason, MsgButtons::Ok, MsgIcon::Exclamation, Title);
}

} // namespace platform
