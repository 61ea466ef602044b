/*
 * Edits the item selected in the group control, either an amplifier or a group. Form_Load fills
 * the boxes and remembers the old name and id; cmdOK_Click checks the entries, then changes the
 * group control first and, for an amplifier, the network control after it. Ok allows for the
 * dialog or its owner being destroyed during those calls, hence the guarded pointers tested
 * between the steps.
 */
#include "frmEdit.h"

#include "GroupAdministrator.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

#include <AnsiText.h>
#include <LocaleNumber.h>
#include <Timer.h>
#include <Ui.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

frmEdit::frmEdit(frmGroup *owner)
    : SmallDialog(QStringLiteral("frmEdit"), QStringLiteral("Edit Amplifier"), owner), m_owner(owner)
{
    lblName = makeLabel(QStringLiteral("lblName"), QStringLiteral("Name"));
    txtName = makeText(QStringLiteral("txtName"), 20, TextKind::Stored);
    lblId = makeLabel(QStringLiteral("lblId"), QStringLiteral("Id"));
    txtId = makeText(QStringLiteral("txtId"), 2, TextKind::Digits);
    txtId->setMaximumWidth(60);
    ChkBridge12 = makeCheck(QStringLiteral("ChkBridge12"), QString());
    ChkBridge34 = makeCheck(QStringLiteral("ChkBridge34"), QString());
    lblBridge12 = makeLabel(QStringLiteral("lblBridge12"), QStringLiteral("Bridge 1 + 2"));
    lblBridge34 = makeLabel(QStringLiteral("lblBridge34"), QStringLiteral("Bridge 3 + 4"));
    lblName->setBuddy(txtName);
    lblId->setBuddy(txtId);
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("Ok"));
    cmdAnnulla = makeButton(QStringLiteral("cmdAnnulla"), QStringLiteral("Cancel"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 3);
    grid->addWidget(lblId, 1, 0);
    grid->addWidget(txtId, 1, 1);
    grid->addWidget(ChkBridge12, 2, 1, Qt::AlignRight);
    grid->addWidget(lblBridge12, 2, 2);
    grid->addWidget(ChkBridge34, 3, 1, Qt::AlignRight);
    grid->addWidget(lblBridge34, 3, 2);
    // The empty last column takes the spare width, so the id box and the check boxes stay at the
    // left while the name box spans all three columns.
    grid->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttonRow({cmdOK, cmdAnnulla}));
    setMinimumWidth(320);

    tmrUnloadMe = new platform::Timer(this);
    tmrUnloadMe->setObjectName(QStringLiteral("tmrUnloadMe"));
    tmrUnloadMe->setInterval(UnloadMs);
    // Typing does not restart the timer, so unsaved entries are dropped when the interval ends. It
    // is stopped first so that it cannot fire again on a dialog its opener still holds.
    connect(tmrUnloadMe, &platform::Timer::timeout, this, [this] {
        tmrUnloadMe->stop();
        reject();
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmEdit::cmdOK_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtName, &QLineEdit::returnPressed, this, &frmEdit::cmdOK_Click);
    connect(txtId, &QLineEdit::returnPressed, this, &frmEdit::cmdOK_Click);
    // Comes last because it fills the controls and starts the timer made above. It also reads
    // through the owner, which must not be null.
    Form_Load();
}

void frmEdit::Form_Load()
{
    GroupAdministrator *group = m_owner->GroupAdministrator1;
    m_oldName = group->GetSelectedName();
    txtName->setText(m_oldName);
    const QString key = group->GetSelectedKey();
    m_isAmplifier = key.startsWith(QLatin1Char('A'));
    if (!m_isAmplifier) {
        for (QWidget *w : {static_cast<QWidget *>(lblId), static_cast<QWidget *>(txtId),
                           static_cast<QWidget *>(ChkBridge12), static_cast<QWidget *>(ChkBridge34),
                           static_cast<QWidget *>(lblBridge12), static_cast<QWidget *>(lblBridge34)})
            w->hide();
        setWindowTitle(QStringLiteral("Rename Group"));
    } else {
        // The id follows the letter: "A12" gives 12, and "A-3" gives -3, a placeholder.
        m_oldId = static_cast<qint16>(key.mid(1).toInt());
        // An amplifier kept under a placeholder id has no id to show.
        txtId->setText(m_oldId < 0 ? QString() : QString::number(m_oldId));
        bool b12 = false, b34 = false;
        group->GetBridged(m_oldId, b12, b34);
        ChkBridge12->setChecked(b12);
        ChkBridge34->setChecked(b34);
    }
    setTabOrder(txtName, txtId);
    txtName->setFocus();
    keepOnTop();
    tmrUnloadMe->start();
}

