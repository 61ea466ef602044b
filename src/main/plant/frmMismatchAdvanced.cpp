/*
 * Lays out the mismatch question and turns a click on one of its three buttons into a number.
 * Construction gives the labels default texts; the caller then fills in the two model names and
 * may replace the texts before it runs exec. The buttons all go through choose, which stores the
 * number and ends exec, so the caller reads Action after that and before it deletes the dialog.
 */
#include "frmMismatchAdvanced.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmMismatchAdvanced::frmMismatchAdvanced(QWidget *owner)
    : SmallDialog(QStringLiteral("frmMismatchAdvanced"), QStringLiteral("Model mismatch found!"), owner)
{
    // The index is the contract with the caller: 0 and 1 explain, 2 and 3 caption the model names,
    // and 4 to 6 are the lines the caller overwrites by position.
    const char *const texts[7] = {
        "WARNING: Selected device is in mismatch status.",
        "Connected device's model is different from the one specified during group creation.",
        "Specified model:",
        "Connected model:",
        "Press 'Cancel' to let the system in the current status.",
        "Press 'Add' to insert connected amplifier. Mismatched one will be disabled.",
        "Press 'Overwrite' to copy saved settings to connected amplifier.",
    };
    for (int i = 0; i < 7; ++i) {
        Label[i] = makeLabel(QStringLiteral("Label(%1)").arg(i), QLatin1String(texts[i]));
        // The two captions share a grid row with a model name, so they stay on one line while the
        // sentences wrap to the fixed width.
        Label[i]->setWordWrap(i != 2 && i != 3);
    }
    QFont bold = Label[0]->font();
    bold.setBold(true);
    Label[0]->setFont(bold);
    Label[0]->setStyleSheet(QStringLiteral("color: rgb(176, 0, 0);"));
    lblUiDeviceModel = makeLabel(QStringLiteral("lblUiDeviceModel"), QString());
    lblDeviceModel = makeLabel(QStringLiteral("lblDeviceModel"), QString());
    for (QLabel *l : {lblUiDeviceModel, lblDeviceModel})
        l->setFont(bold);
    CancelButton = makeButton(QStringLiteral("CancelButton"), QStringLiteral("&Cancel"));
    OKButton = makeButton(QStringLiteral("OKButton"), QStringLiteral("&Add"));
    btnOverwrite = makeButton(QStringLiteral("btnOverwrite"), QStringLiteral("&Overwrite"));

    auto *models = new QGridLayout;
    models->setHorizontalSpacing(12);
    models->addWidget(Label[2], 0, 0);
    models->addWidget(lblUiDeviceModel, 0, 1);
    models->addWidget(Label[3], 1, 0);
    models->addWidget(lblDeviceModel, 1, 1);
    models->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label[0]);
    layout->addWidget(Label[1]);
    layout->addSpacing(6);
    layout->addLayout(models);
    layout->addSpacing(6);
    for (int i = 4; i < 7; ++i)
        layout->addWidget(Label[i]);
    layout->addSpacing(8);
    layout->addLayout(buttonRow({CancelButton, OKButton, btnOverwrite}));
    setFixedWidth(480);
    setTabOrder(CancelButton, OKButton);
    setTabOrder(OKButton, btnOverwrite);
    // The keyboard starts on the choice that changes no device.
    CancelButton->setFocus();

    connect(CancelButton, &QPushButton::clicked, this, [this] { choose(0); });
    connect(OKButton, &QPushButton::clicked, this, [this] { choose(1); });
    connect(btnOverwrite, &QPushButton::clicked, this, [this] { choose(2); });
    keepOnTop();
}

// The number is stored before done, because done ends exec and the caller reads it right
// afterwards. Closing the dialog by other means skips this method and leaves m_action at its
// initial 0, which equals Cancel.
void frmMismatchAdvanced::choose(qint16 action)
{
    m_action = action;
    done(action == 0 ? QDialog::Rejected : QDialog::Accepted);
}

QString frmMismatchAdvanced::DeviceModel() const { return lblDeviceModel->text(); }
void frmMismatchAdvanced::setDeviceModel(const QString &value) { lblDeviceModel->setText(value); }
QString frmMismatchAdvanced::UiDeviceModel() const { return lblUiDeviceModel->text(); }
void frmMismatchAdvanced::setUiDeviceModel(const QString &value) { lblUiDeviceModel->setText(value); }
bool frmMismatchAdvanced::CanOverwrite() const { return btnOverwrite->isEnabled(); }
// The button itself holds this state; while it is disabled the operator cannot click it, so action
// 2 cannot be chosen.
void frmMismatchAdvanced::setCanOverwrite(bool value) { btnOverwrite->setEnabled(value); }
