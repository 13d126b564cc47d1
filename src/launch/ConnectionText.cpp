#include "launch/ConnectionText.h"

#include "services/TextRules.h"

#include <QStringList>

namespace hostrune {

namespace {

inline char16_t foldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool matchesAt(const QChar* text, qsizetype available, const QString& find) {
    const qsizetype n = find.size();
    if (available < n) {
        return false;
    }
    const QChar* f = find.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (foldAscii(text[i].unicode()) != foldAscii(f[i].unicode())) {
            return false;
        }
    }
    return true;
}

QString replaceOne(const QString& text, const QString& find, const QString& replacement) {
    const qsizetype size = text.size();
    const QChar* data = text.constData();
    QString result;
    qsizetype copiedUpTo = 0; // text before this index is already in `result`
    qsizetype i = 0;
    while (i < size) {
        if (matchesAt(data + i, size - i, find)) {
            if (result.isNull()) {
                result.reserve(size);
            }
            result.append(data + copiedUpTo, i - copiedUpTo);
            result.append(replacement);
            i += find.size();
            copiedUpTo = i;
            continue;
        }
        // A character outside the basic plane is one unit pair: never start a match inside it.
        i += (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) ? 2 : 1;
    }
    if (copiedUpTo == 0) {
        return text;
    }
    result.append(data + copiedUpTo, size - copiedUpTo);
    return result;
}

} // namespace

QString replacePairs(const QString& text, const std::array<ReplacePair, 5>& pairs) {
    QString result = text;
    for (const auto& [find, replacement] : pairs) {
        if (result.isEmpty() || find.isEmpty()) {
            continue;
        }
        result = replaceOne(result, find, replacement);
    }
    return result;
}

const QString& connectionTemplate() {
    static const QString text =
        QStringList{
            u"screen mode id:i:%1窗口2全屏%"_qs,
            u"desktopwidth:i:%宽%"_qs,
            u"desktopheight:i:%高%"_qs,
            u"session bpp:i:%15/16/24/32%"_qs,
            u"winposstr:s:0,3,0,0,800,600"_qs,
            u"compression:i:1"_qs,
            u"keyboardhook:i:%0本地1远程2全屏%"_qs,
            u"displayconnectionbar:i:1"_qs,
            u"username:s:%用户名%"_qs,
            u"disable wallpaper:i:1"_qs,
            u"disable full window drag:i:1"_qs,
            u"allow desktop composition:i:0"_qs,
            u"allow font smoothing:i:0"_qs,
            u"disable menu anims:i:1"_qs,
            u"disable themes:i:0"_qs,
            u"disable cursor setting:i:0"_qs,
            u"bitmapcachepersistenable:i:1"_qs,
            u"full address:s:%地址%"_qs,
            u"password 51:b:%密码%"_qs,
            u"audiomode:i:%0本地1主机2不播%"_qs,
            u"redirectprinters:i:1"_qs,
            u"redirectcomports:i:0"_qs,
            u"redirectsmartcards:i:1"_qs,
            u"redirectclipboard:i:1"_qs,
            u"redirectposdevices:i:0"_qs,
            u"drivestoredirect:s:%0不加载*加载%"_qs,
            u"autoreconnection enabled:i:1"_qs,
            u"authentication level:i:0"_qs,
            u"prompt for credentials:i:0"_qs,
            u"negotiate security layer:i:1"_qs,
            u"remoteapplicationmode:i:0"_qs,
            u"alternate shell:s:"_qs,
            u"shell working directory:s:"_qs,
            u"gatewayhostname:s:"_qs,
            u"gatewayusagemethod:i:4"_qs,
            u"gatewaycredentialssource:i:4"_qs,
            u"gatewayprofileusagemethod:i:0"_qs,
            u"promptcredentialonce:i:1"_qs,
        }
            .join(u"\r\n"_qs);
    return text;
}

QString buildConnectionText(const ConnectionSettings& settings, const LaunchTarget& target) {
    // The windows and the import refuse line breaks and zeros in a field; this is the last guard, so that no value
    // can end its line and add lines of its own to the file.
    const auto value = [](const QString& text) { return withoutLineBreaksOrZeros(text); };
    // Two passes in a fixed order: a value that holds a later placeholder is filled by that later pair.
    const QString first =
        replacePairs(connectionTemplate(), {{
                                               {u"%15/16/24/32%"_qs, value(settings.colorDepth)},
                                               {u"%1窗口2全屏%"_qs, value(settings.screenMode)},
                                               {u"%0本地1远程2全屏%"_qs, value(settings.keyboardHook)},
                                               {u"%0本地1主机2不播%"_qs, value(settings.audioMode)},
                                               {u"%0不加载*加载%"_qs, value(settings.drivesToRedirect)},
                                           }});
    return replacePairs(first, {{
                                   {u"%宽%"_qs, value(settings.desktopWidth)},
                                   {u"%高%"_qs, value(settings.desktopHeight)},
                                   {u"%地址%"_qs, value(target.address + u':' + target.port)},
                                   {u"%用户名%"_qs, value(target.userName)},
                                   {u"%密码%"_qs, value(target.passwordBlob)},
                               }});
}

} // namespace hostrune
