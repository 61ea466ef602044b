#pragma once
// The slot chooser: lists the preset slots of an amplifier (its memory or its
// smart card) and gives back the slot and name the operator chose, to save
// the amplifier's settings there or to recall them. Shown modal; the caller
// reads Confirmed, SelectedPresetNumber and SelectedPresetName afterwards.
#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmPresetList : public QDialog
{
    Q_OBJECT
public:
    explicit frmPresetList(QWidget *parent = nullptr);
    ~frmPresetList() override;

    static constexpr const char *EmptySlot = "<empty>";
    // The amplifier keeps this many characters of a name.
    static constexpr int NameLength = 40;

    // Save mode: the name is typed; recall mode: it comes from the chosen slot.
    bool Save() const { return m_save; }
    void setSave(bool on);
    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 id) { m_amplifierId = id; }
    QString AmplifierName() const { return m_amplifierName; }
    void setAmplifierName(const QString &name) { m_amplifierName = name; }
    QString AmplifierModel() const { return m_amplifierModel; }
    void setAmplifierModel(const QString &model) { m_amplifierModel = model; }

    bool Confirmed() const { return m_confirmed; }
    qint16 SelectedPresetNumber() const { return m_selectedNumber; }
    QString SelectedPresetName() const { return m_selectedName; }

    // One row per slot (number + 1, then its name or "<empty>"), used slots
    // in bold; the first row is chosen.
    void FillList(const QList<bool> &used, const QStringList &names);

    QTreeWidget *lstPreset = nullptr;
    QLabel *lblPresetName = nullptr;
    QLineEdit *txtPresetName = nullptr;
    QPushButton *cmdConfirm = nullptr;
    QPushButton *cmdCancel = nullptr;

    void lstPreset_Click();
    void cmdConfirm_Click();
    void cmdCancel_Click();

    // Shows the window modal over its parent and returns when it closes.
    void showModal();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    bool m_save = false;
    qint16 m_amplifierId = 0;
    QString m_amplifierName;
    QString m_amplifierModel;
    bool m_confirmed = false;
    qint16 m_selectedNumber = 0;
    QString m_selectedName;
};
