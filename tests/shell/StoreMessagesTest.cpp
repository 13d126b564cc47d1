#include "shell/StoreMessages.h"

#include "common/TestPrinters.h"

#include <QDir>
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
    EXPECT_EQ(loadMessages(aside), QStringList{QStringLiteral("配置文件Remote.db无法读取，本次以空列表启动。\r\n"
                                                              "原文件已另存为：\r\n/x/Remote.db.unreadable-20240101-120000")});

    HostStoreLoad stuck;
    stuck.result = Loaded::Stuck;
    stuck.blocksSaves = true;
    stuck.foreignLinkOwner = 1234u;
    EXPECT_EQ(loadMessages(stuck),
              QStringList{QStringLiteral("配置文件Remote.db是其他用户（uid 1234）放置的链接，不会读取或写入它指向的文件，"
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
