/*
 * Keeps a dialog in the list of open windows from construction until it is closed or destroyed,
 * and supplies derived dialogs with their controls. A control gets the dialog as parent when none
 * is passed, so Qt deletes it along with that parent; the derived class does the layout.
 */
#include "SmallDialog.h"

#include "app/Artwork.h"
#include "public/Public.h"

#include <AnsiGuard.h>
#include <OpenWindows.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

SmallDialog::SmallDialog(const QString &name, const QString &caption, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowIcon(Artwork::programIcon());
    platform::OpenWindows::add(this);
}

SmallDialog::~SmallDialog()
{
    // Covers a dialog deleted without a closeEvent, such as one ended through done(); after a
    // close this removes the same window a second time.
    platform::OpenWindows::remove(this);
}

void SmallDialog::closeEvent(QCloseEvent *event)
{
    // Unloaded: no longer among the open windows, whoever still holds it.
    platform::OpenWindows::remove(this);
    QDialog::closeEvent(event);
}

QLabel *SmallDialog::makeLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent ? parent : this);
    l->setObjectName(name);
    return l;
}

QLineEdit *SmallDialog::makeText(const QString &name, int maxLength, TextKind kind, QWidget *parent)
{
    auto *t = new QLineEdit(parent ? parent : this);
    t->setObjectName(name);
    t->setMaxLength(maxLength);
    // The pattern also matches an empty text, so an empty box must be caught by the caller. The
    // validator belongs to the box and is deleted with it.
    if (kind == TextKind::Digits)
        t->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), t));
    else if (kind == TextKind::Stored)
        platform::AnsiGuard::attach(t);
    return t;
}

QPushButton *SmallDialog::makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent ? parent : this);
    b->setObjectName(name);
    // Enter belongs to the text boxes' own handling, not to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumWidth(88);
    return b;
}

QCheckBox *SmallDialog::makeCheck(const QString &name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent ? parent : this);
    c->setObjectName(name);
    return c;
}

QBoxLayout *SmallDialog::buttonRow(std::initializer_list<QPushButton *> buttons)
{
    // The row has no parent yet: the caller must add it to a layout, which then owns it.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

void SmallDialog::keepOnTop()
{
    SetTopMost(this, true);
}
