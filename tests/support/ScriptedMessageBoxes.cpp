/*
 * Installs a handler on construction that passes each message box to this object, and an empty one
 * on destruction. Answers are added at the back of a queue and taken from its front.
 */
#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

ScriptedMessageBoxes::ScriptedMessageBoxes(std::initializer_list<TMsgDlgBtn> answers) : m_answers(answers)
{
    MessageBoxService::setHandler([this](const MessageBoxRequest &r) { return handle(r); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    // The installed handler captured this, so it must go before the members it uses.
    MessageBoxService::setHandler({});
}

void ScriptedMessageBoxes::answer(TMsgDlgBtn button)
{
    m_answers.push_back(button);
}

void ScriptedMessageBoxes::answer(std::initializer_list<TMsgDlgBtn> buttons)
{
    m_answers.insert(m_answers.end(), buttons);
}

TMsgDlgBtn ScriptedMessageBoxes::handle(const MessageBoxRequest &request)
{
    // Recorded before the empty check, so an unexpected box can be read back too.
    m_asked.push_back(request);
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected message box: caption \"" << request.caption.toStdString() << "\", text \""
                      << request.text.toStdString() << "\"";
        return mbCancel;
    }
    const TMsgDlgBtn b = m_answers.front();
    m_answers.pop_front();
    return b;
}
