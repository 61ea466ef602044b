/*
 * Builds the e-mail composer window and carries out the send. The two buttons and the attachment
 * list call the click handlers; cmdSend_Click checks the three text fields and then hands over to
 * SendEMail. That method gathers settings and attachments, calls MailTo on the hidden mail control
 * until one try succeeds or the tries run out, and writes the course of it into a separate report
 * window. m_sending links the send to the closing timer, which waits while it is set. Either
 * window can vanish during a send, so both are held by QPointer there.
 */
#include "frmMessage.h"

#include "app/Artwork.h"
#include "app/FormControls.h"
#include "SelfClosing.h"
#include "Postrel.h"
#include "app/SettingsFile.h"
#include "app/StartUp.h"
#include "Twips.h"
#include "app/frmGeneralText.h"
#include "window/frmGroup.h"
#include "ocxTeranox.h"

#include <AnsiGuard.h>
#include <Clock.h>
#include <OpenWindows.h>
#include <ProgramFolder.h>
#include <Timer.h>
#include <Ui.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kSenderName = QStringLiteral("Corvanta");
const QString kAttachFilter = QStringLiteral("All Files (*.*);;Text Files (*.txt)");
// Shared by the program log and the report window, so a refused address reads the same in both.
const QString kRefused = QStringLiteral("Recipient refused by the server: ");

// Into the program log, where a stale receiver address is found later.
void logRefused(const QString &address)
{
    // The main window can be absent; the refusal is then not logged, and the send carries on.
    frmGroup *main = StartUp::MainWindow();
    if (main && main->ocxTeranox1)
        main->ocxTeranox1->AddLog(QStringLiteral("E-mail: ") + kRefused + address, LogLevels::Errors);
}

} // namespace

// Hands out a reference to one value for the whole process: an assignment through it holds for
// every composer, and SendEMail reads it afresh before each attempt.
quint16 &frmMessage::smtpPort()
{
    static quint16 port = 25;
    return port;
}

std::function<bool(const QUrl &)> &frmMessage::attachmentOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

frmMessage::frmMessage(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("New Message"));
    setWindowIcon(Artwork::programIcon());
    // Closing destroys the window, so whoever keeps a pointer to it needs a QPointer, as frmReport
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixels(QSizeF(7800, 6600)));


    txtTo = new QLineEdit(this);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    txtSubject = new QLineEdit(this);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtNoteText = new QPlainTextEdit(this);
    txtNoteText->setObjectName(QStringLiteral("txtNoteText"));
    txtNoteText->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtNoteText->setFont(QFont(QStringLiteral("Monospace"), font().pointSize()));
    // The mail goes out as single-byte text.
    platform::AnsiGuard::attach(txtTo);
    platform::AnsiGuard::attach(txtSubject);
    platform::AnsiGuard::attach(txtNoteText);
    lstAttach = new QListWidget(this);
    lstAttach->setObjectName(QStringLiteral("lstAttach"));
    lstAttach->setMaximumHeight(twips::toPixelsY(1100));
    cmdAttach = commandButton(this, "cmdAttach", "Attach");
    cmdSend = commandButton(this, "cmdSend", "Send");
    cmdSend->setDefault(true);
    Postrel1 = new Postrel(this);
    Postrel1->setObjectName(QStringLiteral("Postrel1"));
    // The control is a child for ownership only: it stands in no layout and would otherwise show
    // on top of the fields.
    Postrel1->hide();

    auto *header = new QGridLayout;
    header->setHorizontalSpacing(twips::toPixelsX(120));
    header->addWidget(namedCaption(this, "lblTo", "To"), 0, 0);
    header->addWidget(txtTo, 0, 1);
    header->addWidget(namedCaption(this, "lblSubject", "Subject"), 1, 0);
    header->addWidget(txtSubject, 1, 1);
    header->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAttach);
    buttons->addWidget(cmdSend);

    auto *outer = new QVBoxLayout(this);
    const int margin = twips::toPixelsX(180);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(twips::toPixelsY(90));
    outer->addLayout(header);
    outer->addWidget(txtNoteText, 1);
    outer->addWidget(namedCaption(this, "lblAttach", "Attachments"));
    outer->addWidget(lstAttach);
    outer->addLayout(buttons);

    // A send under way would be cut off with the mail control: the window
    // goes at the first tick after it.
    tmrShutDown = closeAfter(this, LifetimeMs, [this] { return !m_sending; });
    connect(cmdAttach, &QPushButton::clicked, this, &frmMessage::cmdAttach_Click);
    connect(cmdSend, &QPushButton::clicked, this, &frmMessage::cmdSend_Click);
    connect(lstAttach, &QListWidget::itemClicked, this, &frmMessage::lstAttach_Click);

    platform::OpenWindows::add(this);
}

frmMessage::~frmMessage()
{
    platform::OpenWindows::remove(this);
}

