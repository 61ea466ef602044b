/*
 * Asks for a group name and hands it over in strDevName once it has passed every check. Ok and
 * Return in the text box lead to cmdOK_Click, which either warns and keeps the dialog open or
 * stores the name and accepts. Every rejection empties strDevName, so the caller can tell from
 * that field alone whether there is a group to create.
 */
#include "frmNewfol.h"

#include "GroupAdministrator.h"

#include <AnsiGuard.h>
#include <Ui.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

frmNewfol::frmNewfol(GroupAdministrator *group, QWidget *owner)
    : SmallDialog(QStringLiteral("frmNewfol"), QStringLiteral("New Group"), owner), m_group(group)
{
    txtName = makeText(QStringLiteral("txtName"), 20, TextKind::Stored);
    QLabel *label = makeLabel(QStringLiteral("Label1"), QStringLiteral("Name"));
    label->setBuddy(txtName);
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("Ok"));
    cmdAnnulla = makeButton(QStringLiteral("cmdAnnulla"), QStringLiteral("Cancel"));
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(txtName, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(8);
    layout->addLayout(buttonRow({cmdOK, cmdAnnulla}));
    setMinimumWidth(320);
    connect(cmdOK, &QPushButton::clicked, this, &frmNewfol::cmdOK_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &frmNewfol::cmdAnnulla_Click);
    connect(txtName, &QLineEdit::returnPressed, this, &frmNewfol::cmdOK_Click);
    // A dialog closed otherwise (Escape, its close box) leaves no name.
    connect(this, &QDialog::rejected, this, [this] { strDevName.clear(); });
    keepOnTop();
}

// Focus is set at each showing, so a dialog shown again also starts in the name box.
void frmNewfol::showEvent(QShowEvent *event)
{
    SmallDialog::showEvent(event);
    txtName->setFocus();
}

void frmNewfol::cmdOK_Click()
{
    // The trimmed name goes back into the box, so the checks and the operator see the same text
    // that is stored.
    const QString name = txtName->text().trimmed();
    txtName->setText(name);
    if (name.isEmpty()) {
        Ui::msgBox(QStringLiteral("Wrong group name!"), MsgButtons::Ok, MsgIcon::Exclamation,
                   QStringLiteral("Warning!"));
        return;
    }
    if (!platform::AnsiGuard::accepts({txtName}))
        return;
    // Without a group control, or once it has been destroyed, the check for a name in use is left
    // out.
    if (m_group && m_group->NameExist(name)) {
        Ui::msgBox(QStringLiteral("The name '") + name
                       + QStringLiteral("' is already in use.\r\nPlease, enter e new name."),
                   MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
        return;
    }
    // Stored before accept, which ends the modal display and lets the caller read it.
    strDevName = name;
    accept();
}

void frmNewfol::cmdAnnulla_Click()
{
    strDevName.clear();
    reject();
}
