#include "services/platform/PosixProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace hostrune {
namespace {

// The monitor raises the soft open-file limit for its sockets; a program started afterwards (the RDP client's
// bridge) must get the limit the program itself was started with.
TEST(ProcessStart, StartedProgramGetsTheOpenFileLimitFromBeforeTheRaise) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= 512) {
        GTEST_SKIP() << "the hard open-file limit here leaves nothing to raise";
    }
    rlimit lowered = limit;
    lowered.rlim_cur = 500;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    platform::raiseOpenFileLimit();
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_GT(limit.rlim_cur, 500u);

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("limit"));
    std::string error;
    ASSERT_TRUE(platform::startDetached("/bin/sh", {"-c", "ulimit -n > \"$0.part\" && mv \"$0.part\" \"$0\"",
                                                    QFile::encodeName(out).toStdString()},
                                        error))
        << error;
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(out) && waited.elapsed() < 20000) {
        QThread::msleep(20);
    }
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the started shell wrote nothing";
    EXPECT_EQ(file.readAll().trimmed(), "500");
    // The program's own limit stays raised.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_GT(limit.rlim_cur, 500u);
}

} // namespace
} // namespace hostrune
