#include "launch/PasswordBlob.h"

#include "launch/BlobHex.h"

#include <QCoreApplication>

namespace hostrune {

namespace {

constexpr qsizetype kBlockSize = 512;
constexpr qsizetype kBlockUnits = kBlockSize / 2;

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

} // namespace

QByteArray passwordBlock(const QString& password) {
    QByteArray block(kBlockSize, '\0');
    const qsizetype units = std::min(password.size(), kBlockUnits);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = password.at(i).unicode();
        block[2 * i] = char(u & 0xFF);
        block[2 * i + 1] = char(u >> 8);
    }
    return block; // the zero fill doubles as the terminator when there is room for one
}

QString blobToHex(const QByteArray& blob) {
    const std::string hex =
        blobHex(reinterpret_cast<const unsigned char*>(blob.constData()), static_cast<std::size_t>(blob.size()));
    return QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()));
}

QString makePasswordBlob(const QString& password, DataProtection& protection, QString* error) {
    QByteArray block = passwordBlock(password);
    QByteArray blob;
    QString reason;
    if (!protection.protect(block, blob, reason)) {
        blob.clear();
        if (error != nullptr) {
            *error = reason;
        }
    }
    block.fill('\0');
    return blobToHex(blob);
}

QString makePasswordBlob(const QString& password, QString* error) {
    return makePasswordBlob(password, dataProtection(), error);
}

std::optional<QString> passwordFromBlob(const QString& hex, DataProtection& protection, QString& error) {
    // The text is the blob's digit pairs followed by one extra "0".
    if (hex.size() < 3 || hex.size() % 2 == 0) {
        error = QCoreApplication::translate("PasswordBlob", "密码数据为空或不完整");
        return std::nullopt;
    }
    QByteArray blob;
    blob.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexValue(hex.at(i));
        const int low = hexValue(hex.at(i + 1));
        if (high < 0 || low < 0) {
            error = QCoreApplication::translate("PasswordBlob", "密码数据中有不是十六进制数字的字符");
            return std::nullopt;
        }
        blob.append(char(high << 4 | low));
    }
    QByteArray block;
    if (!protection.unprotect(blob, block, error)) {
        return std::nullopt;
    }
    QString password;
    for (qsizetype i = 0; i + 1 < block.size() && i < kBlockSize; i += 2) {
        const char16_t u =
            char16_t(static_cast<unsigned char>(block[i]) | static_cast<unsigned char>(block[i + 1]) << 8);
        if (u == 0) {
            break;
        }
        password.append(QChar(u));
    }
    block.fill('\0');
    return password;
}

} // namespace hostrune
