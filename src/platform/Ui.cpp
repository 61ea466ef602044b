/*
 * Puts each dialog request into a UiRecord and looks for an answer in a fixed order: the installed
 * UiScript, then the defaults when nobody can answer, and only then a modal Qt dialog. The step
 * that tries the first two reports whether it settled the record, and the callers open a real
 * dialog just when it did not. The busy cursor is separate: one flag for the whole process,
 * mirrored to Qt's override cursor when a graphical application exists.
 */
#include "Ui.h"
#include "UiScript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

bool g_busy = false;

// No person can answer: in a test run, without a graphical application, or on
// a screen that nobody sees.
bool headless()
{
    // The cast also fails when there is no application object at all, or one without widgets,
    // since QMessageBox and the other dialogs need a QApplication.
    if (qEnvironmentVariableIntValue("CORVANTA_TEST") == 1
        || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString titleOrAppName(const QString &title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// The order counts: defaultAnswer() takes its button number as a position in this list, and
// msgBox() falls back on the last entry when there is no Cancel.
QList<MsgResult> buttonsOf(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return {MsgResult::Ok};
    case MsgButtons::OkCancel: return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
    case MsgButtons::YesNoCancel: return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    case MsgButtons::YesNo: return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::RetryCancel: return {MsgResult::Retry, MsgResult::Cancel};
    }
    // Reached only by a number cast to MsgButtons that matches no case; the list is still not
    // empty, which front() and back() rely on.
    return {MsgResult::Ok};
}

QMessageBox::StandardButton standardButton(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Abort: return QMessageBox::Abort;
    case MsgResult::Retry: return QMessageBox::Retry;
    case MsgResult::Ignore: return QMessageBox::Ignore;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Answers a request from the script, or with the defaults when nobody can answer.
bool scripted(UiRecord &request, int defaultButton)
{
    if (UiScript *script = UiScript::current()) {
        // The script is asked before headless(), so it answers on a visible screen too. The record
        // it returns replaces the request, answer included.
        request = script->take(request, defaultButton);
        return true;
    }
    if (!headless())
        return false;
    qWarning("Dialog \"%s\" answered by default: no person to answer it",
             qPrintable(request.prompt.left(80)));
    request.answer = Ui::defaultAnswer(request.buttons, defaultButton);
    // A message counts as answered, while an input or file dialog counts as cancelled, so its
    // caller gets the empty text and not the default text.
    request.accepted = request.kind == UiRecord::Message;
    request.answerText.clear();
    return true;
}

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

bool Ui::noPersonToAnswer()
{
    return headless();
}

MsgResult Ui::defaultAnswer(MsgButtons buttons, int defaultButton)
{
    const QList<MsgResult> list = buttonsOf(buttons);
    // Button numbers start at 1: for YesNo, 2 gives index 1 and so No, while 3 gives index 2, past
    // the end, and falls back on Yes.
    const int i = defaultButton - 1;
    return (i >= 0 && i < list.size()) ? list.at(i) : list.front();
}

MsgResult Ui::msgBox(const QString &prompt, MsgButtons buttons, MsgIcon icon, const QString &title,
                     int defaultButton)
{
    UiRecord r;
    r.kind = UiRecord::Message;
    r.prompt = prompt;
    r.title = titleOrAppName(title);
    r.buttons = buttons;
    r.icon = icon;
    if (scripted(r, defaultButton))
        return r.answer;

    QMessageBox box(messageIcon(icon), r.title, prompt, QMessageBox::NoButton, dialogParent());
    const QList<MsgResult> list = buttonsOf(buttons);
    for (MsgResult b : list)
        box.addButton(standardButton(b));
    // Comes after the buttons are added, as Qt looks the default up among the buttons the box
    // already has.
    box.setDefaultButton(standardButton(defaultAnswer(buttons, defaultButton)));
    // Escape answers Cancel where there is one, else the only button.
    if (list.contains(MsgResult::Cancel))
        box.setEscapeButton(standardButton(MsgResult::Cancel));
    else if (list.size() == 1)
        box.setEscapeButton(standardButton(list.front()));
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (MsgResult b : list)
        if (standardButton(b) == clicked)
            return b;
    // No listed button was clicked: Cancel if offered, else the last button, so YesNo gives No and
    // AbortRetryIgnore gives Ignore.
    return list.contains(MsgResult::Cancel) ? MsgResult::Cancel : list.back();
}

namespace {

QString askText(const QString &prompt, const QString &title, const QString &defaultText, bool masked,
                bool *accepted)
{
    UiRecord r;
    r.kind = UiRecord::Input;
    r.prompt = prompt;
    r.title = titleOrAppName(title);
    r.defaultText = defaultText;
    r.masked = masked;
    if (!scripted(r, 1)) {
        bool ok = false;
        const QString text = QInputDialog::getText(dialogParent(), r.title, r.prompt,
                                                   masked ? QLineEdit::Password : QLineEdit::Normal,
                                                   r.defaultText, &ok);
        r.accepted = ok;
        r.answerText = ok ? text : QString();
    }
    if (accepted)
        *accepted = r.accepted;
    return r.accepted ? r.answerText : QString();
}

} // namespace

QString Ui::inputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *accepted)
{
    return askText(prompt, title, defaultText, false, accepted);
}

QString Ui::passwordBox(const QString &prompt, const QString &title, bool *accepted)
{
    return askText(prompt, title, QString(), true, accepted);
}

QString Ui::getOpenFileName(const QString &title, const QString &folder, const QString &filter)
{
    UiRecord r;
    r.kind = UiRecord::OpenFile;
    // A file dialog has no prompt of its own; the title stands in, so that prompts() and the log
    // line still name it.
    r.prompt = title;
    r.title = title;
    r.defaultText = folder;
    if (scripted(r, 1))
        return r.accepted ? r.answerText : QString();
    return QFileDialog::getOpenFileName(dialogParent(), title, folder, filter);
}

QString Ui::getSaveFileName(const QString &title, const QString &folder, const QString &filter)
{
    UiRecord r;
    r.kind = UiRecord::SaveFile;
    r.prompt = title;
    r.title = title;
    r.defaultText = folder;
    if (scripted(r, 1))
        return r.accepted ? r.answerText : QString();
    return QFileDialog::getSaveFileName(dialogParent(), title, folder, filter);
}

void Ui::setBusyCursor(bool busy)
{
    // Qt stacks override cursors, so a repeated call must stop here: two pushes followed by one
    // restore would leave the hourglass showing.
    if (busy == g_busy)
        return;
    g_busy = busy;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool Ui::busyCursor()
{
    return g_busy;
}

} // namespace platform
