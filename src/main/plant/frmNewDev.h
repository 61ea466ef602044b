#pragma once
// The add-amplifier dialog: one amplifier, or a run of up to 99 with
// consecutive ids (named after the name with the id appended), of one model,
// into the group selected in the plant tree. It registers every amplifier with
// the network control and the group control itself, and closes when done.
#include "SmallDialog.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmGroup;

class frmNewDev : public SmallDialog
{
    Q_OBJECT
public:
    explicit frmNewDev(frmGroup *owner);

    QComboBox *cmbModels = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtId = nullptr;
    QLineEdit *txtNAmps = nullptr;
    QCheckBox *ChkBridge12 = nullptr;
    QCheckBox *ChkBridge34 = nullptr;
    QLabel *Label[2] = {};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnnulla = nullptr;

    // The last amplifier added.
    QString strDevName;
    QString strId;
    bool blnBridged12 = false;
    bool blnBridged34 = false;

    void cmdOK_Click();
    void cmbModels_Click();

private:
    void Form_Load();
    QPointer<frmGroup> m_owner;
    bool m_running = false;
};
