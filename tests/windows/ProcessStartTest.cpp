#include "launch/ClientCommandLine.h"
#include "services/platform/LaunchPlatform.h"
#include "services/platform/WinText.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace hostrune;

namespace {

bool exists(const std::string& path) {
    return ::GetFileAttributesW(platform::toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool waitForFile(const std::string& path) {
    for (int i = 0; i < 300; ++i) {
        if (exists(path)) {
            return true;
        }
        ::Sleep(100);
    }
    return false;
}

std::vector<std::string> readLines(const std::string& path) {
    const HANDLE file = ::CreateFileW(platform::toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    if (file != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            bytes.append(buffer, got);
        }
        ::CloseHandle(file);
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

// Points the user's temporary folder (TMP and TEMP) at a folder of its own for one test.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::wstring& name) {
        wchar_t base[MAX_PATH + 2] = {};
        ::GetTempPathW(MAX_PATH + 2, base);
        m_folder = std::wstring(base) + name + L"\\";
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
        for (const wchar_t* variable : {L"TMP", L"TEMP"}) {
            wchar_t old[MAX_PATH + 2] = {};
            m_old.emplace_back(variable, ::GetEnvironmentVariableW(variable, old, MAX_PATH + 2) ? old : L"");
            ::SetEnvironmentVariableW(variable, m_folder.c_str());
        }
    }
    ~TemporaryFolderOverride() {
        for (const auto& [variable, value] : m_old) {
            ::SetEnvironmentVariableW(variable.c_str(), value.empty() ? nullptr : value.c_str());
        }
        WIN32_FIND_DATAW entry;
        const HANDLE find = ::FindFirstFileW((m_folder + L"*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                ::DeleteFileW((m_folder + entry.cFileName).c_str());
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(m_folder.c_str());
    }
    std::string folder() const { return platform::toUtf8(m_folder); }

private:
    std::wstring m_folder;
    std::vector<std::pair<std::wstring, std::wstring>> m_old;
};

} // namespace

// The client is started on a file in the user's temporary folder; a folder with a blank (a user name with
// a space) must still reach it as one argument, and the start waits only for the client to be ready for
// input (at most 1000 ms), never for its end.
TEST(WindowsProcessStart, ClientReceivesExactlyTheCommandLine) {
    struct Case {
        std::wstring folderName;
        bool quoted;
    };
    for (const Case& c : {Case{L"hostrune start test", true}, Case{L"hostrune-start-test", false}}) {
        SCOPED_TRACE(platform::toUtf8(c.folderName));
        TemporaryFolderOverride temp(c.folderName);
        const std::string folder = platform::temporaryFolder();
        ASSERT_EQ(folder, temp.folder());
        ASSERT_EQ(folder.back(), '\\');

        const std::string path = folder + "SUN_qFxB8024.SUN";
        std::string error;
        ASSERT_TRUE(platform::writeOwnerOnlyFile(path, "full address:s:127.0.0.1:3389\r\n", error)) << error;
        const std::string line = clientCommandLine(path, "console");
        // The temporary folder the run gives may hold a blank of its own (run-under-wine.sh's does).
        const bool quoted = c.quoted || path.find(' ') != std::string::npos;
        EXPECT_EQ(line, "mstsc.exe " + (quoted ? '"' + path + '"' : path) + " /console");

        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(platform::startCommandLine(line, error)) << error;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The stand-in never gets ready for input and lives up to 30 s: the start gave it its 1000 ms and let go.
        EXPECT_GE(waited, 900);
        EXPECT_LT(waited, 10000);
        ASSERT_TRUE(waitForFile(path + ".seen")) << "the client never ran";
        // Still running: it ends only after the release below, so the start did not wait for its end.
        EXPECT_FALSE(exists(path + ".ended"));
        const std::vector<std::string> seen = readLines(path + ".seen");
        EXPECT_EQ(seen, (std::vector<std::string>{line, "file exists", "mstsc.exe", path, "/console"}));

        ASSERT_TRUE(platform::writeOwnerOnlyFile(path + ".release", "", error)) << error;
        EXPECT_TRUE(waitForFile(path + ".ended"));
    }
}

TEST(WindowsProcessStart, MissingProgramIsReported) {
    std::string error;
    EXPECT_FALSE(platform::startCommandLine("hostrune-no-such-program.exe x /console", error));
    EXPECT_FALSE(error.empty());
}
