#pragma once

// Texts of the Qt-free layers (the platform files, system error texts) that a person reads. Each source text is
// marked with QT_TRANSLATE_NOOP("PlatformText", ...) so that Qt's lupdate collects it, and is translated through
// the function the window layers set; with none set (tests, the Windows platform tests) the text stays as written.

#include <initializer_list>
#include <string>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif

namespace hostrune::platform {

using TextTranslator = std::string (*)(const char* sourceText);

inline TextTranslator& textTranslator() {
    static TextTranslator translator = nullptr;
    return translator;
}

// `source` in the language of the run, with %1, %2, ... replaced by `values` (in one pass, so a value that holds
// "%2" stays as it is).
inline std::string platformText(const char* source, std::initializer_list<std::string> values = {}) {
    const std::string text = textTranslator() ? textTranslator()(source) : std::string(source);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char digit = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && digit >= '1' && digit <= '9' && static_cast<std::size_t>(digit - '1') < values.size()) {
            result += values.begin()[digit - '1'];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace hostrune::platform
