// The whole Windows program under Wine, driven from Linux: hostrune-scripted.exe (the cross-built program with the
// script hooks) starts in a program folder of its own beside a Remote.db this Linux build wrote, on the run's X
// server and in the run's Wine prefix (run-under-wine.sh start). The test looks at it from X as a person would
// (xdotool, a screenshot), lets the online monitor knock on two loopback ports, adds a host through the add window
// (a hook), double-clicks a host, ends the program with WM_CLOSE and reads back the Remote.db it saved.
//
// windows-probe.exe (tests/windows/program/WindowsProbe.cpp) answers what only Windows can: the password blob of the
// connection file opened with CryptUnprotectData, and the program's resources.

#include "common/LoopbackPorts.h"
#include "common/TestPrinters.h"
#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

const QString kProgramDir = QStringLiteral(HOSTRUNE_WINDOWS_PROGRAM_DIR);
const QString kWinePrefix = QStringLiteral(HOSTRUNE_WINE_PREFIX);
const QString kRunner = QStringLiteral(HOSTRUNE_WINE_RUNNER);
const QString kRunDir = QStringLiteral(HOSTRUNE_WINDOWS_RUN_DIR);
const QString kCaption = QStringLiteral("Hostrune_V1.0Brellin版2015");

// The environment run-under-wine.sh gives Windows programs: the prefix, the run's display, quiet Wine.
QProcessEnvironment wineEnvironment() {
    QProcess env;
    env.start(QStringLiteral("bash"), {kRunner, QStringLiteral("env"), kWinePrefix});
    env.waitForFinished(30000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& line : QString::fromUtf8(env.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        environment.insert(line.left(equals), line.mid(equals + 1));
    }
    return environment;
}

struct Finished {
    int exitCode = -1;
    QString out;
};

// Runs a program to its end with the output in a file: Wine's helper processes may outlive it and would hold a pipe.
Finished runToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                  int timeoutMs = 120000) {
    const QString outPath = kRunDir + QStringLiteral("/step.out");
    QFile::remove(outPath);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(kRunDir);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(outPath);
    process.setStandardErrorFile(kRunDir + QStringLiteral("/step.err"), QIODevice::Append);
    process.start(program, args);
    Finished result;
    if (!process.waitForStarted(30000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QFile out(outPath);
    if (out.open(QIODevice::ReadOnly)) {
        result.out = QString::fromUtf8(out.readAll()).remove(u'\r');
    }
    return result;
}

QString toWindowsPath(const QString& unixPath) {
    return QStringLiteral("Z:") + QDir::toNativeSeparators(unixPath);
}

// Polls until `ready` holds or `timeoutMs` is over.
bool waitFor(const std::function<bool()>& ready, int timeoutMs) {
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
    while (QDateTime::currentMSecsSinceEpoch() < end) {
        if (ready()) {
            return true;
        }
        QThread::msleep(100);
    }
    return ready();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The hosts and settings the Linux build writes for the program: two loopback ports the monitor tells apart, names
// and passwords in Chinese, and settings away from their defaults.
struct Fixture {
    hostrune::testing::LoopbackListener open;
    std::uint16_t closed = hostrune::testing::closedLoopbackPort();
    std::uint16_t closedToo = hostrune::testing::closedLoopbackPort();
    QList<HostEntry> hosts;
    ConnectionSettings settings;

    Fixture() {
        const QString openAddress = QStringLiteral("127.0.0.1:%1").arg(open.port());
        const QString closedAddress = QStringLiteral("127.0.0.1:%1").arg(closed);
        hosts = {
            {openAddress, QStringLiteral("管理员"), {}, QStringLiteral("Pa55 密码 ü")},
            {closedAddress, QStringLiteral("administrator"), {}, QStringLiteral("s3cret")},
            {QStringLiteral("localhost:%1").arg(closed), QStringLiteral("运维"), {}, QStringLiteral("第三个")},
            {QStringLiteral("127.0.0.2:%1").arg(closed), QStringLiteral("backup"), {}, QStringLiteral("x y z")},
            {QStringLiteral("127.0.0.3:%1").arg(closed), QStringLiteral("张三"), {}, QStringLiteral("密")},
        };
        applySettingsDefaults(settings);
        setFullScreenMode(settings, false);
        setDesktopSize(settings, 1280, 720);
        setColorDepth(settings, ColorDepth::Bits24);
        setKeyboardHook(settings, KeyboardHook::Remote);
        setAudioMode(settings, AudioMode::Off);
        setDriveRedirect(settings, DriveRedirect::All);
        setConnectionMode(settings, ConnectionMode::Admin);
        setStartupLock(settings, false);
    }
};

// The program's standard output, read as it grows.
class ProgramOutput {
public:
    explicit ProgramOutput(QString path) : m_path(std::move(path)) {}
    QStringList lines() const {
        return QString::fromUtf8(readAll(m_path)).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList linesStartingWith(const QString& word) const {
        QStringList found;
        for (const QString& line : lines()) {
            if (line.startsWith(word + u' ')) {
                found.append(line.mid(word.size() + 1));
            }
        }
        return found;
    }
    bool has(const QString& line) const { return lines().contains(line); }

private:
    QString m_path;
};

QString joined(const QStringList& lines) {
    return lines.join(u'\n');
}

// The program folder of one run: the program, the client's stand-in and Remote.db, nothing else.
void prepareRunFolder() {
    QDir(kRunDir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(kRunDir));
    for (const char* name : {"hostrune-scripted.exe", "mstsc.exe"}) {
        ASSERT_TRUE(QFile::copy(kProgramDir + u'/' + QLatin1String(name), kRunDir + u'/' + QLatin1String(name)))
            << name;
    }
}

} // namespace

TEST(WindowsProgram, ResourcesAndVersion) {
    prepareRunFolder();
    const Finished probe = runToEnd(QStringLiteral("wine"),
                                    {kProgramDir + QStringLiteral("/windows-probe.exe"), QStringLiteral("resources"),
                                     toWindowsPath(kProgramDir + QStringLiteral("/hostrune.exe"))},
                                    wineEnvironment());
    ASSERT_EQ(probe.exitCode, 0) << probe.out.toStdString();
    const QStringList lines = probe.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("ProductName=Hostrune"))) << probe.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("FileVersion=") + QStringLiteral(HOSTRUNE_PROJECT_VERSION))) << probe.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("OriginalFilename=hostrune.exe"))) << probe.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("icons 1"))) << probe.out.toStdString();
}

