#pragma once
// The add-group dialog: asks for the name of a new group; the caller reads
// strDevName (empty when cancelled) after the modal display.
#include "SmallDialog.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class GroupAdministrator;

class frmNewfol : public SmallDialog
{
    Q_OBJECT
public:
    // group: where names are checked for being in use.
    frmNewfol(GroupAdministrator *group, QWidget *owner);

    QLineEdit *txtName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnnulla = nullptr;
    QString strDevName;

    void cmdOK_Click();
    void cmdAnnulla_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<GroupAdministrator> m_group;
};
