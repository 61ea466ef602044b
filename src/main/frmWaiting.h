#pragma once
// The wait window of long operations: a message, a bar that fills again and
// again (one step per 500 ms while tmrAuto runs) and, when offered, Cancel,
// which abandons the network control's request in flight. It stays on top
// and does not block the main window; whoever showed it closes it.
#include "SmallDialog.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class ocxTeranox;

namespace platform {
class Timer;
}

class frmWaiting : public SmallDialog
{
    Q_OBJECT
public:
    static constexpr int AutoMs = 500;

    // showDiscard: whether Cancel is offered (decided before the window loads).
    frmWaiting(bool showDiscard, ocxTeranox *network, QWidget *owner = nullptr);

    bool ShowDiscard() const { return m_showDiscard; }

    QLabel *lblCaption = nullptr;
    QProgressBar *prbAvanzamento = nullptr;
    QPushButton *cmdAnnulla = nullptr;
    platform::Timer *tmrAuto = nullptr;

    void cmdAnnulla_Click();
    void tmrAuto_Timer();

private:
    bool m_showDiscard;
    QPointer<ocxTeranox> m_network;
};
