#include "core/RemoteDbLocation.h"
#include "common/OrdinaryUser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace hostrune;

namespace {

enum class Folder { Writable, ReadOnly };
enum class File { None, Writable, ReadOnly };
enum class Age { Older, Newer };
enum class Where { Program, User };

// Folders that take no files need POSIX modes and a user without root's rights (OrdinaryUser): the cases run on
// POSIX systems only; Windows' rule for a new file is checked everywhere.
#if defined(Q_OS_UNIX)
void chmodPath(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

void makeFile(const QString& path, File kind, const QDateTime& time) {
    if (kind == File::None) {
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    file.setFileTime(time, QFileDevice::FileModificationTime);
    file.close();
    chmodPath(path, kind == File::ReadOnly ? 0444 : 0666);
}
#endif

// Every combination of a program folder that can or cannot be written, a Remote.db beside the program and one in
// the user folder: which file is read, where saves go, and whether the user is told. Windows' rule for a new file
// (beside the program); the POSIX rule differs only there, see below.
#if defined(Q_OS_UNIX)
TEST(RemoteDbLocation, TheFileThatExistsIsReadAndWrittenBackWherePossible) {
    struct Case {
        const char* name;
        Folder programFolder;
        File programFile;
        File userFile;
        Age userAge; // of the user folder's file against the program folder's
        Where load;
        Where save;
        bool told;
    };
    const Case cases[] = {
        {"nothing anywhere, program folder writable", Folder::Writable, File::None, File::None, Age::Newer,
         Where::Program, Where::Program, false},
        {"nothing anywhere, program folder read-only", Folder::ReadOnly, File::None, File::None, Age::Newer,
         Where::User, Where::User, false},
        {"beside the program, writable", Folder::Writable, File::Writable, File::None, Age::Newer, Where::Program,
         Where::Program, false},
        {"beside the program and a newer user copy: the program's comes first", Folder::Writable, File::Writable,
         File::Writable, Age::Newer, Where::Program, Where::Program, false},
        {"beside the program in a read-only folder", Folder::ReadOnly, File::Writable, File::None, Age::Newer,
         Where::Program, Where::User, true},
        {"beside the program, the file read-only", Folder::Writable, File::ReadOnly, File::None, Age::Newer,
         Where::Program, Where::User, true},
        {"read-only beside the program, an older user copy", Folder::ReadOnly, File::Writable, File::Writable,
         Age::Older, Where::Program, Where::User, true},
        {"read-only beside the program, the user copy saved since", Folder::ReadOnly, File::Writable, File::Writable,
         Age::Newer, Where::User, Where::User, false},
        {"in the user folder only, program folder writable", Folder::Writable, File::None, File::Writable, Age::Newer,
         Where::User, Where::User, false},
        {"in the user folder only, program folder read-only", Folder::ReadOnly, File::None, File::Writable, Age::Newer,
         Where::User, Where::User, false},
        {"read-only in the user folder, program folder writable", Folder::Writable, File::None, File::ReadOnly,
         Age::Newer, Where::User, Where::Program, true},
        {"read-only in the user folder, nowhere better", Folder::ReadOnly, File::None, File::ReadOnly, Age::Newer,
         Where::User, Where::User, false},
    };
    const QDateTime now = QDateTime::currentDateTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        chmodPath(dir.path(), 0755);
        const QString program = dir.filePath("program");
        const QString user = dir.filePath("user");
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(user));
        chmodPath(user, 0777);
        makeFile(program + "/Remote.db", c.programFile, now.addSecs(-3600));
        makeFile(user + "/Remote.db", c.userFile, c.userAge == Age::Newer ? now : now.addSecs(-7200));
        chmodPath(program, c.programFolder == Folder::Writable ? 0777 : 0555);

        RemoteDbLocation location;
        {
            const test::OrdinaryUser ordinary;
            ASSERT_TRUE(ordinary.active());
            location = locateRemoteDbIn(program, user, NewRemoteDbPlace::BesideProgram);
        }
        chmodPath(program, 0755);
        const auto path = [&](Where where) { return (where == Where::Program ? program : user) + "/Remote.db"; };
        EXPECT_EQ(location.loadPath, path(c.load));
        EXPECT_EQ(location.savePath, path(c.save));
        EXPECT_EQ(location.savedElsewhere, c.told);
    }
}
#endif

// On Linux a new Remote.db goes to the user's configuration folder, where no rebuild or "rm -rf build" reaches it;
// a file already beside the program (portable use, a file brought from Windows) is still the one read and written.
TEST(RemoteDbLocation, OnPosixANewFileGoesToTheUserFolder) {
#if defined(Q_OS_WIN)
    EXPECT_EQ(newRemoteDbPlace(), NewRemoteDbPlace::BesideProgram);
#else
    EXPECT_EQ(newRemoteDbPlace(), NewRemoteDbPlace::UserFolder);
#endif
#if defined(Q_OS_UNIX)
    struct Case {
        const char* name;
        Folder programFolder;
        Folder userFolder;
        File programFile;
        File userFile;
        Where where; // both read and saved
    };
    const Case cases[] = {
        {"nothing anywhere, both folders writable", Folder::Writable, Folder::Writable, File::None, File::None,
         Where::User},
        {"nothing anywhere, program folder read-only", Folder::ReadOnly, Folder::Writable, File::None, File::None,
         Where::User},
        {"nothing anywhere, the user folder takes no files", Folder::Writable, Folder::ReadOnly, File::None,
         File::None, Where::Program},
        {"beside the program, writable: portable use", Folder::Writable, Folder::Writable, File::Writable, File::None,
         Where::Program},
        {"beside the program and in the user folder", Folder::Writable, Folder::Writable, File::Writable,
         File::Writable, Where::Program},
        {"in the user folder only", Folder::Writable, Folder::Writable, File::None, File::Writable, Where::User},
    };
    const QDateTime now = QDateTime::currentDateTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        chmodPath(dir.path(), 0755);
        const QString program = dir.filePath("program");
        const QString user = dir.filePath("user");
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(user));
        makeFile(program + "/Remote.db", c.programFile, now.addSecs(-3600));
        makeFile(user + "/Remote.db", c.userFile, now);
        chmodPath(program, c.programFolder == Folder::Writable ? 0777 : 0555);
        chmodPath(user, c.userFolder == Folder::Writable ? 0777 : 0555);

        RemoteDbLocation location;
        {
            const test::OrdinaryUser ordinary;
            ASSERT_TRUE(ordinary.active());
            location = locateRemoteDbIn(program, user, NewRemoteDbPlace::UserFolder);
        }
        chmodPath(program, 0755);
        chmodPath(user, 0755);
        const QString expected = (c.where == Where::Program ? program : user) + "/Remote.db";
        EXPECT_EQ(location.loadPath, expected);
        EXPECT_EQ(location.savePath, expected);
        EXPECT_FALSE(location.savedElsewhere);
    }
#endif
}

} // namespace