TEST(WindowsProgram, WholeRunUnderWine) {
    prepareRunFolder();
    Fixture fixture;
    HostList written;
    written.append(fixture.hosts);
    const QString dbPath = kRunDir + QStringLiteral("/Remote.db");
    ASSERT_TRUE(saveRemoteDb(dbPath, written, fixture.settings).ok);

    const QProcessEnvironment wine = wineEnvironment();
    ASSERT_FALSE(wine.value(QStringLiteral("DISPLAY")).isEmpty()) << "no X server: the wine fixture did not start";
    QProcessEnvironment environment = wine;
    environment.insert(QStringLiteral("HOSTRUNE_REPORT_SHOWN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOSTRUNE_REPORT_ROWS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOSTRUNE_MESSAGES"), QStringLiteral("ok"));
    // A host added as a person would, so that the end has something to save.
    const HostEntry added{QStringLiteral("127.0.0.1:%1").arg(fixture.closedToo), QStringLiteral("新用户"), {},
                          QStringLiteral("新密码")};
    environment.insert(QStringLiteral("HOSTRUNE_ADD_HOST"),
                       added.address + u'/' + added.userName + u'/' + added.password);

    // Where the program's temporary folder is on this side: the Windows path as Wine names it.
    const Finished temp = runToEnd(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"),
                                                           QStringLiteral("echo %TEMP%")}, wine);
    ASSERT_EQ(temp.exitCode, 0);
    const Finished tempUnix = runToEnd(QStringLiteral("winepath"), {QStringLiteral("-u"), temp.out.trimmed()}, wine);
    const QString tempFolder = tempUnix.out.trimmed();
    ASSERT_TRUE(QDir(tempFolder).exists()) << temp.out.toStdString() << " -> " << tempFolder.toStdString();
    ASSERT_TRUE(temp.out.contains(u' ')) << "the run's temporary folder has no blank: " << temp.out.toStdString();
    for (const QString& old : QDir(tempFolder).entryList({QStringLiteral("SUN_*")}, QDir::Files)) {
        QFile::remove(tempFolder + u'/' + old);
    }

    const QString outPath = kRunDir + QStringLiteral("/program.out");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(kRunDir);
    program.setStandardInputFile(QProcess::nullDevice());
    program.setStandardOutputFile(outPath);
    program.setStandardErrorFile(kRunDir + QStringLiteral("/program.err"));
    // Chinese whatever language Wine gives the run (it follows the Linux locale, English under C.UTF-8).
    program.start(QStringLiteral("wine"),
                  {kRunDir + QStringLiteral("/hostrune-scripted.exe"), QStringLiteral("--lang"), QStringLiteral("zh")});
    ASSERT_TRUE(program.waitForStarted(30000));
    const auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });
    ProgramOutput output(outPath);
    const auto show = [&] { return joined(output.lines()).toStdString(); };

    // Every row of the Linux build's file is in the list, where the list shows it.
    ASSERT_TRUE(waitFor([&] { return !output.linesStartingWith(QStringLiteral("fonts")).isEmpty(); }, 120000))
        << show();
    EXPECT_FALSE(output.linesStartingWith(QStringLiteral("shown")).isEmpty()) << show();
    ASSERT_EQ(output.linesStartingWith(QStringLiteral("rows")), QStringList{QString::number(fixture.hosts.size())})
        << show();
    const QStringList rows = output.linesStartingWith(QStringLiteral("row"));
    ASSERT_EQ(rows.size(), fixture.hosts.size()) << show();
    QPoint openRow;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList fields = rows[i].split(u' ');
        ASSERT_EQ(fields.size(), 3) << rows[i].toStdString();
        EXPECT_EQ(fields[0], fixture.hosts[i].address);
        if (i == 0) {
            openRow = QPoint(fields[1].toInt(), fields[2].toInt());
        }
    }
    // The Chinese texts have a font: Debian's WenQuanYi Micro Hei, through the prefix's font substitution.
    EXPECT_TRUE(output.linesStartingWith(QStringLiteral("fonts")).value(0).contains(
        QStringLiteral("WenQuanYi Micro Hei")))
        << show();
    // Qt's standard buttons speak Chinese too: its translation is built into the static program.
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("buttons")), QStringList{QStringLiteral("确定 取消")})
        << show();

    // The main window is an X window with the caption, mapped.
    const Finished search = runToEnd(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                      QStringLiteral("^Hostrune_V1\\.0Brellin")},
                                     wine, 30000);
    ASSERT_EQ(search.exitCode, 0) << "no mapped window with the caption";
    const QString windowId = search.out.split(u'\n', Qt::SkipEmptyParts).value(0);
    const Finished name = runToEnd(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), windowId}, wine);
    EXPECT_EQ(name.out.trimmed(), kCaption);

    // The monitor: the listening port is online, the closed one offline.
    const QString openAddress = fixture.hosts[0].address;
    const QString closedAddress = fixture.hosts[1].address;
    EXPECT_TRUE(waitFor(
        [&] {
            return output.has(QStringLiteral("status %1 在线").arg(openAddress)) &&
                   output.has(QStringLiteral("status %1 离线").arg(closedAddress));
        },
        60000))
        << show();
    EXPECT_FALSE(output.has(QStringLiteral("status %1 在线").arg(closedAddress))) << show();
    // The added host is in, and the monitor has knocked on it: the window is as the picture and the click want it.
    EXPECT_TRUE(waitFor(
        [&] { return output.has(QStringLiteral("added")) && output.has(QStringLiteral("status %1 离线").arg(added.address)); },
        60000))
        << show();

    // A picture of the screen, for people to look at: build/windows-program-run/screenshot.png.
    QThread::msleep(500);
    const QString shot = kRunDir + QStringLiteral("/screenshot.png");
    const Finished import = runToEnd(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot},
                                     wine, 60000);
    EXPECT_EQ(import.exitCode, 0);
    EXPECT_GT(QFileInfo(shot).size(), 10000);

    // A double-click on the first row, from X: the connection file in the Windows temporary folder and the client's
    // stand-in started on it.
    const Finished click = runToEnd(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(openRow.x()), QString::number(openRow.y()), QStringLiteral("click"),
         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
         QStringLiteral("1")},
        wine, 30000);
    ASSERT_EQ(click.exitCode, 0);
    QString seenPath;
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList seen = QDir(tempFolder).entryList({QStringLiteral("SUN_*.SUN.seen")}, QDir::Files);
            seenPath = seen.isEmpty() ? QString() : tempFolder + u'/' + seen.first();
            return !seen.isEmpty();
        },
        30000))
        << "the client's stand-in did not start\n"
        << show();
    const QStringList seen = QString::fromUtf8(readAll(seenPath)).split(u'\n');
    const QString filePath = seenPath.chopped(5);
    const QString fileName = QFileInfo(filePath).fileName();
    const QString windowsFile = temp.out.trimmed() + u'\\' + fileName;
    EXPECT_EQ(seen.value(0), QStringLiteral("mstsc.exe \"%1\" /%2").arg(windowsFile, fixture.settings.connectionMode))
        << "the path is quoted";
    EXPECT_EQ(seen.value(1), QStringLiteral("file exists"));
    EXPECT_EQ(seen.value(3), windowsFile);
    QFile::copy(filePath, kRunDir + QStringLiteral("/connection.SUN"));

    // The connection file: 38 lines in GBK, the host's target and user name, and a password blob that Windows opens
    // to the host's password.
    const QByteArray bytes = readAll(filePath);
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    const QString text = gbk.decode(bytes);
    EXPECT_FALSE(gbk.hasError());
    EXPECT_TRUE(bytes.contains(QByteArray("username:s:\xB9\xDC\xC0\xED\xD4\xB1"))) << "管理员 in GBK";
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 38);
    EXPECT_FALSE(text.endsWith(u'\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("full address:s:") + openAddress)) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("username:s:管理员")));
    EXPECT_TRUE(lines.contains(QStringLiteral("desktopwidth:i:1280")));
    EXPECT_TRUE(lines.contains(QStringLiteral("drivestoredirect:s:*")));
    QString blob;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("password 51:b:"))) {
            blob = line.mid(14);
        }
    }
    ASSERT_GT(blob.size(), 100) << text.toStdString();
    const Finished opened = runToEnd(
        QStringLiteral("wine"), {kProgramDir + QStringLiteral("/windows-probe.exe"), QStringLiteral("unprotect"), blob},
        wine);
    ASSERT_EQ(opened.exitCode, 0) << opened.out.toStdString();
    const QStringList answer = opened.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(answer.value(0), QStringLiteral("password ") + fixture.hosts[0].password);
    EXPECT_EQ(answer.value(1), QStringLiteral("description psw"));
    EXPECT_EQ(answer.value(2), QStringLiteral("bytes 512"));
    QFile release(filePath + QStringLiteral(".release"));
    release.open(QIODevice::WriteOnly);
    release.close();


    // The end: WM_CLOSE to the window (as its close button), the question answered yes, Remote.db saved.
    const Finished close = runToEnd(
        QStringLiteral("wine"), {QStringLiteral("taskkill"), QStringLiteral("/im"), QStringLiteral("hostrune-scripted.exe")},
        wine, 30000);
    EXPECT_EQ(close.exitCode, 0) << close.out.toStdString();
    ASSERT_TRUE(program.waitForFinished(60000)) << show();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << show() << '\n' << readAll(kRunDir + QStringLiteral("/program.err")).toStdString();

    // What the Windows program saved, read by the Linux build: every host and every setting.
    HostList read;
    ConnectionSettings settings;
    const RemoteDbLoadResult load = loadRemoteDb(dbPath, read, settings);
    ASSERT_EQ(load.status, RemoteDbLoadResult::Status::Loaded);
    const QList<HostEntry> expectedHosts = QList<HostEntry>(fixture.hosts) << added;
    ASSERT_EQ(read.size(), expectedHosts.size());
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read.at(i).address, expectedHosts[i].address);
        EXPECT_EQ(read.at(i).userName, expectedHosts[i].userName);
        EXPECT_EQ(read.at(i).password, expectedHosts[i].password);
    }
    const ConnectionSettings& expected = fixture.settings;
    EXPECT_EQ(settings.screenMode, expected.screenMode);
    EXPECT_EQ(settings.desktopWidth, expected.desktopWidth);
    EXPECT_EQ(settings.desktopHeight, expected.desktopHeight);
    EXPECT_EQ(settings.colorDepth, expected.colorDepth);
    EXPECT_EQ(settings.keyboardHook, expected.keyboardHook);
    EXPECT_EQ(settings.drivesToRedirect, expected.drivesToRedirect);
    EXPECT_EQ(settings.audioMode, expected.audioMode);
    EXPECT_EQ(settings.connectionMode, expected.connectionMode);
    EXPECT_EQ(settings.startupAuth, expected.startupAuth);
    EXPECT_EQ(settings.startupPassword, expected.startupPassword);
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
