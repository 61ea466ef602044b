/*
 * Shows the outcome of an amplifier test, saves it, and prepares the e-mail about it. The test
 * fills the rows and the device ids from outside; on each show or activation Form_Activate decides
 * from the rows and the e-mail settings which buttons are usable. Saving copies test.ini rather
 * than the rows, and PrepareEMail works from the ids: it writes the report files and fills a
 * composer, which does the sending itself. A report file that cannot be written raises
 * ReportNotWritten, which ends the preparation with a message box.
 */
#include "frmReport.h"

#include "amp/AmpHost.h"
#include "amp/AmpTest.h"
#include "app/Artwork.h"
#include "app/FormControls.h"
#include "SelfClosing.h"
#include "GroupAdministrator.h"
#include "app/SettingsFile.h"
#include "app/StartUp.h"
#include "Twips.h"
#include "window/frmGroup.h"
#include "frmMessage.h"

#include <AnsiText.h>
#include <Clock.h>
#include <OpenWindows.h>
#include <ProgramLook.h>
#include <ProgramFolder.h>
#include <SafeFile.h>
#include <Timer.h>
#include <Ui.h>
#include <Wait.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The band above the list: a dark gradient with the maker's mark and the
// window's purpose, drawn at whatever size the window has.
class Backdrop : public QWidget
{
public:
    explicit Backdrop(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("picSfondo"));
        setFixedHeight(twips::toPixelsY(840));
    }

protected:
    // The logo is a square 12 pixels less than the band, leaving 6 above and below. At a height of
    // 56 its side is 44, so it spans 8 to 52, and the title starts at 64, 12 pixels further on.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(rect().topLeft(), rect().topRight());
        band.setColorAt(0.0, QColor(28, 38, 48));
        band.setColorAt(1.0, QColor(58, 78, 96));
        p.fillRect(rect(), band);
        const int side = height() - 12;
        p.drawPixmap(8, 6, Artwork::makerLogo(side, devicePixelRatioF()));
        QFont title = font();
        title.setPointSizeF(title.pointSizeF() * 1.3);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(235, 240, 245));
        p.drawText(rect().adjusted(side + 20, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Amplifier test"));
    }
};

// A report file that could not be written: the e-mail would go with an old
// body or attachment, so the preparation stops and the operator hears why.
struct ReportNotWritten : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void writeReportFile(const QString &path, const QString &text)
{
    QString error;
    // Passing both values to one arg call fills them in a single pass, so a path that itself
    // contains "%2" stays as it is.
    if (!platform::saveFileAtomically(path, platform::toAnsiReadable(text), &error))
        throw ReportNotWritten(QStringLiteral("Could not write %1: %2").arg(path, error).toStdString());
}

void reportFileError(const QString &why)
{
    platform::Ui::msgBox(QStringLiteral("An error occurred while accessing the specified file.\r\nError: ") + why,
                         platform::MsgButtons::Ok, platform::MsgIcon::Critical, QStringLiteral("Error!"));
}

} // namespace

frmReport::frmReport(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Test report"));
    setWindowIcon(Artwork::programIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixels(QSizeF(5400, 5400)));

    picSfondo = new Backdrop(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("Amplifier"), QStringLiteral("Result")});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    // Cell colours are drawn readable against the row they stand on.
    ListView1->setItemDelegate(new widgets::ReadableItemDelegate(ListView1));
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView1->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    cmdSaveAs = commandButton(this, "cmdSaveAs", "Save As");
    cmdEMail = commandButton(this, "cmdEMail", "E-Mail");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSaveAs);
    buttons->addWidget(cmdEMail);
    auto *body = new QVBoxLayout;
    const int margin = twips::toPixelsX(180);
    body->setContentsMargins(margin, margin, margin, margin);
    body->setSpacing(twips::toPixelsY(120));
    body->addWidget(ListView1, 1);
    body->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(picSfondo);
    outer->addLayout(body, 1);

    // No condition is given here, unlike in the composer: the time can run out while PrepareEMail
    // is still waiting for an amplifier.
    tmrShutDown = closeAfter(this, LifetimeMs);
    connect(cmdSaveAs, &QPushButton::clicked, this, &frmReport::cmdSaveAs_Click);
    connect(cmdEMail, &QPushButton::clicked, this, &frmReport::cmdEMail_Click);

    // Lets RunSystemTest find this window and use it again instead of opening a second one.
    platform::OpenWindows::add(this);
}

frmReport::~frmReport()
{
    platform::OpenWindows::remove(this);
}

// The rows have to be in the list before the window is shown, because Form_Activate judges the
// buttons by the row count.
void frmReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

void frmReport::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event comes on losing activation as well as on gaining it; only the gain matters.
    // Settings changed in another window thus take effect when the operator comes back to this
    // one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

// Ready means only that sender address and server are filled in; their content is not tested. An
// empty list then disables both buttons but leaves m_ready alone, so Ready() can be true while the
// E-Mail button is disabled. A value given to setReady lasts until the next call of this method.
void frmReport::Form_Activate()
{
    const SettingsFile settings;
    m_ready = !settings.readText(Setting::EMailSenderAddress).isEmpty()
              && !settings.readText(Setting::EMailSmtp).isEmpty();
    cmdEMail->setEnabled(m_ready);
    if (ListView1->topLevelItemCount() == 0) {
        cmdSaveAs->setEnabled(false);
        cmdEMail->setEnabled(false);
    } else {
        cmdSaveAs->setEnabled(true);
    }
}

