#pragma once
// The service dialog of a TAVO channel's two spare limiters (limiter codes 6
// and 7, shown as "Spare limiter 1" and "2") and its nine spare parameters.
// Confirm sends everything as typed, without a safe-mode request; Cancel
// sends nothing. A new dialog is made at every opening and deletes itself
// when closed.
#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class TAVOChannelSetting;

class frmTavoDebug : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    explicit frmTavoDebug(QWidget *owner = nullptr);

    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }

    void SetParameters(const TAVOChannelSetting &setting);

    void cmdConferma_Click();

private:
    struct Spare
    {
        QCheckBox *enable = nullptr;
        QLineEdit *thresh = nullptr, *gain = nullptr, *attack = nullptr, *release = nullptr;
    };
    std::array<Spare, 2> m_spare;
    std::array<QLineEdit *, 9> m_txtSpare{};
    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
};
