#include "common/TestPrinters.h"

#include "launch/PasswordBlob.h"
#include "services/platform/LaunchPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hostrune;

namespace {

// Returns fixed bytes, or fails, and keeps what it was given.
class FixedProtection : public DataProtection {
public:
    explicit FixedProtection(QByteArray answer, bool succeed = true)
        : m_answer(std::move(answer)), m_succeed(succeed) {}
    bool protect(const QByteArray& data, QByteArray& blob, QString& error) override {
        m_given = data;
        if (!m_succeed) {
            error = u"refused"_qs;
            return false;
        }
        blob = m_answer;
        return true;
    }
    bool unprotect(const QByteArray& blob, QByteArray& data, QString&) override {
        data = blob; // the identity, so a block round-trips through the hex form
        return true;
    }
    QByteArray m_answer;
    bool m_succeed;
    QByteArray m_given;
};

#if defined(Q_OS_UNIX)
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}
#endif

} // namespace

TEST(PasswordBlob, HexFormOfTheProtectedBytes) {
    FixedProtection fake(QByteArray::fromHex("000AFF7f10"));
    const QString hex = makePasswordBlob(u"pw"_qs, fake);
    EXPECT_EQ(hex, u"000AFF7F100"_qs); // two upper-case digits per byte, one extra "0"
    EXPECT_EQ(hex.size(), 2 * 5 + 1);
}

TEST(PasswordBlob, FailedProtectionGivesZero) {
    FixedProtection fake(QByteArray("ignored"), false);
    EXPECT_EQ(makePasswordBlob(u"pw"_qs, fake), u"0"_qs);
    EXPECT_EQ(fake.m_given.size(), 512);
}

TEST(PasswordBlob, BlockHandedToProtection) {
    struct Case {
        const char* name;
        QString password;
        int units;       // UTF-16 units of the password in the block
        bool terminated; // a zero unit follows inside the block
    };
    const Case cases[] = {
        {"empty", QString(), 0, true},
        {"ascii", u"Secret1"_qs, 7, true},
        {"chinese", u"密码Ab"_qs, 4, true},
        {"255 fills the block, terminator last", QString(255, u'x'), 255, true},
        {"256 has no terminator", QString(256, u'y'), 256, false},
        {"300 is cut to 256", QString(300, u'z'), 256, false},
    };
    for (const Case& c : cases) {
        FixedProtection fake(QByteArray(10, '\x01'));
        makePasswordBlob(c.password, fake);
        const QByteArray block = fake.m_given;
        ASSERT_EQ(block.size(), 512) << c.name;
        const QString expected = c.password.left(256);
        EXPECT_EQ(block.left(2 * c.units),
                  QByteArray(reinterpret_cast<const char*>(expected.utf16()), 2 * expected.size()))
            << c.name; // UTF-16LE on this little-endian machine
        EXPECT_EQ(block.mid(2 * c.units), QByteArray(512 - 2 * c.units, '\0')) << c.name;
        EXPECT_EQ(c.terminated, 2 * c.units < 512) << c.name;
    }
}

TEST(PasswordBlob, RoundTripThroughTheHexText) {
    FixedProtection identity(QByteArray{});
    for (const QString& password : {u"P@ss 密码"_qs, QString(), QString(300, u'q')}) {
        QString error;
        const QString hex = blobToHex(passwordBlock(password));
        const std::optional<QString> back = passwordFromBlob(hex, identity, error);
        ASSERT_TRUE(back.has_value()) << error.toStdString();
        EXPECT_EQ(*back, password.left(256));
    }
    QString error;
    EXPECT_FALSE(passwordFromBlob(u"0"_qs, identity, error).has_value());
    EXPECT_FALSE(passwordFromBlob(u"0G0"_qs, identity, error).has_value());
    EXPECT_FALSE(passwordFromBlob(u"00"_qs, identity, error).has_value());
}

// The real protection of this system: a per-user key in a private folder, blobs that only it opens (on Windows the
// system's data protection, which binds them to the user and needs no folder).
TEST(SystemProtection, RoundTripAndTampering) {
    QTemporaryDir home;
    const std::string keys = (home.path() + u"/config/keys"_qs).toStdString();
    QDir().mkpath(home.path() + u"/config"_qs);
    const platform::Bytes block(512, 7);
    platform::Bytes blob, again, back;
    std::string error;
    ASSERT_TRUE(platform::protectData(block, keys, blob, error)) << error;
    ASSERT_TRUE(platform::protectData(block, keys, again, error)) << error;
    EXPECT_NE(blob, again); // a fresh nonce each time
    EXPECT_GT(blob.size(), block.size());
    ASSERT_TRUE(platform::unprotectData(blob, keys, back, error)) << error;
    EXPECT_EQ(back, block);

#if defined(Q_OS_UNIX)
    const QString keyFolder = QString::fromStdString(keys);
    EXPECT_EQ(modeOf(keyFolder), 0700u);
    const QStringList files = QDir(keyFolder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1); // the key alone, no temporary left over
    EXPECT_EQ(modeOf(keyFolder + u'/' + files[0]), 0600u);
    EXPECT_EQ(QFileInfo(keyFolder + u'/' + files[0]).size(), 32);
#endif

    platform::Bytes altered = blob;
    altered[altered.size() / 2] ^= 1;
    EXPECT_FALSE(platform::unprotectData(altered, keys, back, error));
    EXPECT_FALSE(platform::unprotectData(platform::Bytes(blob.begin(), blob.begin() + 20), keys, back, error));

#if defined(Q_OS_UNIX)
    // Another user's key (another folder) cannot open it.
    QTemporaryDir other;
    EXPECT_FALSE(platform::unprotectData(blob, (other.path() + u"/keys"_qs).toStdString(), back, error));
#endif
}

