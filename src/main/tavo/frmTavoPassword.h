#pragma once
// The small modal dialog that asks for an access code before the TAVO window
// opens a protected editor. The caller clears Confirmed, chooses the code
// (none chosen: the advanced parameters' code), shows the dialog modally and
// reads Confirmed afterwards. A wrong code is reported and the dialog stays
// open for another try; nothing is counted or locked.
#include "ServicePassword.h"

#include <QDialog>

#include <optional>

class QLineEdit;

class frmTavoPassword : public QDialog
{
    Q_OBJECT
public:
    explicit frmTavoPassword(QWidget *owner = nullptr);

    bool Confirmed() const { return m_confirmed; }
    void setConfirmed(bool v) { m_confirmed = v; }
    // The expected code; kept for the life of the dialog object once chosen.
    void setCode(const tech::ServicePassword &code) { m_code = code; }
    bool hasCode() const { return m_code.has_value(); }

    // Confirm: the typed text against the code, exactly.
    void cmdConferma_Click();
    void cmdAnnulla_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_txtPassword = nullptr;
    std::optional<tech::ServicePassword> m_code;
    bool m_confirmed = false;
};
