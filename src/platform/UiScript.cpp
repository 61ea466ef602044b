/*
 * Answers dialogs from three queues, one each for messages, inputs and file names, and records
 * every dialog taken. Creating a script makes it the current one and destroying it brings back the
 * one before, so nested scripts must end in reverse order.
 */
#include "UiScript.h"

namespace platform {
namespace {
UiScript *g_current = nullptr;
}

UiScript::UiScript()
    : m_previous(g_current)
{
    g_current = this;
}

UiScript::~UiScript()
{
    g_current = m_previous;
}

UiScript *UiScript::current()
{
    return g_current;
}

QStringList UiScript::prompts() const
{
    QStringList out;
    for (const UiRecord &r : m_shown)
        out.append(r.prompt);
    return out;
}

void UiScript::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_shown.clear();
    m_unanswered = 0;
}

UiRecord UiScript::take(UiRecord request, int defaultButton)
{
    switch (request.kind) {
    case UiRecord::Message:
        if (!m_answers.isEmpty()) {
            request.answer = m_answers.takeFirst();
        } else {
            // The queues run oldest first and do not stand in for each other: with only a file
            // name queued, a message still takes its default.
            request.answer = Ui::defaultAnswer(request.buttons, defaultButton);
            ++m_unanswered;
        }
        break;
    case UiRecord::Input:
        if (!m_inputs.isEmpty()) {
            const Input in = m_inputs.takeFirst();
            request.answerText = in.text;
            request.accepted = in.accepted;
        } else {
            request.accepted = false;
            ++m_unanswered;
        }
        break;
    case UiRecord::OpenFile:
    case UiRecord::SaveFile:
        if (!m_files.isEmpty()) {
            request.answerText = m_files.takeFirst();
            request.accepted = !request.answerText.isEmpty();
        } else {
            request.accepted = false;
            ++m_unanswered;
        }
        break;
    }
    // Recorded with its answer and before the callback, so onShown already finds this dialog last
    // in shown().
    m_shown.append(request);
    if (onShown) {
        const UiRecord shownNow = request; // the callback may show further dialogs
        onShown(shownNow);
    }
    return request;
}

} // namespace platform