// The window leaves the list of open windows here and not only in the destructor, because
// delete-on-close takes effect later, from the event loop. In between, frmReport::PrepareEMail
// could otherwise pick up a composer that is already closed.
void frmMessage::closeEvent(QCloseEvent *event)
{
    tmrShutDown->setEnabled(false);
    platform::OpenWindows::remove(this);
    event->accept();
}

// A cancelled dialog gives an empty name and adds nothing. The row text is the full path, since it
// is used as it stands both to open the file and to send it. Choosing a file twice gives two rows.
void frmMessage::cmdAttach_Click()
{
    const QString name = platform::Ui::getOpenFileName(QStringLiteral("Attach"), QString(), kAttachFilter);
    if (!name.isEmpty())
        lstAttach->addItem(QFileInfo(name).absoluteFilePath());
}

// The check of the fields happens here and not in SendEMail, so a direct call of SendEMail goes
// without it. The result is dropped because the operator reads the outcome in the report window.
void frmMessage::cmdSend_Click()
{
    if (!platform::AnsiGuard::accepts({txtTo, txtSubject, txtNoteText}))
        return;
    SendEMail();
}

void frmMessage::lstAttach_Click()
{
    for (const QListWidgetItem *item : lstAttach->selectedItems())
        attachmentOpener()(QUrl::fromLocalFile(item->text()));
}

// Sender, server and attachments are fixed before the first attempt, while receivers and subject
// are read from the fields at each one. A true result can still come with refused receivers, which
// are logged and reported.
bool frmMessage::SendEMail()
{
    const QPointer<frmMessage> self(this);
    QPointer<frmGeneralText> report;
    try {
        const SettingsFile settings;
        const QString sender = settings.readText(Setting::EMailSenderAddress);
        const QString server = settings.readText(Setting::EMailSmtp);
        QStringList attachments;
        for (int i = 0; i < lstAttach->count(); ++i)
            attachments << lstAttach->item(i)->text();
        // The mail control refuses an empty list but skips a blank name: a
        // plant without amplifiers still gets its report through.
        if (attachments.isEmpty())
            attachments << QString();

        // The send ends when the program begins to close: the main window,
        // shown when the send began, is hidden by then.
        const QPointer<QWidget> mainWindow = StartUp::MainWindow();
        const bool mainWasShown = mainWindow && mainWindow->isVisible();
        // Counts as closing only if the main window was visible at the start; with a main window
        // hidden from the beginning, all attempts are made.
        const auto closing = [&] { return mainWasShown && (!mainWindow || !mainWindow->isVisible()); };

        report = frmGeneralText::communicationReport(mainWindow);
        report->setWindowTitle(QStringLiteral("Communication Report"));
        report->txt->setPlainText(QStringLiteral("Sending email report"));
        report->show();

        m_sending = true;
        bool sent = false;
        bool aborted = false;
        QString dialogue;
        QStringList refused;
        // If attempts 1 and 2 fail and 3 succeeds, the report gets two FAILED lines and then the
        // dialogue of attempt 3 alone, since the dialogue is cleared each time.
        for (int attempt = 1; attempt <= Attempts && !sent; ++attempt) {
            dialogue.clear();
            Postrel1->setSmtpPort(smtpPort());
            const qint32 result = Postrel1->MailTo(server, txtSubject->text(), kSenderName, sender, txtTo->text(),
                                                   platform::programFilePath(QStringLiteral("Mail.txt")),
                                                   attachments, dialogue);
            // Once the window is gone, m_sending and Postrel1 are gone with it, so the method must
            // leave without touching a member.
            if (!self)
                return false;
            sent = result == Postrel::OK;
            if (sent)
                refused = Postrel1->RejectedRecipients();
            if (!sent && report)
                report->append(QStringLiteral("\nAttempt to contact SMTP server. (") + QString::number(attempt)
                               + QStringLiteral("). FAILED\n"));
            // Looked at after successes too: a mail already taken still gets its full report. If
            // attempt 2 fails while the program closes, attempt 3 is not made and the dialogue and
            // the closing hint are left out.
            if (closing()) {
                aborted = !sent;
                break;
            }
        }
        m_sending = false;
        // Logged outside the check on the report window, so closing that window early does not
        // lose the refusals.
        for (const QString &address : refused)
            logRefused(address);
        if (report) {
            if (!aborted) {
                report->append(QStringLiteral("\n") + dialogue);
                for (const QString &address : refused)
                    report->append(QStringLiteral("\n") + kRefused + address);
                if (!sent)
                    report->append(QStringLiteral("\nEmail not sent. Please verify your email and network settings."));
            }
            report->tmrUnload->setInterval(1000);
            report->setAutoCloseDelay(3);
            report->setAutoClose(true);
        }
        return sent;
    } catch (const std::exception &) {
        // Without this reset the closing timer would go on waiting for a send that has ended.
        if (self)
            m_sending = false;
        return false;
    }
}
