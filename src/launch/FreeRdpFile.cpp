#include "launch/FreeRdpFile.h"

namespace hostrune {

FreeRdpFile freeRdpFileFrom(const QString& connectionText) {
    static const QString passwordKey = u"password 51:b:"_qs;
    static const QString drivesKey = u"drivestoredirect:s:"_qs;
    FreeRdpFile result;
    QStringList kept;
    QString text = connectionText;
    text.replace(u"\r\n"_qs, u"\n"_qs);
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(passwordKey, Qt::CaseInsensitive)) {
            result.passwordBlob = line.mid(passwordKey.size()).trimmed();
            continue;
        }
        if (line.startsWith(drivesKey, Qt::CaseInsensitive)) {
            const QString drives = line.mid(drivesKey.size()).trimmed();
            if (drives.isEmpty() || drives == u"0"_qs) {
                continue;
            }
        }
        kept.append(line);
    }
    result.text = kept.join(u"\r\n"_qs);
    return result;
}

QStringList freeRdpArguments(const QString& copyPath, const QString& clientSwitch) {
    QStringList arguments{copyPath, u"/from-stdin:force"_qs};
    const QString mode = clientSwitch.startsWith(u'/') ? clientSwitch.mid(1) : clientSwitch;
    if (mode.compare(u"console"_qs, Qt::CaseInsensitive) == 0 || mode.compare(u"admin"_qs, Qt::CaseInsensitive) == 0) {
        arguments.append(u"/admin"_qs);
    }
    return arguments;
}

} // namespace hostrune
