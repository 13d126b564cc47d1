#pragma once

// UTF-8 <-> UTF-16 for the Windows platform files (not compiled elsewhere).

#include "services/platform/PlatformText.h"

#include <string>
#include <windows.h>

namespace hostrune::platform {

inline std::wstring toWide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    }
    return wide;
}

inline std::string toUtf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int count =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
    if (count > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), count, nullptr,
                              nullptr);
    }
    return text;
}

// Why a system call failed, without a trailing line break: the common causes in the program's own words, others
// in the system's Simplified Chinese text where that is installed, else by number. An English system text would
// break the Chinese sentence it ends.
inline std::string systemMessage(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "没有权限"));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "磁盘空间已满"));
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "文件或文件夹不存在"));
    case ERROR_WRITE_PROTECT:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "磁盘是写保护的"));
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "已有同名的文件"));
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "文件正在被使用"));
    default:
        break;
    }
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, MAKELANGID(LANG_CHINESE_SIMPLIFIED, SUBLANG_CHINESE_SIMPLIFIED),
                         reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) {
        ::LocalFree(buffer);
    }
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    return text.empty()
               ? platformText(QT_TRANSLATE_NOOP("PlatformText", "系统错误（错误号 %1）"), {std::to_string(code)})
               : toUtf8(text);
}

} // namespace hostrune::platform
