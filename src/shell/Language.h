#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace hostrune {

// The language of the window texts. The Chinese texts are the program's own; English comes from a translation.
enum class Language { Chinese, English };

// "zh" or "en" (any letter case); nothing for anything else.
std::optional<Language> languageFromName(const QString& name);

// The language for this run: the command line's --lang, else the "language" setting in Hostrune.ini, else the
// system's first user-interface language (zh, zh_CN, zh-TW, ... give Chinese; every other gives English).
Language chooseLanguage(std::optional<Language> fromCommandLine, const QString& settingsPath,
                        const QStringList& systemLanguages);
// The same with the user's own Hostrune.ini and the system's languages.
Language chooseLanguage(std::optional<Language> fromCommandLine);

// Puts the texts of `language` in place for the running application, Qt's own dialog buttons included; replaces
// what an earlier call put there. Needs a QCoreApplication. False when a translation could not be loaded.
bool useLanguage(Language language);

} // namespace hostrune
