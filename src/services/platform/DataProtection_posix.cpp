// Data protection without a user-bound system service: an authenticated cipher (XSalsa20-Poly1305 from
// libsodium) with a random 32-byte key that belongs to the user and sits in a folder only the user can
// reach. A blob is the 24-byte nonce followed by the sealed data with its 16-byte tag.

#include "services/SystemErrorText.h"
#include "services/platform/LaunchPlatform.h"
#include "services/platform/PlatformText.h"
#include "services/platform/PosixFiles.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace hostrune::platform {

namespace {

constexpr const char* kKeyFileName = "data-protection.key";

std::mutex g_keyMutex;

enum class KeyRead { Good, Missing, Unusable };

// A usable key is a regular 32-byte file of this user that no one else can read; a link is never followed.
KeyRead readKeyFile(const std::string& path, Bytes& key, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法打开密钥文件 %1：%2"),
                             {path, systemErrorText(openError)});
        return openError == ENOENT ? KeyRead::Missing : KeyRead::Unusable;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
               st.st_size != crypto_secretbox_KEYBYTES)) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "密钥文件 %1 不是本用户私有的 32 字节文件"), {path});
        ok = false;
    }
    if (ok) {
        key.assign(crypto_secretbox_KEYBYTES, 0);
        ok = readFully(fd, key.data(), key.size());
        if (!ok) {
            error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法读取密钥文件 %1"), {path});
        }
    }
    ::close(fd);
    return ok ? KeyRead::Good : KeyRead::Unusable;
}

enum class KeyPlacing {
    Create,  // only where no key is yet: when another process got there first, its key is used
    Replace, // over an unusable one
};

// A new key goes to a temporary file first and is then put under the final name. A first key is linked there,
// which fails when another process got there first; a replacement is renamed over the old file (a link or a
// restored copy included, never its target). Either way the key in place afterwards is read back and used, so
// two processes doing this at once agree.
bool placeNewKey(const std::string& folder, const std::string& path, KeyPlacing placing, Bytes& key,
                 std::string& error) {
    std::string temp = folder + "/.key-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法在 %1 中创建密钥文件：%2"),
                             {folder, systemErrorText(errno)});
        return false;
    }
    Bytes fresh(crypto_secretbox_KEYBYTES);
    randombytes_buf(fresh.data(), fresh.size());
    const bool written = writeFully(fd, fresh.data(), fresh.size()) && ::fsync(fd) == 0;
    sodium_memzero(fresh.data(), fresh.size());
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法在 %1 中写入密钥文件"), {folder});
        return false;
    }
    int placed = 0;
    int placeError = 0;
    if (placing == KeyPlacing::Create) {
        placed = ::link(temp.c_str(), path.c_str());
        placeError = errno;
        ::unlink(temp.c_str());
        if (placed != 0 && placeError != EEXIST) {
            error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法保存密钥文件 %1：%2"),
                                 {path, systemErrorText(placeError)});
            return false;
        }
    } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        placeError = errno;
        ::unlink(temp.c_str());
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法替换损坏的密钥文件 %1：%2"),
                             {path, systemErrorText(placeError)});
        return false;
    }
    return readKeyFile(path, key, error) == KeyRead::Good;
}

enum class KeyUse {
    Seal, // a blob is made now: a missing key is made, a damaged one repaired or replaced
    Open, // a blob made earlier is opened: only the key as it stands can do that
};

bool userKey(const std::string& keyFolder, KeyUse use, Bytes& key, std::string& error) {
    if (sodium_init() < 0) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "加密库 libsodium 无法初始化"));
        return false;
    }
    if (keyFolder.empty()) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "没有存放密钥的配置文件夹"));
        return false;
    }
    std::lock_guard lock(g_keyMutex);
    // A folder of this user's that others can enter (a restored backup, a changed umask) is closed again; one that
    // is a link or belongs to someone else is not ours to change.
    if (!ensurePrivateFolder(keyFolder, error,
                             use == KeyUse::Seal ? FolderModeRepair::Tighten : FolderModeRepair::Refuse)) {
        return false;
    }
    // Read afresh for every blob: a key damaged while the program runs is found at the next launch, not only by
    // the client that could not open the blob.
    const std::string path = keyFolder + "/" + kKeyFileName;
    const KeyRead found = readKeyFile(path, key, error);
    if (found == KeyRead::Good || use == KeyUse::Open) {
        return found == KeyRead::Good;
    }
    // Blobs are made fresh for each launch and opened at once, so a key that cannot be used (readable by others,
    // cut, a link, not a file) is replaced: nothing made with it is kept anywhere.
    return placeNewKey(keyFolder, path, found == KeyRead::Missing ? KeyPlacing::Create : KeyPlacing::Replace, key,
                       error);
}

} // namespace

bool protectData(const Bytes& data, const std::string& keyFolder, Bytes& blob, std::string& error) {
    Bytes key;
    if (!userKey(keyFolder, KeyUse::Seal, key, error)) {
        return false;
    }
    blob.assign(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + data.size(), 0);
    randombytes_buf(blob.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(blob.data() + crypto_secretbox_NONCEBYTES, data.data(), data.size(), blob.data(), key.data());
    sodium_memzero(key.data(), key.size());
    return true;
}

bool unprotectData(const Bytes& blob, const std::string& keyFolder, Bytes& data, std::string& error) {
    if (blob.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "受保护的数据不完整"));
        return false;
    }
    Bytes key;
    if (!userKey(keyFolder, KeyUse::Open, key, error)) {
        return false;
    }
    const std::size_t sealed = blob.size() - crypto_secretbox_NONCEBYTES;
    data.assign(sealed - crypto_secretbox_MACBYTES, 0);
    const bool ok = crypto_secretbox_open_easy(data.data(), blob.data() + crypto_secretbox_NONCEBYTES, sealed,
                                               blob.data(), key.data()) == 0;
    sodium_memzero(key.data(), key.size());
    if (!ok) {
        data.clear();
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "受保护的数据已被改动，或是用其他密钥生成的"));
    }
    return ok;
}

} // namespace hostrune::platform
