/*
 * Asks one question with three buttons and turns the clicked one into a number. The opener reads
 * it through PCMaster() once the dialog has ended; choose() stores it before done(), so it is
 * already set when exec() returns.
 */
#include "frmDialogPCMaster.h"

#include <QPushButton>
#include <QVBoxLayout>

frmDialogPCMaster::frmDialogPCMaster(QWidget *owner)
    : SmallDialog(QStringLiteral("frmDialogPCMaster"), QStringLiteral("PC Master/PC Slave selection"), owner)
{
    cmdMaster = makeButton(QStringLiteral("cmdMaster"), QStringLiteral("Overwrite amplifier settings"));
    cmdSlave = makeButton(QStringLiteral("cmdSlave"), QStringLiteral("Overwrite PC Settings"));
    cmdCancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(18, 18, 18, 18);
    for (QPushButton *b : {cmdMaster, cmdSlave}) {
        b->setMinimumHeight(34);
        layout->addWidget(b);
    }
    layout->addSpacing(6);
    layout->addLayout(buttonRow({cmdCancel}));
    setMinimumWidth(320);
    connect(cmdMaster, &QPushButton::clicked, this, [this] { choose(1); });
    connect(cmdSlave, &QPushButton::clicked, this, [this] { choose(0); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { choose(-1); });
    m_pcMaster = 2;
    keepOnTop();
}

void frmDialogPCMaster::choose(qint16 value)
{
    m_pcMaster = value;
    // Both 1 and 0 are real choices and end as Accepted. Rejected covers -1 as well as Escape,
    // which leaves 2, so only PCMaster() tells these apart.
    done(value == -1 ? QDialog::Rejected : QDialog::Accepted);
}
