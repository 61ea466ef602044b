#pragma once
// The login window: the operator picks an account, types its password and is
// let in when the account exists, the password is its own and the account has
// not expired. Closing the window without a login ends the program.
#include "UserStore.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPassword : public QWidget
{
    Q_OBJECT
public:
    explicit frmPassword(const UserStore &store, QWidget *parent = nullptr);
    ~frmPassword() override;

    QLabel *lblLogin = nullptr;
    QComboBox *cmbLoginList = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *TextPassword = nullptr;
    QPushButton *cmdOK = nullptr;

    // The OK action; also what Enter does in the list and the password box.
    void cmdOK_Click();
    bool loggedIn() const { return m_loggedIn; }

    static inline const QString InvalidMessage =
        QStringLiteral("Invalid credentials!\r\nCheck username and password and try again.");
    static inline const QString InvalidTitle = QStringLiteral("Access Denied!");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();

    UserStore m_store;
    QList<UserAccount> m_accounts;
    bool m_loggedIn = false;
    bool m_checking = false;
    QPixmap m_mark;
    QString m_product;
};
