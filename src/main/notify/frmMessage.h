#pragma once
// The e-mail composer: shows an e-mail the technical report window prepared
// (receivers, subject, text, attachments), lets the operator change the
// receivers and the subject and add or open attachments, and sends it over
// SMTP, reporting the attempts in the communication report window. The body
// sent is always Mail.txt of the program folder; the text box only shows it.
// The window closes itself 120 s after it was loaded.
#include <QString>
#include <QWidget>

#include <functional>

class Postrel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QUrl;

namespace platform {
class Timer;
}

class frmMessage : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 LifetimeMs = 120000;
    static constexpr int Attempts = 3;

    explicit frmMessage(QWidget *parent = nullptr);
    ~frmMessage() override;

    QLineEdit *txtTo = nullptr;
    QLineEdit *txtSubject = nullptr;
    QPlainTextEdit *txtNoteText = nullptr;
    QListWidget *lstAttach = nullptr;
    QPushButton *cmdAttach = nullptr;
    QPushButton *cmdSend = nullptr;
    // The file choice for attachments goes through the dialog service (Ui.h).
    Postrel *Postrel1 = nullptr;
    platform::Timer *tmrShutDown = nullptr;

    // Sends the e-mail as shown, up to three attempts, with the settings of
    // section "E-MAIL". True when the server took it. Ends early, unsent,
    // when the main window was hidden meanwhile (the program is closing).
    bool SendEMail();
    // Whether a send is under way (the window does not close itself then).
    bool sending() const { return m_sending; }

    // Handlers (the controls and the timer run them; tests call them).
    void cmdAttach_Click();
    void cmdSend_Click();
    void lstAttach_Click();

    // The SMTP server's TCP port; 25 unless a test points it elsewhere.
    static quint16 &smtpPort();
    // Opens an attachment in the application the desktop associates with
    // it; tests replace it.
    static std::function<bool(const QUrl &)> &attachmentOpener();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_sending = false;
};