// The key file and its folder are POSIX's: Windows keeps no key of the program's.
#if defined(Q_OS_UNIX)

// Blobs are made fresh for each launch and opened at once, so a damaged key is repaired or replaced instead of
// leaving every launch without its password.
TEST(SystemProtection, DamagedKeyIsRepairedOrReplaced) {
    struct Case {
        const char* name;
        std::function<void(const QByteArray& folder, const QByteArray& key, const QByteArray& elsewhere)> damage;
        bool keyKept;
    };
    const Case cases[] = {
        {"key readable by others (a restored backup)",
         [](const QByteArray&, const QByteArray& key, const QByteArray&) { ::chmod(key.constData(), 0644); }, false},
        {"key folder others can enter",
         [](const QByteArray& folder, const QByteArray&, const QByteArray&) { ::chmod(folder.constData(), 0755); },
         true},
        {"cut key",
         [](const QByteArray&, const QByteArray& key, const QByteArray&) { ::truncate(key.constData(), 20); }, false},
        {"key replaced by a link",
         [](const QByteArray&, const QByteArray& key, const QByteArray& elsewhere) {
             ::unlink(key.constData());
             ASSERT_EQ(::symlink(elsewhere.constData(), key.constData()), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString folder = home.path() + u"/keys"_qs;
        const QString keyPath = folder + u"/data-protection.key"_qs;
        // A file of the user's that a link could point at: it must come through untouched.
        const QString elsewhere = home.path() + u"/notes.txt"_qs;
        QFile notes(elsewhere);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(32, 'n'));
        notes.close();
        const platform::Bytes block(512, 7);
        platform::Bytes blob, back;
        std::string error;
        ASSERT_TRUE(platform::protectData(block, folder.toStdString(), blob, error)) << error;
        QFile keyFile(keyPath);
        ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
        const QByteArray before = keyFile.readAll();
        keyFile.close();

        c.damage(QFile::encodeName(folder), QFile::encodeName(keyPath), QFile::encodeName(elsewhere));
        ASSERT_TRUE(platform::protectData(block, folder.toStdString(), blob, error)) << error;

        ASSERT_TRUE(platform::unprotectData(blob, folder.toStdString(), back, error)) << error;
        EXPECT_EQ(back, block);
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(keyPath), 0600u);
        EXPECT_FALSE(QFileInfo(keyPath).isSymLink());
        ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
        const QByteArray after = keyFile.readAll();
        EXPECT_EQ(after.size(), 32);
        EXPECT_EQ(after == before, c.keyKept);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left over
        QFile check(elsewhere);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), QByteArray(32, 'n'));
    }
}

// Opening never changes the key: a blob made with another key cannot be opened by a new one anyway.
TEST(SystemProtection, OpeningUsesTheKeyAsItStands) {
    QTemporaryDir home;
    const std::string folder = (home.path() + u"/keys"_qs).toStdString();
    const platform::Bytes block(512, 7);
    platform::Bytes blob, back;
    std::string error;
    ASSERT_TRUE(platform::protectData(block, folder, blob, error)) << error;
    const std::string key = folder + "/data-protection.key";
    ::chmod(key.c_str(), 0644);
    EXPECT_FALSE(platform::unprotectData(blob, folder, back, error));
    EXPECT_EQ(modeOf(QString::fromStdString(key)), 0644u);
}

// A key folder that is a link, or someone else's, is not this program's to mend: protection fails with a reason
// that says what was found.
TEST(SystemProtection, KeyFolderThatIsALinkIsReportedNotFollowed) {
    QTemporaryDir home;
    const QString target = home.path() + u"/elsewhere"_qs;
    const QString folder = home.path() + u"/keys"_qs;
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder).constData()), 0);
    platform::Bytes blob;
    std::string error;
    EXPECT_FALSE(platform::protectData(platform::Bytes(512, 0), folder.toStdString(), blob, error));
    EXPECT_NE(error.find("链接"), std::string::npos) << error;
    EXPECT_TRUE(QDir(target).isEmpty());
}
#endif

TEST(SystemProtection, MakePasswordBlobHasTheDocumentedForm) {
    const QString hex = makePasswordBlob(u"Secret"_qs);
    EXPECT_TRUE(QRegularExpression(u"^([0-9A-F]{2})+0$"_qs).match(hex).hasMatch()) << hex.toStdString();
    QString error;
    const std::optional<QString> back = passwordFromBlob(hex, dataProtection(), error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_EQ(*back, u"Secret"_qs);
}

// A failure is worded in Chinese to its end: the reason of the system call included, never the C library's English.
#if defined(Q_OS_UNIX)
TEST(SystemProtection, ReasonsAreChineseToTheEnd) {
    QTemporaryDir home;
    const QString notAFolder = home.filePath(u"config"_qs);
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // the configuration "folder" is a file
    file.close();
    const platform::Bytes block(512, 7);
    platform::Bytes blob;
    std::string error;
    const std::string keys = (notAFolder + u"/keys"_qs).toStdString();
    ASSERT_FALSE(platform::protectData(block, keys, blob, error));
    const QString reason = QString::fromStdString(error).remove(QString::fromStdString(keys));
    EXPECT_TRUE(reason.contains(u"不是文件夹"_qs)) << error;
    static const QRegularExpression word(u"[A-Za-z]{2,}"_qs);
    EXPECT_FALSE(reason.contains(word)) << error;
}
#endif
