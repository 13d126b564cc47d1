#include "ui/scripted/ScriptedPrompts.h"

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

int ScriptedPrompts::choiceBox(const QString& text, const QStringList& buttons) {
    std::lock_guard lock(m_mutex);
    m_asked.push_back({Kind::ChoiceBox, text, buttons.join(QLatin1Char('|')), {}, Buttons::OkCancel, false});
    const int answer = takeFront(m_choiceAnswers).value_or(-1);
    return answer >= 0 && answer < buttons.size() ? answer : -1;
}

std::optional<QString> ScriptedPrompts::saveFile(const QString& title, const QString& filter, const QString& path) {
    std::lock_guard lock(m_mutex);
    m_asked.push_back({Kind::SaveFile, title, filter, path, Buttons::OkCancel, false});
    return takeFront(m_saveFileAnswers).value_or(std::nullopt);
}

void ScriptedPrompts::queueChoiceAnswer(int index) {
    std::lock_guard lock(m_mutex);
    m_choiceAnswers.push_back(index);
}

void ScriptedPrompts::queueSaveFileAnswer(std::optional<QString> path) {
    std::lock_guard lock(m_mutex);
    m_saveFileAnswers.push_back(std::move(path));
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
        if (question.kind == Kind::MessageBox || question.kind == Kind::ChoiceBox) {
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
    m_choiceAnswers.clear();
    m_saveFileAnswers.clear();
    m_asked.clear();
}

} // namespace hostrune