void frmReport::closeEvent(QCloseEvent *event)
{
    tmrShutDown->setEnabled(false);
    ListView1->clear();
    // Deletion follows later from the event loop; until then a new test must not take this closed
    // window for an open one.
    platform::OpenWindows::remove(this);
    event->accept();
}

// Copies the bytes of test.ini unchanged, so the saved file has the content of that file at this
// moment, whatever rows are shown. A cancelled dialog ends it silently, and a failed read never
// touches the target.
void frmReport::cmdSaveAs_Click()
{
    const QString target = platform::Ui::getSaveFileName(QStringLiteral("Save As"), QString(),
                                                         QStringLiteral("(*.txt)"));
    if (target.isEmpty())
        return;
    QByteArray result;
    const QString source = platform::resolveCaseInsensitive(platform::programFolder(), QStringLiteral("test.ini"));
    const platform::FileOutcome read = platform::readFile(source, result);
    // No test run yet: there is nothing to save, as before.
    if (read.failure == platform::FileFailure::Missing)
        return;
    QString why;
    if (!read)
        reportFileError(QStringLiteral("Could not read %1: %2").arg(source, read.reason));
    else if (!platform::saveFileAtomically(target, result, &why))
        reportFileError(QStringLiteral("Could not write %1: %2").arg(target, why));
}

frmMessage *frmReport::composer() const
{
    return m_composer;
}

void frmReport::cmdEMail_Click()
{
    PrepareEMail();
}

// Fills the composer in a fixed order: body, subject, receivers, attachments. A file that cannot
// be written stops it at that point and leaves the later parts as they were. Events run in
// between, so the loop works on local copies and checks both windows before going on.
void frmReport::PrepareEMail()
{
    const QPointer<frmReport> self(this);
    platform::BusyCursor busy;
    try {
        // The composer filled before is preferred, then one found open; with several open, the
        // last in the list wins. Its earlier content is overwritten.
        if (!m_composer) {
            for (QWidget *w : platform::OpenWindows::list())
                if (auto *open = qobject_cast<frmMessage *>(w))
                    m_composer = open;
        }
        // Its parent is the main window and not this one, so the composer stays when the report
        // window closes.
        if (!m_composer)
            m_composer = new frmMessage(StartUp::MainWindow());
        const QPointer<frmMessage> composer = m_composer;
        composer->show();

        // A copy, because a further test can replace m_deviceIds, or the window can go, while the
        // reports are built.
        const QList<qint16> ids = m_deviceIds;
        QString bodyNotWritten;
        const QString body = platform::programFilePath(QStringLiteral("Mail.txt"));
        composer->txtNoteText->setPlainText(AmpTest::BuildPlantReport(ids, body, &bodyNotWritten));
        // The text comes back even if Mail.txt was not written, so only this string tells of the
        // failure. Going on would pair the new text on screen with an old file, and the file is
        // what gets sent.
        if (!bodyNotWritten.isEmpty())
            throw ReportNotWritten(QStringLiteral("Could not write %1: %2").arg(body, bodyNotWritten).toStdString());
        const QPointer<GroupAdministrator> group = ampwindows::host().group;
        composer->txtSubject->setText(QStringLiteral("Techical Report of plant: ")
                                      + (group ? group->GetPlantName() : QString()));

        const SettingsFile settings;
        // Empty addresses are skipped without leaving a stray comma: with the first empty and the
        // others "a" and "b", the result is "a, b".
        QString to = settings.readText(Setting::EMailReceiverAddress1);
        for (const Setting key : {Setting::EMailReceiverAddress2, Setting::EMailReceiverAddress3}) {
            const QString address = settings.readText(key);
            if (address.isEmpty())
                continue;
            if (!to.isEmpty())
                to += QStringLiteral(", ");
            to += address;
        }
        composer->txtTo->setText(to);

        // A composer used again still holds the rows of the last preparation; files the operator
        // added by hand go too.
        composer->lstAttach->clear();
        // With 3 and 7 at places 1 and 2, this gives Amp3TechReport.txt and Amp7TechReport.txt.
        // With no ids the list stays empty, which SendEMail allows for.
        for (qsizetype i = 1; i < ids.size(); ++i) {
            const qint16 id = ids.at(i);
            const QString path = platform::programFilePath(QStringLiteral("Amp%1TechReport.txt").arg(id));
            // Reading an amplifier's memory waits for its replies: the window
            // or the composer may be closed meanwhile.
            const QString report = AmpTest::BuildAmplifierReport(id);
            if (!self || !composer)
                return;
            // Written before it is listed, so a path whose file failed never becomes an
            // attachment.
            writeReportFile(path, report + QStringLiteral("\r\n"));
            composer->lstAttach->addItem(path);
            // Shows the new row at once, but may also handle a close, hence the second check.
            platform::processPendingEvents();
            if (!self || !composer)
                return;
        }
    } catch (const ReportNotWritten &e) {
        // Has to stand before the handler for std::exception, its base class, which would
        // otherwise swallow the message.
        reportFileError(QString::fromStdString(e.what()));
    } catch (const std::exception &) {
        // What was written so far stays; the operator sees the composer as it is.
    }
}
