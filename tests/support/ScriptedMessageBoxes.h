#pragma once
// Answers the program's message boxes from a script for the life of one test
// and keeps every box asked, so the test can read the texts back. A box asked
// when the script is empty fails the test and is answered with Cancel.
#include "platform/win/MessageBoxService.h"

#include <deque>
#include <initializer_list>
#include <vector>

class ScriptedMessageBoxes
{
public:
    explicit ScriptedMessageBoxes(std::initializer_list<TMsgDlgBtn> answers = {});
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes &) = delete;
    ScriptedMessageBoxes &operator=(const ScriptedMessageBoxes &) = delete;

    // Appends answers to the script.
    void answer(TMsgDlgBtn button);
    void answer(std::initializer_list<TMsgDlgBtn> buttons);

    const std::vector<MessageBoxRequest> &asked() const { return m_asked; }
    int count() const { return int(m_asked.size()); }
    // The last box asked; an empty request when there was none.
    MessageBoxRequest last() const { return m_asked.empty() ? MessageBoxRequest() : m_asked.back(); }
    int remaining() const { return int(m_answers.size()); }
    void clear() { m_asked.clear(); }

private:
    TMsgDlgBtn handle(const MessageBoxRequest &request);

    std::deque<TMsgDlgBtn> m_answers;
    std::vector<MessageBoxRequest> m_asked;
};
