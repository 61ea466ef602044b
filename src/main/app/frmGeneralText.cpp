/*
 * A read-only text window that closes itself by polling: a timer enabled in Form_Load compares the
 * clock with m_openedAt, which setAutoClose(true) stamps afresh. closeEvent stops the timer and
 * takes the window off the list that communicationReport searches; the window is then deleted.
 */
#include "frmGeneralText.h"

#include "Artwork.h"
#include "OpenWindows.h"
#include "Twips.h"

#include <Clock.h>
#include <Timer.h>

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Second boundaries passed from one moment to another, as a count of whole
// seconds of the clock (10:00:00.9 to 10:00:01.1 is one).
qint64 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return to.toSecsSinceEpoch() - from.toSecsSinceEpoch();
}

} // namespace

frmGeneralText::frmGeneralText(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGeneralText"));
    // Closing deletes the object, so it must be created with new, and pointers to it end there.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(Artwork::programIcon());
    resize(twips::toPixels(QSizeF(7200, 4800)));
    txt = new QPlainTextEdit(this);
    txt->setObjectName(QStringLiteral("txt"));
    txt->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(txt);
    tmrUnload = new platform::Timer(this);
    tmrUnload->setObjectName(QStringLiteral("tmrUnload"));
    tmrUnload->setInterval(5000);
    connect(tmrUnload, &platform::Timer::timeout, this, &frmGeneralText::tmrUnload_Timer);
    platform::OpenWindows::add(this);
    Form_Load();
}

frmGeneralText::~frmGeneralText()
{
    platform::OpenWindows::remove(this);
}

frmGeneralText *frmGeneralText::communicationReport(QWidget *owner)
{
    // The search goes by type alone; owner is ignored when a window is found.
    for (QWidget *w : platform::OpenWindows::list())
        if (auto *report = qobject_cast<frmGeneralText *>(w))
            return report;
    return new frmGeneralText(owner);
}

void frmGeneralText::append(const QString &text)
{
    // No line break is added; callers supply their own.
    txt->setPlainText(txt->toPlainText() + text);
}

void frmGeneralText::Form_Load()
{
    m_openedAt = platform::currentDateTime();
    m_autoClose = false;
    m_autoCloseDelay = 120;
    tmrUnload->setEnabled(true);
}

void frmGeneralText::setAutoClose(bool on)
{
    m_autoClose = on;
    if (on)
        m_openedAt = platform::currentDateTime();
}

void frmGeneralText::tmrUnload_Timer()
{
    // Strictly more: with a delay of 120, a tick at 120 seconds keeps the window and one at 121
    // closes it.
    if (m_autoClose && secondsBetween(m_openedAt, platform::currentDateTime()) > m_autoCloseDelay)
        close();
}

void frmGeneralText::closeEvent(QCloseEvent *event)
{
    tmrUnload->setEnabled(false);
    // Deletion follows the close, so without this communicationReport could hand out a closing
    // window.
    platform::OpenWindows::remove(this);
    event->accept();
}
