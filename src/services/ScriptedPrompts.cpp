#include "services/ScriptedPrompts.h"

#include <QStringList>

namespace hostrune {

namespace {

template <typename T> std::optional<T> takeFront(std::deque<T>& queue) {
    if (queue.empty()) {
        return std::nullopt;
    }
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

} // namespace

int ScriptedPrompts::messageBox(const QString& text, Buttons buttons) {
    std::lock_guard lock(m_mutex);
    m_asked.push_back({Kind::MessageBox, text, {}, {}, buttons, false});
    int answer = takeFront(m_messageBoxAnswers).value_or(Ok);
    // A box with only OK cannot be answered with Cancel.
    if (buttons == Buttons::Ok) {
        answer = Ok;
    }
    return answer;
}

bool ScriptedPrompts::inputBox(const QString& prompt, const QString& title, QString& text, bool password) {
    std::lock_guard lock(m_mutex);
    m_asked.push_back({Kind::InputBox, prompt, title, text, Buttons::OkCancel, password});
    const std::optional<QString> answer = takeFront(m_inputBoxAnswers).value_or(std::nullopt);
    if (!answer) {
        return false;
    }
    text = *answer;
    return true;
}

std::optional<QString> ScriptedPrompts::openFile(const QString& title, const QString& filter, const QString& folder) {
    std::lock_guard lock(m_mutex);
    m_asked.push_back({Kind::OpenFile, title, filter, folder, Buttons::OkCancel, false});
    return takeFront(m_openFileAnswers).value_or(std::nullopt);
}

void ScriptedPrompts::queueMessageBoxAnswer(int answer) {
    std::lock_guard lock(m_mutex);
    m_messageBoxAnswers.push_back(answer);
}

void ScriptedPrompts::queueInputBoxAnswer(std::optional<QString> answer) {
    std::lock_guard lock(m_mutex);
    m_inputBoxAnswers.push_back(std::move(answer));
}

void ScriptedPrompts::queueOpenFileAnswer(std::optional<QString> path) {
    std::lock_guard lock(m_mutex);
    m_openFileAnswers.push_back(std::move(path));
}

std::vector<ScriptedPrompts::Asked> ScriptedPrompts::asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
}

QStringList ScriptedPrompts::messages() const {
    std::lock_guard lock(m_mutex);
    QStringList texts;
    for (const Asked& question : m_asked) {
        if (question.kind == Kind::MessageBox) {
            texts << question.text;
        }
    }
    return texts;
}

void ScriptedPrompts::clear() {
    std::lock_guard lock(m_mutex);
    m_messageBoxAnswers.clear();
    m_inputBoxAnswers.clear();
    m_openFileAnswers.clear();
    m_asked.clear();
}

} // namespace hostrune
