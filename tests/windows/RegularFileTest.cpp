#include "services/platform/FilePlatform.h"
#include "services/platform/WinText.h"

#include <gtest/gtest.h>
#include <string>

using namespace hostrune;
using platform::FileRead;

namespace {

std::string temporaryPath(const char* name) {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    return platform::toUtf8(std::wstring(folder, length)) + name;
}

// Only a file on disk is read whole; a folder, a device or a missing name never is, and none of them waits.
TEST(WindowsRegularFile, OnlyAFileOnDiskIsRead) {
    const std::string path = temporaryPath("hostrune-regular-file-test.db");
    const std::string content("zero\0inside\r\n", 13);
    const HANDLE file = ::CreateFileW(platform::toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr));
    ::CloseHandle(file);

    std::string bytes;
    EXPECT_EQ(platform::readRegularFile(path, bytes), FileRead::Read);
    EXPECT_EQ(bytes, content);
    std::string forward = path;
    for (char& c : forward) {
        if (c == '\\') {
            c = '/';
        }
    }
    EXPECT_EQ(platform::readRegularFile(forward, bytes), FileRead::Read) << "Qt's separators are taken too";
    EXPECT_EQ(bytes, content);

    const std::string folder = temporaryPath("hostrune-regular-file-folder");
    ::CreateDirectoryW(platform::toWide(folder).c_str(), nullptr);
    EXPECT_EQ(platform::readRegularFile(folder, bytes), FileRead::NotAFile);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(platform::readRegularFile("NUL", bytes), FileRead::NotAFile);
    EXPECT_EQ(platform::readRegularFile(temporaryPath("hostrune-no-such-file.db"), bytes), FileRead::Missing);

    ::DeleteFileW(platform::toWide(path).c_str());
    ::RemoveDirectoryW(platform::toWide(folder).c_str());
}

// The single-copy server stays a named pipe without a folder, as before.
TEST(WindowsRegularFile, LocalServersNeedNoFolder) {
    std::string folder = "unchanged";
    std::string error;
    EXPECT_TRUE(platform::localServerFolder("C:\\Temp\\", folder, error));
    EXPECT_TRUE(folder.empty());
    long long uid = 0;
    EXPECT_EQ(platform::localPeer(0, uid), platform::Peer::ThisUser);
}

} // namespace
