/*
 * Edits the plant's descriptive data and the automatic search setting held by the main window. The
 * constructor builds the fields and Form_Load copies the current values into them; nothing is
 * written back until cmdOk_Click has passed its checks. Both methods look the main window up
 * afresh through mainWindow instead of keeping a pointer, and both cope with its absence. Cancel
 * simply rejects, leaving the stored data as it was.
 */
#include "frmPlantInfo.h"

#include "GroupAdministrator.h"
#include "public/Public.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

#include <AnsiGuard.h>
#include <Ui.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

namespace {

// Gives the main window, or null when no such form is loaded or the form found is not a frmGroup;
// callers must test the result.
frmGroup *mainWindow()
{
    QWidget *form = nullptr;
    // Only a window of exactly that name counts (IsFormLoaded ignores case).
    if (IsFormLoaded(QStringLiteral("frmGroup"), form) && form && form->objectName() == QLatin1String("frmGroup"))
        return qobject_cast<frmGroup *>(form);
    return nullptr;
}

} // namespace

frmPlantInfo::frmPlantInfo(QWidget *owner)
    : SmallDialog(QStringLiteral("frmPlantInfo"), QStringLiteral("Plant Informations"), owner)
{
    // The last member is the address of the dialog's own pointer, so one table row both describes
    // a text box and says which field receives it.
    struct Row
    {
        const char *name;
        const char *label;
        int maxLength;
        QLineEdit **box;
    };
    // Builds one titled frame from its rows. Each box is created inside the frame and written
    // through row.box, so the member pointers are null until the call for their frame has run.
    const auto group = [this](const QString &name, const QString &title, std::initializer_list<Row> rows) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(name);
        auto *grid = new QGridLayout(box);
        grid->setHorizontalSpacing(12);
        int r = 0;
        for (const Row &row : rows) {
            *row.box = makeText(QLatin1String(row.name), row.maxLength, TextKind::Stored, box);
            // The label's name swaps the three-letter prefix: "txtPlantName" becomes
            // "lblPlantName". A box name in the tables therefore needs a prefix of exactly three
            // letters.
            QLabel *l =
                makeLabel(QStringLiteral("lbl") + QLatin1String(row.name).mid(3), QLatin1String(row.label), box);
            l->setBuddy(*row.box);
            grid->addWidget(l, r, 0);
            grid->addWidget(*row.box, r++, 1);
        }
        grid->setColumnStretch(1, 1);
        // Both frames use the same minimum caption width, which helps their text boxes line up
        // below each other.
        grid->setColumnMinimumWidth(0, 80);
        return box;
    };
    QGroupBox *plant = group(QStringLiteral("fraPlant"), QStringLiteral("Plant"),
                             {{"txtPlantName", "Name", 50, &txtPlantName},
                              {"txtPlantAddress", "Address", 50, &txtPlantAddress},
                              {"txtPlantZipCode", "Zip Code", 20, &txtPlantZipCode},
                              {"txtPlantCountry", "Country", 30, &txtPlantCountry}});
    QGroupBox *admin = group(QStringLiteral("fraAdministrator"), QStringLiteral("Plant Administrator"),
                             {{"txtAdminName", "Name", 50, &txtAdminName},
                              {"txtAdminLastName", "Last Name", 50, &txtAdminLastName},
                              {"txtAdminTelephone", "Telephone", 30, &txtAdminTelephone}});
    chkAutoDetect = makeCheck(QStringLiteral("chkAutoDetect"), QStringLiteral("Auto detect amplifier"));
    cmdOk = makeButton(QStringLiteral("cmdOk"), QStringLiteral("OK"));
    cmdCancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plant);
    layout->addWidget(admin);
    layout->addWidget(chkAutoDetect);
    layout->addSpacing(6);
    layout->addLayout(buttonRow({cmdOk, cmdCancel}));
    setMinimumWidth(420);

    connect(cmdOk, &QPushButton::clicked, this, &frmPlantInfo::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the plant name box is wired to confirm on Return; the other boxes have no such
    // connection here.
    connect(txtPlantName, &QLineEdit::returnPressed, this, &frmPlantInfo::cmdOk_Click);
    // Comes last because it writes to the widgets made above. The values are read once, at
    // construction, so a dialog kept and shown again would not pick up later changes.
    Form_Load();
}

// Without a main window the boxes stay empty and the check box unticked, but the dialog still
// opens.
void frmPlantInfo::Form_Load()
{
    if (frmGroup *main = mainWindow()) {
        const PlantInfo info = main->GroupAdministrator1->GetPlantInformations();
        txtPlantName->setText(info.strPlantName);
        txtPlantAddress->setText(info.strPlantAddress);
        txtPlantZipCode->setText(info.strPlantZipCode);
        txtPlantCountry->setText(info.strPlantCountry);
        txtAdminName->setText(info.strAdminName);
        txtAdminLastName->setText(info.strAdminLastName);
        txtAdminTelephone->setText(info.strAdminTelephone);
        chkAutoDetect->setChecked(info.blnEnableAutoSearch);
    }
    keepOnTop();
}

// Validates, gathers the fields into one PlantInfo and passes it to the main window. A failed
// check returns before anything is changed and leaves the dialog open with the typed text.
void frmPlantInfo::cmdOk_Click()
{
    if (txtPlantName->text().isEmpty()) {
        Ui::msgBox(QStringLiteral("You must fill the 'Plant Name' field to proceed."), MsgButtons::Ok,
                   MsgIcon::Exclamation, QStringLiteral("Warning!"));
        return;
    }
    if (!platform::AnsiGuard::accepts({txtPlantName, txtPlantAddress, txtPlantZipCode, txtPlantCountry, txtAdminName,
                                       txtAdminLastName, txtAdminTelephone}))
        return;
    // All eight values are filled in, the counterpart of Form_Load: a new field has to be added in
    // both places, or confirming the dialog would replace its stored value with a default.
    PlantInfo info;
    info.strPlantName = txtPlantName->text();
    info.strPlantAddress = txtPlantAddress->text();
    info.strPlantZipCode = txtPlantZipCode->text();
    info.strPlantCountry = txtPlantCountry->text();
    info.strAdminName = txtAdminName->text();
    info.strAdminLastName = txtAdminLastName->text();
    info.strAdminTelephone = txtAdminTelephone->text();
    info.blnEnableAutoSearch = chkAutoDetect->isChecked();
    if (frmGroup *main = mainWindow()) {
        // With an application name of "App" and a plant called "Hall", the caption reads "App -
        // Hall*".
        main->setWindowTitle(main->AppName() + QStringLiteral(" - ") + info.strPlantName + QLatin1Char('*'));
        // The caption now says "changed": the flag says the same, so the next
        // change does not mark it twice and the exit asks to save.
        main->m_blnDaSalvare = true;
        main->GroupAdministrator1->SetPlantInformations(info);
        // The search setting goes to two places: the plant data keeps it for the next time this
        // dialog opens, and the network control gets it directly.
        main->ocxTeranox1->setEnableAutoSearch(info.blnEnableAutoSearch);
    }
    // Reached without a main window too; the entries then go nowhere and the dialog just closes.
    accept();
}
