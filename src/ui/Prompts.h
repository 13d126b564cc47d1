#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace hostrune {

// Everything that waits on a person goes through here, so tests can answer in advance (ScriptedPrompts, a library
// of its own that only tests and benchmarks link). The widget implementation answers unless another one is
// installed; core and services never show a widget.
class Prompts {
public:
    enum class Buttons { Ok, OkCancel };
    static constexpr int Ok = 0;
    static constexpr int Cancel = 1;

    virtual ~Prompts() = default;
    // Modal message box captioned "信息："; returns Ok (0) or Cancel (1).
    virtual int messageBox(const QString& text, Buttons buttons) = 0;
    // Modal input box; on confirm writes the typed text to `text` and returns true, on cancel leaves it.
    virtual bool inputBox(const QString& prompt, const QString& title, QString& text, bool password) = 0;
    // Open-file dialog; the chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const QString& title, const QString& filter, const QString& folder) = 0;
    // Modal question with its own buttons, in order; returns the index of the one chosen, -1 when the box was
    // closed without a choice.
    virtual int choiceBox(const QString& text, const QStringList& buttons) = 0;
    // Save-file dialog starting at `path` (a folder, or a file name to suggest); the chosen path, or nothing
    // when the user cancelled.
    virtual std::optional<QString> saveFile(const QString& title, const QString& filter, const QString& path) = 0;
};

// The installed implementation. Never null: when nothing is installed the real dialogs (WidgetPrompts) answer.
Prompts& prompts();
// Installs `impl` (not owned; nullptr goes back to the real dialogs).
void setPrompts(Prompts* impl);

} // namespace hostrune
