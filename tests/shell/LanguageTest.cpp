#include "shell/CommandLine.h"
#include "shell/Language.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace hostrune;

namespace {

struct LanguageCase {
    const char* what;
    std::optional<Language> commandLine;
    const char* settings; // Hostrune.ini, nullptr for none
    QStringList system;
    Language expected;
};

TEST(Language, CommandLineThenSettingThenSystem) {
    const QStringList chinese{QStringLiteral("zh-CN"), QStringLiteral("zh")};
    const QStringList english{QStringLiteral("en-US"), QStringLiteral("en")};
    const LanguageCase cases[] = {
        {"zh_CN locale", std::nullopt, nullptr, chinese, Language::Chinese},
        {"zh_TW locale", std::nullopt, nullptr, {QStringLiteral("zh-TW")}, Language::Chinese},
        {"zh_HK, lower case", std::nullopt, nullptr, {QStringLiteral("zh_hk")}, Language::Chinese},
        {"en_US locale", std::nullopt, nullptr, english, Language::English},
        {"German locale", std::nullopt, nullptr, {QStringLiteral("de-DE")}, Language::English},
        {"C locale", std::nullopt, nullptr, {QStringLiteral("C")}, Language::English},
        {"no language", std::nullopt, nullptr, {}, Language::English},
        {"Chinese second", std::nullopt, nullptr, {QStringLiteral("en-US"), QStringLiteral("zh-CN")},
         Language::English},
        {"setting en", std::nullopt, "[General]\nlanguage=en\n", chinese, Language::English},
        {"setting ZH with blanks", std::nullopt, "language = ZH \n", english, Language::Chinese},
        {"unknown setting", std::nullopt, "[General]\nlanguage=fr\n", chinese, Language::Chinese},
        {"empty setting", std::nullopt, "[General]\nlanguage=\n", english, Language::English},
        {"other sections only", std::nullopt, "[lookup]\nlanguage=en\n", chinese, Language::Chinese},
        {"--lang en over setting", Language::English, "[General]\nlanguage=zh\n", chinese, Language::English},
        {"--lang zh over locale", Language::Chinese, nullptr, english, Language::Chinese},
    };
    for (const LanguageCase& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Hostrune.ini"));
        if (c.settings) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.settings);
        }
        EXPECT_EQ(chooseLanguage(c.commandLine, path, c.system), c.expected) << c.what;
    }
}

std::optional<Language> languageOf(std::initializer_list<const char*> arguments, CommandLineRequest::Kind kind) {
    std::vector<const char*> argv{"hostrune"};
    argv.insert(argv.end(), arguments);
    const CommandLineRequest request = readCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(request.kind, kind) << arguments.size();
    return request.language;
}

TEST(Language, LangOptionBesideTheOthers) {
    using Kind = CommandLineRequest::Kind;
    EXPECT_EQ(languageOf({"--lang", "en"}, Kind::StartWindow), Language::English);
    EXPECT_EQ(languageOf({"--lang=zh"}, Kind::StartWindow), Language::Chinese);
    EXPECT_EQ(languageOf({"--lang", "EN", "--connect", "127.0.0.1"}, Kind::Connect), Language::English);
    EXPECT_EQ(languageOf({"--connect=127.0.0.1", "--lang=zh"}, Kind::Connect), Language::Chinese);
    EXPECT_EQ(languageOf({"--reset-startup-password", "--lang", "en"}, Kind::ResetStartupPassword),
              Language::English);
    EXPECT_EQ(languageOf({}, Kind::StartWindow), std::nullopt);
    // A mistake elsewhere keeps the language, to be told in it.
    EXPECT_EQ(languageOf({"--lang", "en", "--connect"}, Kind::Invalid), Language::English);
    EXPECT_EQ(languageOf({"--connect=", "--lang=zh"}, Kind::Invalid), Language::Chinese);
    for (auto arguments : {std::initializer_list<const char*>{"--lang"}, {"--lang", "fr"}, {"--lang="}, {"--lang", ""}}) {
        languageOf(arguments, Kind::Invalid);
    }
}

QString okButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&'));
}

QString langMistake() {
    const char* argv[] = {"hostrune", "--lang", "fr"};
    return readCommandLine(3, argv).error;
}

// Both languages' texts are in the program: ours from its resource, Qt's own buttons from the system.
TEST(Language, UseLanguageSwitchesOurTextsAndQtButtons) {
    ASSERT_TRUE(useLanguage(Language::English));
    EXPECT_EQ(okButtonText(), QStringLiteral("OK"));
    EXPECT_FALSE(langMistake().contains(QStringLiteral("后面要写"))) << langMistake().toStdString();
    EXPECT_TRUE(langMistake().contains(QStringLiteral("--lang"))) << langMistake().toStdString();

    ASSERT_TRUE(useLanguage(Language::Chinese));
    EXPECT_EQ(okButtonText(), QStringLiteral("确定"));
    EXPECT_EQ(langMistake(), QStringLiteral("--lang 后面要写 zh（中文）或 en（英文）"));
}

} // namespace
