// A helper of the whole-program test under Wine (tests/windows/program/WholeProgramTest.cpp): asks Windows what
// only Windows can answer, in the Wine prefix the program ran in.
//   windows-probe unprotect <hex>  the blob of a connection file's "password 51:b:" line opened with
//                                  CryptUnprotectData; prints the password (UTF-8) and the description
//   windows-probe resources <exe>  the version information and the number of icons of a program
// Exit status 0 when the question was answered, 1 otherwise (with the reason on standard error).

#include <windows.h>

#include <shellapi.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
    const int count = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                            nullptr, nullptr);
    std::string out(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), count, nullptr,
                          nullptr);
    return out;
}

void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int fail(const std::string& why) {
    std::fprintf(stderr, "%s (error %lu)\n", why.c_str(), ::GetLastError());
    return 1;
}

int unprotect(const std::wstring& hex) {
    // Two digits a byte, then one extra digit that is no part of the blob.
    std::vector<BYTE> blob;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        blob.push_back(static_cast<BYTE>(std::stoi(std::wstring(hex, i, 2), nullptr, 16)));
    }
    DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB out{};
    LPWSTR description = nullptr;
    if (!::CryptUnprotectData(&in, &description, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return fail("CryptUnprotectData refused the blob");
    }
    // The block is the password in UTF-16LE, a terminating zero and zero fill.
    std::wstring password(reinterpret_cast<const wchar_t*>(out.pbData), out.cbData / sizeof(wchar_t));
    const std::size_t end = password.find(L'\0');
    if (end != std::wstring::npos) {
        password.resize(end);
    }
    print("password " + utf8(password));
    print("description " + utf8(description ? description : L""));
    print("bytes " + std::to_string(out.cbData));
    ::LocalFree(description);
    ::LocalFree(out.pbData);
    return 0;
}

int resources(const std::wstring& program) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0) {
        return fail("no version information");
    }
    std::vector<BYTE> info(size);
    if (!::GetFileVersionInfoW(program.c_str(), 0, size, info.data())) {
        return fail("GetFileVersionInfoW failed");
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        print("fixed " + std::to_string(HIWORD(fixed->dwFileVersionMS)) + '.' +
              std::to_string(LOWORD(fixed->dwFileVersionMS)) + '.' + std::to_string(HIWORD(fixed->dwFileVersionLS)) +
              '.' + std::to_string(LOWORD(fixed->dwFileVersionLS)));
    }
    for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                                L"OriginalFilename", L"CompanyName"}) {
        wchar_t* value = nullptr;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (::VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) && value) {
            print(utf8(name) + '=' + utf8(value));
        }
    }
    const UINT icons = ::ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0);
    print("icons " + std::to_string(icons));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"unprotect") {
        return unprotect(argv[2]);
    }
    if (argc == 3 && std::wstring(argv[1]) == L"resources") {
        return resources(argv[2]);
    }
    std::fprintf(stderr, "usage: windows-probe unprotect <hex> | resources <program>\n");
    return 2;
}
