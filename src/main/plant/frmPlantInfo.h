#pragma once
// The plant information dialog: the plant's name and address, its
// administrator, and the switch of the automatic search for amplifiers. It
// reads and stores the information of the open system in the main window's
// group control; the plant name also names the tree's root.
#include "SmallDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class frmPlantInfo : public SmallDialog
{
    Q_OBJECT
public:
    explicit frmPlantInfo(QWidget *owner = nullptr);

    QLineEdit *txtPlantName = nullptr;
    QLineEdit *txtPlantAddress = nullptr;
    QLineEdit *txtPlantZipCode = nullptr;
    QLineEdit *txtPlantCountry = nullptr;
    QLineEdit *txtAdminName = nullptr;
    QLineEdit *txtAdminLastName = nullptr;
    QLineEdit *txtAdminTelephone = nullptr;
    QCheckBox *chkAutoDetect = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdOk_Click();

private:
    void Form_Load();
};
