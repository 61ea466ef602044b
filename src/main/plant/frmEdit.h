#pragma once
// The edit dialog of the selected item: id, name and bridging of an
// amplifier, or the name of a group ("Rename Group"). It closes itself a
// minute after it opened, as Cancel would.
#include "SmallDialog.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmGroup;

namespace platform {
class Timer;
}

class frmEdit : public SmallDialog
{
    Q_OBJECT
public:
    static constexpr int UnloadMs = 60000;

    explicit frmEdit(frmGroup *owner);

    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblId = nullptr;
    QLineEdit *txtId = nullptr;
    QCheckBox *ChkBridge12 = nullptr;
    QCheckBox *ChkBridge34 = nullptr;
    QLabel *lblBridge12 = nullptr;
    QLabel *lblBridge34 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnnulla = nullptr;
    platform::Timer *tmrUnloadMe = nullptr;

    // Shows or hides the bridging boxes and their labels.
    void ShowBridging(bool blnShow);
    void cmdOK_Click();

    // Whether Ok changed the plant (id, name or bridging of the amplifier,
    // the group's name).
    bool changedPlant() const { return m_changed; }

private:
    void Form_Load();
    void reopen();
    QPointer<frmGroup> m_owner;
    QString m_oldName;
    qint16 m_oldId = 0;
    bool m_isAmplifier = false;
    bool m_changed = false;
};
