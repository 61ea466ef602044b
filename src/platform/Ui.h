#pragma once
// Message boxes, input boxes, file dialogs and the busy cursor of the program.
// Everything modal goes through here so that tests can script the answers
// (UiScript.h): while a script is installed, or in any test run, nothing modal
// is ever shown and no test waits for a person.
#include <QString>

namespace platform {

// The buttons, icons and answers of the original message box, with its numbers.
enum class MsgButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Ui
{
public:
    // Shows a message and returns the button chosen. defaultButton is 1, 2 or 3
    // (the button that Enter presses). An empty title shows the program's name.
    static MsgResult msgBox(const QString &prompt, MsgButtons buttons = MsgButtons::Ok,
                            MsgIcon icon = MsgIcon::None, const QString &title = QString(),
                            int defaultButton = 1);

    // Asks for a line of text. Returns what was typed, or the empty text when the
    // person cancelled (*accepted tells the two apart when needed).
    static QString inputBox(const QString &prompt, const QString &title = QString(),
                            const QString &defaultText = QString(), bool *accepted = nullptr);
    // An input box whose typing is not shown (a password); scripted as an input box.
    static QString passwordBox(const QString &prompt, const QString &title = QString(),
                               bool *accepted = nullptr);

    // File dialogs; the empty text when cancelled. filter as in QFileDialog
    // ("System files (*.grp)").
    static QString getOpenFileName(const QString &title, const QString &folder, const QString &filter);
    static QString getSaveFileName(const QString &title, const QString &folder, const QString &filter);

    // The hourglass pointer. Like the original's screen pointer this is a state,
    // not a count: one setBusyCursor(false) restores the default pointer.
    static void setBusyCursor(bool busy);
    static bool busyCursor();

    // The answer that a dialog without a person gives: the default button.
    static MsgResult defaultAnswer(MsgButtons buttons, int defaultButton);

    // True when no person can answer a dialog (a test run, no graphical
    // application, an offscreen screen): dialogs of other kinds take their
    // default answer then, as these do.
    static bool noPersonToAnswer();
};

// Shows the busy pointer for the life of the scope and then puts back the
// pointer that was there before.
class BusyCursor
{
public:
    BusyCursor() : m_before(Ui::busyCursor()) { Ui::setBusyCursor(true); }
    ~BusyCursor() { Ui::setBusyCursor(m_before); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_before;
};

} // namespace platform
