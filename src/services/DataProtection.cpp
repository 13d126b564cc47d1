#include "services/DataProtection.h"

#include "services/Paths.h"
#include "services/platform/LaunchPlatform.h"

#include <algorithm>
#include <atomic>

namespace hostrune {

namespace {

SystemDataProtection g_system;
std::atomic<DataProtection*> g_installed{nullptr};

platform::Bytes toBytes(const QByteArray& data) {
    return platform::Bytes(data.begin(), data.end());
}

QByteArray fromBytes(const platform::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString dataProtectionKeyFolder() {
    return userConfigFolder() + QStringLiteral("/keys");
}

bool SystemDataProtection::protect(const QByteArray& data, QByteArray& blob, QString& error) {
    platform::Bytes out;
    std::string reason;
    blob.clear();
    if (!platform::protectData(toBytes(data), dataProtectionKeyFolder().toStdString(), out, reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    blob = fromBytes(out);
    return true;
}

bool SystemDataProtection::unprotect(const QByteArray& blob, QByteArray& data, QString& error) {
    platform::Bytes out;
    std::string reason;
    data.clear();
    if (!platform::unprotectData(toBytes(blob), dataProtectionKeyFolder().toStdString(), out, reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    data = fromBytes(out);
    std::fill(out.begin(), out.end(), 0);
    return true;
}

DataProtection& dataProtection() {
    DataProtection* impl = g_installed.load();
    return impl ? *impl : g_system;
}

void setDataProtection(DataProtection* impl) {
    g_installed.store(impl);
}

} // namespace hostrune
