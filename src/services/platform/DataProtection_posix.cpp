// Data protection without a user-bound system service: an authenticated cipher (XSalsa20-Poly1305 from
// libsodium) with a random 32-byte key that belongs to the user and sits in a folder only the user can
// reach. A blob is the 24-byte nonce followed by the sealed data with its 16-byte tag.

#include "services/platform/LaunchPlatform.h"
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
std::string g_cachedKeyFolder;
Bytes g_cachedKey;

bool readKeyFile(const std::string& path, Bytes& key, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open key file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
               st.st_size != crypto_secretbox_KEYBYTES)) {
        error = "key file " + path + " is not a private 32-byte file of this user";
        ok = false;
    }
    if (ok) {
        key.assign(crypto_secretbox_KEYBYTES, 0);
        ok = readFully(fd, key.data(), key.size());
        if (!ok) {
            error = "cannot read key file " + path;
        }
    }
    ::close(fd);
    return ok;
}

// A new key goes to a temporary file first and is then linked under the final name, which fails when
// another process got there first; the loser reads the winner's key, so two first uses agree.
bool createKeyFile(const std::string& folder, const std::string& path, Bytes& key, std::string& error) {
    std::string temp = folder + "/.key-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        error = "cannot create key file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    Bytes fresh(crypto_secretbox_KEYBYTES);
    randombytes_buf(fresh.data(), fresh.size());
    const bool written = writeFully(fd, fresh.data(), fresh.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        error = "cannot write key file in " + folder;
        return false;
    }
    const int linked = ::link(temp.c_str(), path.c_str());
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked == 0) {
        key = std::move(fresh);
        return true;
    }
    if (linkError == EEXIST) {
        return readKeyFile(path, key, error);
    }
    error = "cannot store key file " + path + ": " + std::strerror(linkError);
    return false;
}

bool userKey(const std::string& keyFolder, Bytes& key, std::string& error) {
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return false;
    }
    std::lock_guard lock(g_keyMutex);
    if (!g_cachedKey.empty() && g_cachedKeyFolder == keyFolder) {
        key = g_cachedKey;
        return true;
    }
    if (keyFolder.empty()) {
        error = "no configuration folder for the key";
        return false;
    }
    if (!ensurePrivateFolder(keyFolder, error)) {
        return false;
    }
    const std::string path = keyFolder + "/" + kKeyFileName;
    bool ok = false;
    if (::access(path.c_str(), F_OK) == 0 || errno != ENOENT) {
        ok = readKeyFile(path, key, error);
    } else {
        ok = createKeyFile(keyFolder, path, key, error);
    }
    if (ok) {
        g_cachedKeyFolder = keyFolder;
        g_cachedKey = key;
    }
    return ok;
}

} // namespace

bool protectData(const Bytes& data, const std::string& keyFolder, Bytes& blob, std::string& error) {
    Bytes key;
    if (!userKey(keyFolder, key, error)) {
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
        error = "protected data is too short";
        return false;
    }
    Bytes key;
    if (!userKey(keyFolder, key, error)) {
        return false;
    }
    const std::size_t sealed = blob.size() - crypto_secretbox_NONCEBYTES;
    data.assign(sealed - crypto_secretbox_MACBYTES, 0);
    const bool ok = crypto_secretbox_open_easy(data.data(), blob.data() + crypto_secretbox_NONCEBYTES, sealed,
                                               blob.data(), key.data()) == 0;
    sodium_memzero(key.data(), key.size());
    if (!ok) {
        data.clear();
        error = "protected data was altered or made with another key";
    }
    return ok;
}

} // namespace hostrune::platform
