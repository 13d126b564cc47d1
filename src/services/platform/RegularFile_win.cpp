// Reading a regular file whole on Windows: only a file on disk is read, never a pipe, a console or a device.

#include "services/platform/FilePlatform.h"
#include "services/platform/WinText.h"

namespace hostrune::platform {

FileRead readRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::wstring name = toWide(path);
    for (wchar_t& c : name) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open; others may go on reading, writing and renaming.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return FileRead::Missing;
        }
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return FileRead::NotAFile;
        }
        return FileRead::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        return FileRead::NotAFile;
    }
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ::CloseHandle(file);
            bytes.clear();
            return FileRead::Failed;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    ::CloseHandle(file);
    return FileRead::Read;
}

} // namespace hostrune::platform
