#include "services/SystemErrorText.h"

#include <QRegularExpression>
#include <QString>
#include <cerrno>
#include <gtest/gtest.h>

using namespace hostrune;

// The causes a person can act on have their own words; every other one still reads as Chinese, with its number.
TEST(SystemErrorText, KnownCausesByNameOthersByNumberNeverEnglish) {
    const std::pair<int, const char*> named[] = {
        {EACCES, "没有权限"},
        {EPERM, "没有权限"},
        {ENOSPC, "磁盘空间已满"},
        {ENOENT, "文件或文件夹不存在"},
        {EROFS, "文件系统是只读的"},
        {EEXIST, "已有同名的文件"},
        {ENOTDIR, "路径中的一项不是文件夹"},
    };
    for (const auto& [code, text] : named) {
        EXPECT_EQ(systemErrorText(code), text) << code;
    }
    EXPECT_EQ(systemErrorText(EHOSTDOWN), "系统错误（错误号 " + std::to_string(EHOSTDOWN) + "）");

    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]"));
    for (int code = 1; code < 134; ++code) {
        const QString text = QString::fromStdString(systemErrorText(code));
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_FALSE(text.contains(latinWord)) << code << ' ' << text.toStdString();
    }
}