// The owner calls this between construction and exec(), once it has read the amplifier's model.
// Hidden boxes keep their check state, so Ok still passes on the bridging that Form_Load read.
void frmEdit::ShowBridging(bool blnShow)
{
    for (QWidget *w : {static_cast<QWidget *>(ChkBridge12), static_cast<QWidget *>(ChkBridge34),
                       static_cast<QWidget *>(lblBridge12), static_cast<QWidget *>(lblBridge34)})
        w->setVisible(blnShow);
}

void frmEdit::reopen()
{
    // Undoes the disabling done by cmdOK_Click, which would otherwise turn away any further Ok.
    setEnabled(true);
    Ui::setBusyCursor(false);
}

void frmEdit::cmdOK_Click()
{
    if (!m_owner || !isEnabled())
        return;
    setEnabled(false);
    const QPointer<frmEdit> self(this);
    // The dialog may be gone by the time the message box is answered, so it is reopened only if it
    // still exists.
    const auto warn = [&](const QString &text) {
        Ui::msgBox(text, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
        if (self)
            reopen();
    };
    GroupAdministrator *group = m_owner->GroupAdministrator1;
    const QString key = group->GetSelectedKey();
    const QString name = txtName->text().trimmed();
    txtName->setText(name);
    const bool amplifier = key.startsWith(QLatin1Char('A'));
    qint32 newId = 0;
    // For a group the id is not converted; newId stays 0 and is not used.
    if (name.isEmpty() || (amplifier && !platform::numericToInt32(txtId->text(), &newId)))
        return warn(QStringLiteral("Wrong device data!"));
    // The name goes into the system file and, as its nickname, to the
    // amplifier: neither may get a '?' in a character's place.
    if (const QString why = platform::nonAnsiReason(name); !why.isEmpty())
        return warn(why);
    // No upper limit is tested: the box takes two digits at most, so 99 is the largest id that can
    // be typed.
    if (amplifier && (txtId->text() == QLatin1String("0") || txtId->text() == QLatin1String("00") || newId < 0))
        return warn(QStringLiteral("Id must be between 1 and 99"));
    // Keeping the old name is allowed, since the name found in use may be the item's own.
    if (group->NameExist(name) && name != m_oldName)
        return warn(QStringLiteral("The name '") + name
                    + QStringLiteral("' is just in use.\r\nPlease, enter a new name."));

    if (amplifier) {
        const auto id = static_cast<qint16>(newId);
        bool changed = false;
        // A refusal ends here before the network control is told anything, and the dialog opens
        // again for another try.
        if (!group->ChangeAmpParameters(id, m_oldId, name, ChkBridge12->isChecked(), ChkBridge34->isChecked(),
                                        &changed)) {
            if (self)
                reopen();
            return;
        }
        if (!self || !m_owner)
            return;
        // Recorded before the network calls: mnuEdit_Click reads it whatever result the dialog
        // ends with, so an early return below must not lose it.
        m_changed = changed;
        ocxTeranox *network = m_owner->ocxTeranox1;
        network->ChangeIdDevice(m_oldId, id);
        if (!self || !m_owner)
            return;
        // With id 5 kept, the nickname is sent even if the name is the same. With 5 changed to 7
        // this step is skipped, and ForceUpdate gets 7.
        if (m_oldId == id) {
            m_owner->ocxTeranox1->ChangeNick(id, name);
            if (!self || !m_owner)
                return;
        }
        m_owner->CloseAmplifierWindowsOf(m_oldId);
        m_owner->ocxTeranox1->ForceUpdate(id);
    } else {
        group->Rename(name);
        // Ok on an untouched name still makes both rename calls, but does not mark the system as
        // needing a save.
        m_changed = name != m_oldName;
        m_owner->renameGroup(m_oldName, name);
    }
    if (!self)
        return;
    Ui::setBusyCursor(false);
    accept();
}
