#pragma once
// The model-mismatch question: the amplifier found under an id is of another
// model than the one the system specifies for it. The caller sets the two
// model names, whether overwriting is allowed, the caption and the three
// instruction lines, shows it modally and reads Action afterwards:
// 0 Cancel (also the close box), 1 Add, 2 Overwrite.
#include "SmallDialog.h"

class QLabel;
class QPushButton;

class frmMismatchAdvanced : public SmallDialog
{
    Q_OBJECT
public:
    explicit frmMismatchAdvanced(QWidget *owner = nullptr);

    QString DeviceModel() const;
    void setDeviceModel(const QString &value);
    QString UiDeviceModel() const;
    void setUiDeviceModel(const QString &value);
    bool CanOverwrite() const;
    void setCanOverwrite(bool value);
    qint16 Action() const { return m_action; }

    QLabel *Label[7] = {};
    QLabel *lblUiDeviceModel = nullptr;
    QLabel *lblDeviceModel = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *btnOverwrite = nullptr;

private:
    void choose(qint16 action);
    qint16 m_action = 0;
};
