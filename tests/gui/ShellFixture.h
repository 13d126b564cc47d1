#pragma once

#include "core/ConnectionSettings.h"
#include "core/HostStore.h"
#include "core/RemoteDb.h"
#include "hosts/HostListModel.h"
#include "services/Clock.h"
#include "shell/MainWindow.h"
#include "shell/StartProgram.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace hostrune::test {

// Answers like ScriptedPrompts and lets a test look at the program at the moment it asks.
class WatchingPrompts : public ScriptedPrompts {
public:
    std::function<void()> onInput;
    std::function<void(const QString&)> onMessage;

    int messageBox(const QString& text, Buttons buttons) override {
        if (onMessage) {
            onMessage(text);
        }
        return ScriptedPrompts::messageBox(text, buttons);
    }
    bool inputBox(const QString& prompt, const QString& title, QString& text, bool password) override {
        if (onInput) {
            onInput();
        }
        return ScriptedPrompts::inputBox(prompt, title, text, password);
    }
};

inline MainWindow* findMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget)) {
            return window;
        }
    }
    return nullptr;
}

// "立即保存" as the menu gives it, waiting until it is written; true when it was.
inline bool saveNowAndWait(MainWindow& window) {
    bool ok = false;
    const QMetaObject::Connection told = QObject::connect(&window, &MainWindow::savedNow, [&](bool saved) { ok = saved; });
    window.saveNow();
    window.store().waitForSaves();
    QObject::disconnect(told);
    return ok;
}

inline void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A scratch program folder with its own Remote.db and scripted prompts; every window is gone at the end.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dbPath = m_dir.filePath(QStringLiteral("Remote.db"));
        setPrompts(&m_prompts);
        // What one test's window remembers (its place, the list's order) must not reach the next test's window.
        m_previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    }

    void TearDown() override {
        delete m_window.data();
        runDeferredDeletes();
        setClock({});
        setPrompts(nullptr);
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    }

    // Writes a Remote.db with the given hosts (address, user, password) and lock.
    void writeDb(const QList<HostEntry>& hosts, const QString& auth = QStringLiteral("0"),
                 const QString& password = {}) {
        HostList list;
        list.append(hosts);
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        settings.startupAuth = auth;
        settings.startupPassword = password;
        ASSERT_TRUE(saveRemoteDb(m_dbPath, list, settings).ok);
    }

    // Starts the main window the way the program does; null when the start-up was refused.
    MainWindow* start() {
        m_settings = ConnectionSettings{};
        m_window = loadMainWindow(m_settings, m_dbPath);
        return m_window.data();
    }

    // Reads Remote.db back as a fresh start would.
    RemoteDbLoadResult reload(HostListModel& model, ConnectionSettings& settings) const {
        applySettingsDefaults(settings);
        HostList list;
        const RemoteDbLoadResult result = loadRemoteDb(m_dbPath, list, settings);
        model.appendRows(QList<HostEntry>(list.begin(), list.end()));
        return result;
    }

    QTemporaryDir m_dir;
    QString m_dbPath;
    WatchingPrompts m_prompts;
    ConnectionSettings m_settings;
    QPointer<MainWindow> m_window;
    QByteArray m_previousConfig;
};

inline QList<HostEntry> sampleHosts() {
    return {HostEntry{QStringLiteral("127.0.0.1:3389"), QStringLiteral("管理员"), {}, QStringLiteral("pw1")},
            HostEntry{QStringLiteral("127.0.0.2"), QStringLiteral("administrator"), {}, QStringLiteral("pw2")},
            HostEntry{QStringLiteral("127.0.1.3:13389"), QStringLiteral("运维"), {}, QStringLiteral("pw3")}};
}

} // namespace hostrune::test
