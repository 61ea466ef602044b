#pragma once
// The question asked when the network goes on line: the PC's settings are
// written to the amplifiers (PC master, 1), the amplifiers' settings are taken
// into the PC (PC slave, 0), or nothing happens (Cancel, -1). PCMaster stays 2
// when the window is closed without a choice.
#include "SmallDialog.h"

class QPushButton;

class frmDialogPCMaster : public SmallDialog
{
    Q_OBJECT
public:
    explicit frmDialogPCMaster(QWidget *owner = nullptr);

    QPushButton *cmdMaster = nullptr;
    QPushButton *cmdSlave = nullptr;
    QPushButton *cmdCancel = nullptr;

    qint16 PCMaster() const { return m_pcMaster; }

private:
    void choose(qint16 value);
    qint16 m_pcMaster = 2;
};
