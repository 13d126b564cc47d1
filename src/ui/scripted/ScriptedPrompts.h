#pragma once

#include "ui/Prompts.h"

#include <QString>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace hostrune {

// Answers prompts from queues filled in advance and records every question, so tests can drive and check
// code that asks a person. An empty queue answers OK, cancels an input box and chooses no file.
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { MessageBox, InputBox, OpenFile, ChoiceBox, SaveFile };
    struct Asked {
        Kind kind = Kind::MessageBox;
        QString text;  // message text, input prompt, or dialog title for a file dialog
        QString title; // input box title; filter text for a file dialog; a choice box's buttons joined by "|"
        QString extra; // input box's text on entry; initial folder or path for a file dialog
        Buttons buttons = Buttons::Ok;
        bool password = false;
    };

    int messageBox(const QString& text, Buttons buttons) override;
    bool inputBox(const QString& prompt, const QString& title, QString& text, bool password) override;
    std::optional<QString> openFile(const QString& title, const QString& filter, const QString& folder) override;
    int choiceBox(const QString& text, const QStringList& buttons) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter, const QString& path) override;

    void queueMessageBoxAnswer(int answer);
    // A text confirms the input box with it; nothing cancels it.
    void queueInputBoxAnswer(std::optional<QString> answer);
    void queueOpenFileAnswer(std::optional<QString> path);
    // An empty queue closes the choice box without a choice (-1).
    void queueChoiceAnswer(int index);
    void queueSaveFileAnswer(std::optional<QString> path);

    std::vector<Asked> asked() const;
    // The texts of the message and choice boxes shown so far, in order.
    QStringList messages() const;
    // Forgets the questions and drops the answers not yet used.
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_messageBoxAnswers;
    std::deque<std::optional<QString>> m_inputBoxAnswers;
    std::deque<std::optional<QString>> m_openFileAnswers;
    std::deque<int> m_choiceAnswers;
    std::deque<std::optional<QString>> m_saveFileAnswers;
    std::vector<Asked> m_asked;
};

} // namespace hostrune
