#pragma once
// The user manager: an administrator lists, adds, edits and removes the
// operator accounts of the user store. The window keeps the rules the store
// does not: the first account is an administrator, the last administrator is
// never made a plain user, and it is removed only as the only account.
//
// Two states: browsing (fields locked; New, Edit, Remove, Remove All) and
// editing (fields open; OK and Cancel in the places of Edit and Remove).
#include "app/UserStore.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class frmUsers : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxFieldLength = 20;

    explicit frmUsers(const UserStore &store, QWidget *parent = nullptr);
    ~frmUsers() override;

    const UserStore &store() const { return m_store; }
    bool editing() const { return m_editing; }

    QTreeWidget *ListView1 = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblLastName = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLabel *lblConfirmPassword = nullptr;
    QLineEdit *txtConfirmPassword = nullptr;
    QCheckBox *chkExpireDate = nullptr;
    QDateEdit *dtExpireDate = nullptr;
    QRadioButton *optAdministrator = nullptr;
    QRadioButton *optUser = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdRemoveAll = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    void EnableTyping();
    void DisableTyping();

    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdRemove_Click();
    void cmdRemoveAll_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void setTyping(bool enabled);
    void StartEditing();
    void EndEditing();
    void ClearFields();
    void RefreshUsersList();
    // Stores the account being entered; false when the window stays in editing.
    bool storeAccount(const QString &name, const QString &lastName);
    // Reports a store that exists but cannot be read; false then.
    bool storeReadable();
    // The selected row's name and last name; false when no row is selected.
    bool selectedPair(QString &name, QString &lastName) const;

    UserStore m_store;
    bool m_editing = false;
    QString m_editedName;
    QString m_editedLastName;
    QPixmap m_mark;
};
