#include "core/RemoteDbFileForm.h"

#include "core/Cipher.h"
#include "core/Sha256.h"
#include "services/Gb18030.h"
#include "services/IniFile.h"

#include <QString>

namespace hostrune {

namespace {

// The fixed key of the stored value; files written by earlier versions use the same one.
const QByteArray kCipherKey = QByteArrayLiteral("MoxRudo47392");
const QString kSection = QStringLiteral("配置信息");
const QString kValueKey = QStringLiteral("主机参数");
// Readers that know only the value key pass over this one.
const QString kCheckKey = QStringLiteral("校验");

} // namespace

QByteArray remoteDbFileForm(QByteArrayView document) {
    const QByteArray hex = encryptToHex(document, kCipherKey);
    // The value is ASCII; it is put between the file's fixed pieces as bytes rather than passed through a
    // text of twice its size.
    static const QByteArray empty = buildSingleValueIni(kSection, kValueKey, QString());
    static const QByteArray head = empty.chopped(2);
    static const QByteArray checkKey = encodeGb18030(kCheckKey) + '=';
    const QByteArray check = remoteDbCheckValue(document);
    QByteArray file;
    file.reserve(head.size() + hex.size() + checkKey.size() + check.size() + 4);
    file += head;
    file += hex;
    file += "\r\n";
    file += checkKey;
    file += check;
    file += "\r\n";
    return file;
}

QByteArray remoteDbCheckValue(QByteArrayView document) {
    return sha256(document).toHex();
}

RemoteDbFileContent readRemoteDbFileForm(QByteArrayView fileBytes) {
    RemoteDbFileContent content;
    // The value is hex text: read as bytes, it skips a round trip through a text of twice its size.
    const QByteArrayView value = readIniValueBytes(fileBytes, kSection, kValueKey);
    if (value.isEmpty()) {
        // Only a blank file holds nothing; any other file without the value was cut or altered.
        if (!fileBytes.trimmed().isEmpty()) {
            content.kind = RemoteDbFileContent::Kind::Broken;
        }
        return content;
    }
    content.document = decryptFromHex(value, kCipherKey);
    const QByteArrayView check = readIniValueBytes(fileBytes, kSection, kCheckKey);
    const bool damaged = !check.isEmpty() && check.toByteArray().toLower() != remoteDbCheckValue(content.document);
    content.kind = damaged ? RemoteDbFileContent::Kind::Damaged : RemoteDbFileContent::Kind::Document;
    if (damaged) {
        content.document.clear();
    }
    return content;
}

} // namespace hostrune
