#pragma once
// Scripted answers for the dialogs of Ui.h. A test creates a UiScript, queues
// the answers the code under test will need, runs it and then looks at what was
// shown. A dialog with no queued answer takes its default button (an input box
// or file dialog is cancelled) and is counted in unanswered().
#include "Ui.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

struct UiRecord
{
    enum Kind { Message, Input, OpenFile, SaveFile };
    Kind kind = Message;
    QString prompt;       // message, input prompt or dialog title
    QString title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    QString defaultText;  // input: its default text; file dialogs: the folder
    MsgResult answer = MsgResult::Ok;
    QString answerText;   // input: what was typed; file dialogs: the path
    bool accepted = true; // false for a cancelled input or file dialog
    bool masked = false;  // input whose typing is not shown
};

class UiScript
{
public:
    UiScript();   // installs itself; one script at a time
    ~UiScript();  // uninstalls
    UiScript(const UiScript &) = delete;
    UiScript &operator=(const UiScript &) = delete;

    static UiScript *current();

    void answer(MsgResult result) { m_answers.append(result); }
    void answerInput(const QString &text) { m_inputs.append({text, true}); }
    void cancelInput() { m_inputs.append({QString(), false}); }
    void answerFileName(const QString &path) { m_files.append(path); } // empty = cancelled

    const QList<UiRecord> &shown() const { return m_shown; }
    QStringList prompts() const;
    int unanswered() const { return m_unanswered; }
    void clear();

    // Runs after a dialog was recorded, before its answer returns (to act while
    // "the dialog is open").
    std::function<void(const UiRecord &)> onShown;

    // Used by Ui.
    UiRecord take(UiRecord request, int defaultButton);

private:
    struct Input { QString text; bool accepted; };
    QList<MsgResult> m_answers;
    QList<Input> m_inputs;
    QStringList m_files;
    QList<UiRecord> m_shown;
    int m_unanswered = 0;
    UiScript *m_previous = nullptr;
};

} // namespace platform
