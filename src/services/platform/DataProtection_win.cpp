// Windows data protection: the blob is bound to the current user's data-protection key (flags 0).

#include "services/platform/LaunchPlatform.h"
#include "services/platform/PlatformText.h"
#include "services/platform/WinText.h"

#include <wincrypt.h>
#include <windows.h>

namespace hostrune::platform {

bool protectData(const Bytes& data, const std::string& /*keyFolder*/, Bytes& blob, std::string& error) {
    DATA_BLOB in{static_cast<DWORD>(data.size()), const_cast<BYTE*>(data.data())};
    DATA_BLOB out{0, nullptr};
    const BOOL ok = ::CryptProtectData(&in, L"psw", nullptr, nullptr, nullptr, 0, &out);
    if (!ok || !out.pbData) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法保护数据：%1"), {systemMessage(::GetLastError())});
        blob.clear();
        return false;
    }
    blob.assign(out.pbData, out.pbData + out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

bool unprotectData(const Bytes& blob, const std::string& /*keyFolder*/, Bytes& data, std::string& error) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()), const_cast<BYTE*>(blob.data())};
    DATA_BLOB out{0, nullptr};
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out) || !out.pbData) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法取出受保护的数据：%1"),
                             {systemMessage(::GetLastError())});
        data.clear();
        return false;
    }
    data.assign(out.pbData, out.pbData + out.cbData);
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

} // namespace hostrune::platform
