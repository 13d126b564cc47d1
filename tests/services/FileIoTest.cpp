#include "services/FileIo.h"
#include "common/FileSizeLimit.h"
#include "services/Paths.h"
#include "services/ProcessSetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace hostrune;

namespace {

TEST(FileIo, ReadAndWriteWholeFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    EXPECT_FALSE(readWholeFile(path).has_value());
    EXPECT_FALSE(readWholeFile(dir.path()).has_value());

    const QByteArray bytes("zero\0inside\r\n", 13);
    ASSERT_TRUE(writeWholeFile(path, bytes));
    EXPECT_EQ(readWholeFile(path), bytes);
    // Shorter content empties the file first.
    ASSERT_TRUE(writeWholeFile(path, "x"));
    EXPECT_EQ(readWholeFile(path), QByteArray("x"));
    ASSERT_TRUE(writeWholeFile(path, ""));
    EXPECT_EQ(readWholeFile(path), QByteArray());

    EXPECT_FALSE(writeWholeFile(dir.filePath("no/such/folder/a.bin"), "x"));
}

TEST(FileIo, AtomicWriteReplacesOrLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Remote.db");
    ASSERT_TRUE(writeFileAtomic(path, "old content"));
    ASSERT_TRUE(writeFileAtomic(path, "new"));
    EXPECT_EQ(readWholeFile(path), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Remote.db"});

#ifdef Q_OS_UNIX
    // A write cut short by a file size limit (a full disk): the old file stays as it was, whether the new content
    // is larger or smaller than the buffers in between.
    for (const qsizetype size : {qsizetype(100000), qsizetype(1500)}) {
        bool written = true;
        {
            const test::FileSizeLimit limit(size > 4096 ? 4096 : 64);
            ASSERT_TRUE(limit.active());
            written = writeFileAtomic(path, QByteArray(size, 'x'));
        }
        EXPECT_FALSE(written) << size;
        EXPECT_EQ(readWholeFile(path), QByteArray("new")) << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Remote.db"});
    }
#endif
    EXPECT_FALSE(writeFileAtomic(dir.filePath("missing/Remote.db"), "x"));
}

#ifdef Q_OS_UNIX
// A fresh process under a size limit, with or without the program's own start-up: the prepared one gets a
// failed write it can report; the other is ended by the signal with nothing saved.
TEST(FileIo, SizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Remote.db");
    const auto writePastLimit = [&](bool prepared) {
        std::signal(SIGXFSZ, SIG_DFL);
        if (prepared) {
            prepareProcess();
        }
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::_Exit(writeFileAtomic(path, QByteArray(100000, 'x')) ? 1 : 0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writePastLimit(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(writePastLimit(false), ::testing::KilledBySignal(SIGXFSZ), "");
}
#endif

TEST(FileIo, DeleteAndPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("gone.txt");
    EXPECT_TRUE(deleteFile(path)); // missing is no error
    ASSERT_TRUE(writeWholeFile(path, "x"));
    EXPECT_TRUE(setOwnerOnlyPermissions(path));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // Replacing the file keeps it private.
    ASSERT_TRUE(writeFileAtomic(path, "secret"));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
#ifdef Q_OS_UNIX
    // Owner-only writes are private whatever the umask, for a new file and for one that others could read.
    const mode_t oldMask = ::umask(0);
    const QString fresh = dir.filePath("fresh.db");
    const bool freshWritten = writeFileAtomic(fresh, "secret", FileAccess::OwnerOnly);
    ASSERT_TRUE(deleteFile(path));
    ASSERT_TRUE(writeWholeFile(path, "x"));
    ::umask(oldMask);
    ASSERT_TRUE(freshWritten);
    ASSERT_NE(QFile::permissions(path) & QFileDevice::ReadOther, 0) << "the replaced file starts readable by all";
    ASSERT_TRUE(writeFileAtomic(path, "secret", FileAccess::OwnerOnly));
    for (const QString& file : {fresh, path}) {
        EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser),
                  0)
            << file.toStdString();
    }
    EXPECT_EQ(readWholeFile(path), QByteArray("secret"));
    EXPECT_TRUE(deleteFile(fresh));
#endif
    EXPECT_TRUE(deleteFile(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Paths, FoldersHaveTheAgreedShape) {
    const QString program = programDirectory();
    EXPECT_FALSE(program.isEmpty());
    EXPECT_FALSE(program.endsWith('/'));
    EXPECT_TRUE(QFileInfo(program).isDir());

    for (const QString& folder : {temporaryFolder(), desktopFolder()}) {
        EXPECT_TRUE(folder.endsWith('/')) << folder.toStdString();
    }
    EXPECT_TRUE(isDirectoryWritable(temporaryFolder()));
    EXPECT_TRUE(QFileInfo(userConfigFolder()).isDir());
}

TEST(Paths, WritableProbeLeavesNothingBehind) {
    QTemporaryDir dir;
    EXPECT_TRUE(isDirectoryWritable(dir.path()));
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(isDirectoryWritable(dir.filePath("missing")));
    EXPECT_FALSE(isDirectoryWritable(QString()));
#ifdef Q_OS_UNIX
    if (geteuid() != 0) { // root writes anywhere
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_FALSE(isDirectoryWritable(dir.path()));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
#endif
}

#ifdef Q_OS_UNIX
// A pipe with no writer, a device or a socket named like a file is refused at once, never waited on: the old read
// opened a pipe and waited for a writer for ever.
TEST(FileIo, ReadingSomethingThatIsNotAFileNeverWaits) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("Remote.db");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/null"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        auto read = std::async(std::launch::async, [path] { return readWholeFile(path); });
        const bool answered = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!answered) {
            // Free the reader stuck in open() so the test can end: a writer appears and goes.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
        EXPECT_TRUE(answered) << "the read waited on something that is not a file";
        EXPECT_FALSE(read.get().has_value());
    }
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left where it was";
    // A link to a regular file is still read.
    const QString target = dir.filePath("target");
    ASSERT_TRUE(writeWholeFile(target, "content"));
    ASSERT_TRUE(QFile::link(target, dir.filePath("link")));
    EXPECT_EQ(readWholeFile(dir.filePath("link")), QByteArray("content"));
}
#endif

} // namespace
