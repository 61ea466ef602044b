/*
 * Collects model, name, first id and count, then adds the amplifiers one after another to the
 * network control and the group control of the owning window. The constructor builds the widgets
 * and lets Form_Load fill them; a click on Ok or Return in a text box starts cmdOK_Click, which
 * checks the whole input before it registers anything. Message boxes and registrations may let
 * other events run, and the dialog deletes itself on close, so the code checks its guarded
 * pointers again after such calls. The m_running flag keeps a second Ok out in the meantime.
 */
#include "frmNewDev.h"

#include "GroupAdministrator.h"
#include "app/Globals.h"
#include "ModelType.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

#include <AnsiGuard.h>
#include <LocaleNumber.h>
#include <Ui.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::Ui;

namespace {

// The box waits for the operator, so callers test their guarded pointer to the dialog before they
// touch a member again.
void warn(const QString &text)
{
    Ui::msgBox(text, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Warning!"));
}

} // namespace

frmNewDev::frmNewDev(frmGroup *owner)
    : SmallDialog(QStringLiteral("frmNewDev"), QStringLiteral("New Amplifier"), owner), m_owner(owner)
{
    // Closing also deletes the dialog, so whoever opened it must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    cmbModels = new QComboBox(this);
    cmbModels->setObjectName(QStringLiteral("cmbModels"));
    txtName = makeText(QStringLiteral("txtName"), 20, TextKind::Stored);
    txtId = makeText(QStringLiteral("txtId"), 2, TextKind::Digits);
    txtNAmps = makeText(QStringLiteral("txtNAmps"), 2, TextKind::Free);
    ChkBridge12 = makeCheck(QStringLiteral("ChkBridge12"), QString());
    ChkBridge34 = makeCheck(QStringLiteral("ChkBridge34"), QString());
    Label[0] = makeLabel(QStringLiteral("Label(0)"), QStringLiteral("Bridge 1 + 2"));
    Label[1] = makeLabel(QStringLiteral("Label(1)"), QStringLiteral("Bridge 3 + 4"));
    Label[0]->setBuddy(ChkBridge12);
    Label[1]->setBuddy(ChkBridge34);
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("Ok"));
    cmdAnnulla = makeButton(QStringLiteral("cmdAnnulla"), QStringLiteral("Cancel"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // Each row supplies both the caption and the object name of its label: "Amps to insert"
    // becomes "lblAmpstoinsert" once the blanks are removed. Changing a caption therefore changes
    // the name too.
    const struct
    {
        const char *label;
        QWidget *box;
    } rows[] = {{"Model", cmbModels}, {"Name", txtName}, {"Id", txtId}, {"Amps to insert", txtNAmps}};
    int row = 0;
    for (const auto &r : rows) {
        QLabel *l = makeLabel(QStringLiteral("lbl") + QLatin1String(r.label).toString().remove(QLatin1Char(' ')),
                              QLatin1String(r.label));
        l->setBuddy(r.box);
        grid->addWidget(l, row, 0);
        grid->addWidget(r.box, row++, 1, 1, 3);
    }
    txtId->setMaximumWidth(60);
    txtNAmps->setMaximumWidth(60);
    // After the four table rows, row is 4, so the bridge boxes take grid rows 4 and 5.
    grid->addWidget(ChkBridge12, row, 1, Qt::AlignRight);
    grid->addWidget(Label[0], row, 2);
    grid->addWidget(ChkBridge34, row + 1, 1, Qt::AlignRight);
    grid->addWidget(Label[1], row + 1, 2);
    grid->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttonRow({cmdOK, cmdAnnulla}));
    setMinimumWidth(340);

    // The activated signal comes only from the operator's choice, not from setCurrentIndex, which
    // is why Form_Load calls the handler itself for the first model.
    connect(cmbModels, &QComboBox::activated, this, &frmNewDev::cmbModels_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmNewDev::cmdOK_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &QWidget::close);
    for (QLineEdit *box : {txtName, txtId, txtNAmps})
        connect(box, &QLineEdit::returnPressed, this, &frmNewDev::cmdOK_Click);
    Form_Load();
}

void frmNewDev::Form_Load()
{
    txtName->setText(QStringLiteral("Amp"));
    txtNAmps->setText(QStringLiteral("1"));
    txtId->clear();
    // Walks through all model numbers and leaves out those that ModelType resolves to the unknown
    // model. The list position can therefore differ from the model number, so the number travels
    // as item data and is read back from there.
    for (int v = 0; v < kRealModelCount; ++v) {
        ModelType m;
        m.InitializeByRealModel(static_cast<Real_Device_Model>(v));
        if (m.ID() != Real_Device_Model::REAL_MODEL_UNKNOWN)
            cmbModels->addItem(m.Description(), static_cast<int>(m.ID()));
    }
    if (cmbModels->count() > 0) {
        cmbModels->setCurrentIndex(0);
        cmbModels_Click();
    }
    setTabOrder(txtName, txtId);
    txtName->setFocus();
}

// Shows or hides the bridge controls to suit the chosen model; Form_Load and the combo box both
// come through here.
void frmNewDev::cmbModels_Click()
{
    ModelType m;
    m.InitializeByRealModel(static_cast<Real_Device_Model>(cmbModels->currentData().toInt()));
    // Bridging is a V/W matter; hidden boxes keep their state all the same.
    const bool bridging = m.ID() != Real_Device_Model::REAL_MODEL_TAVO && !m.AmIRSeries();
    for (QWidget *w : {static_cast<QWidget *>(ChkBridge12), static_cast<QWidget *>(ChkBridge34),
                       static_cast<QWidget *>(Label[0]), static_cast<QWidget *>(Label[1])}) {
        w->setEnabled(bridging);
        w->setVisible(bridging);
    }
}

// Works in two stages. Every check up to the administrator test leaves the plant untouched and
// returns with the dialog open for correction; only then does the loop register amplifiers one by
// one, and what it has added stays added if it stops early.
void frmNewDev::cmdOK_Click()
{
    // Questions and registrations wait: a second Ok meanwhile must not add twice.
    if (m_running || !m_owner)
        return;
    m_running = true;
    const QPointer<frmNewDev> self(this);
    // Unlocks Ok on an early return, provided the dialog still exists. Inside this method the name
    // hides QDialog::done, so "return done()" does not close the dialog.
    const auto done = [&] {
        if (self)
            m_running = false;
    };
    txtName->setText(txtName->text().trimmed());
    const QString amps = txtNAmps->text().trimmed();
    double number = 0;
    if (amps.isEmpty() || !platform::numericValue(amps, &number)) {
        warn(QStringLiteral("Please, insert a valid amplifier number!"));
        if (self)
            txtNAmps->setFocus();
        return done();
    }
    // The range test works on the rounded value: 0.5 would round to 0 and be refused, 0.6 would
    // round to 1 and pass.
    const double n = std::nearbyint(number);
    if (n < 1 || n > 99) {
        warn(QStringLiteral("Only values between 1 an 99 are admitted!"));
        if (self)
            txtNAmps->setFocus();
        return done();
    }
    // The single answer given here is handed to NewAmp for every amplifier of the run.
    bool force = false;
    if (txtNAmps->text() != QLatin1String("1") && m_owner->GroupAdministrator1->IsSelectedInGroup()) {
        const MsgResult answer = Ui::msgBox(
            QStringLiteral("Original devices settings will be aligned to the group settings. Continue?"),
            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Align amplifiers to group?"));
        if (!self || !m_owner || answer != MsgResult::Yes)
            return done();
        force = true;
    }
    double first = 0;
    // The name was trimmed above, so one made of blanks only counts as empty here.
    if (txtName->text().isEmpty() || !platform::numericValue(txtId->text(), &first)) {
        warn(QStringLiteral("Wrong device data!"));
        return done();
    }
    if (txtId->text() == QLatin1String("0") || txtId->text() == QLatin1String("00")) {
        warn(QStringLiteral("Id must be between 1 and 99!"));
        return done();
    }
    if (!platform::AnsiGuard::accepts({txtName}))
        return done();
    const auto model = static_cast<Real_Device_Model>(cmbModels->currentData().toInt());
    ModelType m;
    m.InitializeByRealModel(model);
    // Tested before the loop, so a refused model leaves no device behind in either control.
    if (model == Real_Device_Model::REAL_MODEL_TAVO && !UserIsAdministrator) {
        warn(QStringLiteral("This model can be added only from an administrator!"));
        return done();
    }

    // The text decides, not its value: "01" also asks for one amplifier, but its name gets the id
    // appended.
    const bool single = txtNAmps->text() == QLatin1String("1");
    const QString baseName = txtName->text();
    const bool bridge12 = ChkBridge12->isChecked();
    const bool bridge34 = ChkBridge34->isChecked();
    int added = 0;
    int tries = 0;
    // Ids count up from the first one and wrap within 1 to 99. Starting at 98, the tries give 98,
    // 99, then 100 % 100 = 0, which becomes 1, then 101 % 100 = 1 again, then 2. In a run, a name
    // or id already in use is skipped without a message; a single amplifier stops with a warning
    // so that the operator can correct it.
    do {
        qint16 id = static_cast<qint16>(static_cast<qint32>(std::nearbyint(first + tries)) % 100);
        if (id == 0)
            id = 1;
        const QString name = single ? baseName : baseName + QString::number(id);
        GroupAdministrator *group = m_owner->GroupAdministrator1;
        if (group->NameExist(name)) {
            if (single) {
                warn(QStringLiteral("Sorry, name '") + name + QStringLiteral("' is already  in use.\r\n")
                     + QStringLiteral("Please, enter e new name."));
                return done();
            }
        } else if (group->FindIndex(QStringLiteral("A") + QString::number(id)) != -1) {
            if (single) {
                warn(QStringLiteral("Sorry, ID ") + QString::number(id) + QStringLiteral(" is already in use.\r\n")
                     + QStringLiteral("Please, enter e new ID."));
                return done();
            }
        } else {
            strDevName = name;
            strId = QString::number(id);
            blnBridged12 = bridge12;
            blnBridged34 = bridge34;
            ocxTeranox *network = m_owner->ocxTeranox1;
            // Must be read before AddDevice, which makes the id known; the clean-up below relies
            // on the earlier state to spare a device that was already there.
            const bool known = network->intFindDevice(id) >= 0;
            network->AddDevice(id, m.ID());
            if (!self || !m_owner)
                return;
            // From here on a plain return is enough when an object has gone: a lost dialog has no
            // flag to clear, and without an owner cmdOK_Click refuses to start anyway.
            m_owner->ResetAllAlert(id);
            const bool placed = m_owner->GroupAdministrator1->NewAmp(id, name, bridge12, bridge34, false, force,
                                                                     m.Channels(), m.Description());
            if (!self || !m_owner)
                return;
            // Declined (the operator said No to aligning it to the group):
            // the amplifier is in no group, so the network control must not
            // poll it either, unless it knew the id before.
            if (!placed && !known
                && m_owner->GroupAdministrator1->FindIndex(QStringLiteral("A") + QString::number(id)) == -1) {
                m_owner->ocxTeranox1->RemoveDevice(id);
                if (!self || !m_owner)
                    return;
            }
            m_owner->SetAsToSave();
            // A declined amplifier counts as well, so the run does not offer another id in its
            // place.
            ++added;
        }
        // At most 200 ids are tried, which covers the whole range twice, so the loop ends even
        // when fewer ids are free than were asked for.
        ++tries;
    } while (number > added && tries <= 199);
    m_running = false;
    close();
}
