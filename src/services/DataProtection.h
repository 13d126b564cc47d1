#pragma once

#include <QByteArray>
#include <QString>

namespace hostrune {

// Protection of secrets for the current user (the password blob of a connection file). A seam: tests
// install a fake; the real one uses the system's user-bound protection, or a per-user key where the
// system has none.
class DataProtection {
public:
    virtual ~DataProtection() = default;
    // True with the protected blob; false with a reason, `blob` left empty.
    virtual bool protect(const QByteArray& data, QByteArray& blob, QString& error) = 0;
    // True with the original data; false when the blob was altered, cut or is not this user's.
    virtual bool unprotect(const QByteArray& blob, QByteArray& data, QString& error) = 0;
};

class SystemDataProtection : public DataProtection {
public:
    bool protect(const QByteArray& data, QByteArray& blob, QString& error) override;
    bool unprotect(const QByteArray& blob, QByteArray& data, QString& error) override;
};

// The installed implementation; the system one until something else is installed.
DataProtection& dataProtection();
// Installs `impl` (not owned; nullptr goes back to the system one).
void setDataProtection(DataProtection* impl);

// Where the per-user key lives on systems that need one.
QString dataProtectionKeyFolder();

} // namespace hostrune
