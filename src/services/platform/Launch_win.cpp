// Connection files and program starts on Windows: the user's temporary folder is private already, and a
// program is started from its command line as it stands.

#include "services/platform/LaunchPlatform.h"
#include "services/platform/PlatformText.h"
#include "services/platform/WinText.h"

#include <vector>
#include <windows.h>

namespace hostrune::platform {

std::string temporaryFolder() {
    // The answer is at most MAX_PATH + 1 characters and ends in a backslash.
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
    if (length == 0 || length > MAX_PATH + 1) {
        return {};
    }
    std::wstring folder(buffer, length);
    if (folder.back() != L'\\') {
        folder += L'\\';
    }
    return toUtf8(folder);
}

bool prepareConnectionFolder(const std::string& temporaryFolder, std::string& folder, std::string& /*error*/) {
    // An empty temporary folder leaves the bare file name, written to the current folder.
    folder = temporaryFolder;
    return true;
}

void releaseConnectionFolder() {}

bool writeOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& error) {
    const HANDLE file =
        ::CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error =
            platformText(QT_TRANSLATE_NOOP("PlatformText", "无法写入 %1：%2"), {path, systemMessage(::GetLastError())});
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        bytes.empty() || ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (!ok || written != bytes.size()) {
        error =
            platformText(QT_TRANSLATE_NOOP("PlatformText", "无法写入 %1：%2"), {path, systemMessage(::GetLastError())});
    }
    ::CloseHandle(file);
    return ok && written == bytes.size();
}

bool startCommandLine(const std::string& commandLine, std::string& error) {
    std::wstring wide = toWide(commandLine);
    std::vector<wchar_t> line(wide.begin(), wide.end());
    line.push_back(L'\0'); // CreateProcessW may write into the command line
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        error = systemMessage(::GetLastError());
        return false;
    }
    ::WaitForInputIdle(process.hProcess, 1000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

} // namespace hostrune::platform
