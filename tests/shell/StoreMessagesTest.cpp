#include "shell/StoreMessages.h"

#include "common/TestPrinters.h"

#include "core/RemoteDb.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hostrune;
using Loaded = HostStoreLoad::Result;
using Saved = HostStoreSave::Result;

TEST(StoreMessages, EachLoadOutcomeIsWordedForTheUser) {
    HostStoreLoad plain;
    plain.result = Loaded::Loaded;
    EXPECT_TRUE(loadMessages(plain).isEmpty());
    plain.result = Loaded::Absent;
    EXPECT_TRUE(loadMessages(plain).isEmpty());

    HostStoreLoad elsewhere;
    elsewhere.result = Loaded::Loaded;
    elsewhere.savesGoElsewhere = true;
    elsewhere.loadPath = QStringLiteral("/opt/hostrune/Remote.db");
    elsewhere.savePath = QStringLiteral("/home/a/.config/Hostrune/Remote.db");
    EXPECT_EQ(loadMessages(elsewhere),
              QStringList{QStringLiteral("配置文件无法写入：\r\n%1\r\n主机列表从现在起保存到：\r\n%2")
                              .arg(QDir::toNativeSeparators(elsewhere.loadPath),
                                   QDir::toNativeSeparators(elsewhere.savePath))});

    HostStoreLoad aside;
    aside.result = Loaded::SetAside;
    aside.setAsidePath = QStringLiteral("/x/Remote.db.unreadable-20240101-120000");
    EXPECT_EQ(loadMessages(aside),
              QStringList{QStringLiteral("配置文件Remote.db无法读取，本次以空列表启动。\r\n"
                                         "原文件已另存为：\r\n/x/Remote.db.unreadable-20240101-120000")});

    HostStoreLoad damaged = aside;
    damaged.damaged = true;
    EXPECT_EQ(loadMessages(damaged),
              QStringList{QStringLiteral("配置文件Remote.db已损坏（校验值不符），本次以空列表启动。\r\n"
                                         "原文件已另存为：\r\n/x/Remote.db.unreadable-20240101-120000")});

    HostStoreLoad stuck;
    stuck.result = Loaded::Stuck;
    stuck.blocksSaves = true;
    stuck.foreignLinkOwner = 1234u;
    EXPECT_EQ(loadMessages(stuck), QStringList{QStringLiteral(
                                       "配置文件Remote.db是其他用户（uid 1234）放置的链接，不会读取或写入它指向的文件，"
                                       "本次以空列表启动。\r\n它无法移开；为保护其中的主机，本次运行不会覆盖它。")});
}

TEST(StoreMessages, ASaveFailureNamesTheReasonAndTheFile) {
    HostStoreSave failed;
    failed.result = Saved::Failed;
    failed.path = QStringLiteral("/x/Remote.db");
    failed.error = QStringLiteral("无法写入文件 /x/Remote.db");
    EXPECT_EQ(saveFailureText(failed), QStringLiteral("保存失败：无法写入文件 /x/Remote.db\r\n/x/Remote.db"));

    HostStoreSave refused;
    refused.result = Saved::Refused;
    refused.path = QStringLiteral("/x/Remote.db");
    EXPECT_EQ(saveFailureText(refused),
              QStringLiteral("保存失败：原配置文件无法读取也无法移开，为保护其中的主机，未覆盖它。\r\n/x/Remote.db"));
}

namespace {

// A Remote.db whose check value no longer matches, with `backups` older lists saved before it (newest last), each
// holding one more host than the one before.
QString damagedDbWithBackups(const QTemporaryDir& dir, int backups) {
    const QString path = dir.filePath(QStringLiteral("Remote.db"));
    HostList hosts;
    ConnectionSettings settings;
    applySettingsDefaults(settings);
    for (int i = 0; i <= backups; ++i) {
        hosts.append(HostEntry{QStringLiteral("127.0.0.%1").arg(i + 1), QStringLiteral("u"), {}, QStringLiteral("p")});
        EXPECT_TRUE(saveRemoteDb(path, hosts, settings).ok);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf('=') + 1 + 3 * 60;
    bytes[at] = char(bytes[at] ^ 0x01);
    file.seek(0);
    file.write(bytes);
    return path;
}

class PromptsInstalled {
public:
    PromptsInstalled() { setPrompts(&prompts); }
    ~PromptsInstalled() { setPrompts(nullptr); }
    ScriptedPrompts prompts;
};

} // namespace

// A damaged Remote.db: the person is offered the newest backup and, when that one does not read either, the next.
TEST(StoreMessages, ADamagedFileOffersItsNewestBackup) {
    struct Case {
        const char* what;
        int backups;
        bool spoilNewest;
        std::vector<int> answers;
        int hostsAfter;
        int questions; // message boxes shown
    };
    const Case cases[] = {
        {"taken", 2, false, {Prompts::Ok}, 2, 2},
        {"declined", 2, false, {Prompts::Cancel}, 0, 1},
        {"newest unreadable, next taken", 2, true, {Prompts::Ok, Prompts::Ok}, 1, 4},
        {"no backup", 0, false, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = damagedDbWithBackups(dir, c.backups);
        if (c.spoilNewest) {
            QFile newest(path + QStringLiteral(".bak"));
            ASSERT_TRUE(newest.open(QIODevice::WriteOnly | QIODevice::Truncate));
            newest.write("[配置信息]\r\n主机参数=00\r\n");
        }
        PromptsInstalled installed;
        for (int answer : c.answers) {
            installed.prompts.queueMessageBoxAnswer(answer);
        }
        ConnectionSettings settings;
        HostStore store(settings, RemoteDbLocation{path, path, false});
        loadTelling(store);

        const QStringList shown = installed.prompts.messages();
        EXPECT_EQ(shown.size(), c.questions) << shown.join(u"\n---\n").toStdString();
        EXPECT_EQ(store.hosts().size(), c.hostsAfter);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.front().startsWith(QStringLiteral("配置文件Remote.db已损坏（校验值不符）")));
        if (c.backups > 0) {
            EXPECT_TRUE(shown.front().contains(QStringLiteral("是否改为载入备份：\r\n") +
                                               QDir::toNativeSeparators(path + QStringLiteral(".bak"))));
        }
        if (c.hostsAfter > 0) {
            EXPECT_TRUE(shown.back().startsWith(QStringLiteral("已从备份载入%1台主机").arg(c.hostsAfter)));
        }
    }
}
