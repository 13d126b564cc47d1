#include "shell/Language.h"

#include "services/Paths.h"
#include "services/platform/PlatformText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace hostrune {

std::optional<Language> languageFromName(const QString& name) {
    const QString word = name.trimmed().toLower();
    if (word == QLatin1String("zh")) {
        return Language::Chinese;
    }
    if (word == QLatin1String("en")) {
        return Language::English;
    }
    return std::nullopt;
}

Language chooseLanguage(std::optional<Language> fromCommandLine, const QString& settingsPath,
                        const QStringList& systemLanguages) {
    if (fromCommandLine) {
        return *fromCommandLine;
    }
    const QSettings settings(settingsPath, QSettings::IniFormat);
    if (const auto fromSettings = languageFromName(settings.value(QStringLiteral("language")).toString())) {
        return *fromSettings;
    }
    const QString first = systemLanguages.value(0);
    return first.startsWith(QLatin1String("zh"), Qt::CaseInsensitive) ? Language::Chinese : Language::English;
}

Language chooseLanguage(std::optional<Language> fromCommandLine) {
    // Without a setting the file is not needed: the configuration folder is not made only to look.
    return chooseLanguage(fromCommandLine,
                          fromCommandLine ? QString() : userConfigFolder() + QStringLiteral("/Hostrune.ini"),
                          QLocale::system().uiLanguages());
}

bool useLanguage(Language language) {
    // Kept for the whole run: the application holds only pointers to them.
    static QTranslator ownTexts;
    static QTranslator qtTexts;
    QCoreApplication::removeTranslator(&ownTexts);
    QCoreApplication::removeTranslator(&qtTexts);
    // The Qt-free layers word their texts through this.
    platform::textTranslator() = [](const char* source) {
        return QCoreApplication::translate("PlatformText", source).toStdString();
    };
    if (language == Language::Chinese) {
        // Qt's own buttons and dialogs (确定, 取消, the file dialog) from Debian's qt6-translations-l10n; without
        // them they stay English, which is no reason to refuse a start.
        if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&qtTexts);
        }
        return true;
    }
    // Qt's own texts are English already.
    if (!ownTexts.load(QStringLiteral(":/hostrune/translations/hostrune_en.qm"))) {
        return false;
    }
    QCoreApplication::installTranslator(&ownTexts);
    return true;
}

} // namespace hostrune
