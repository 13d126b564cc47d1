#include "core/RemoteDbDocument.h"

#include "services/Gb18030.h"
#include "services/TextRules.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace hostrune {

namespace {

const QString kRootName = QStringLiteral("主机参数");

struct SettingElement {
    const char16_t* name;
    QString ConnectionSettings::*field;
};

// Written and read in this order.
const SettingElement kSettingElements[] = {
    {u"分辨率:宽", &ConnectionSettings::desktopWidth}, {u"分辨率:高", &ConnectionSettings::desktopHeight},
    {u"是否全屏", &ConnectionSettings::screenMode},    {u"颜色深度", &ConnectionSettings::colorDepth},
    {u"键盘资源", &ConnectionSettings::keyboardHook},  {u"硬盘资源", &ConnectionSettings::drivesToRedirect},
    {u"音频资源", &ConnectionSettings::audioMode},     {u"连接方式", &ConnectionSettings::connectionMode},
    {u"启动认证", &ConnectionSettings::startupAuth},   {u"启动密码", &ConnectionSettings::startupPassword},
};
constexpr int kSettingCount = static_cast<int>(std::size(kSettingElements));

// ---- writing ----

// A text ends at its first zero character, as the stored texts always have: a zero byte in the document
// would cut it short when it is read back and make the whole file unreadable.
void appendEscaped(QString& out, QStringView value) {
    for (const QChar c : value) {
        switch (c.unicode()) {
        case 0:
            return;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            out += c;
        }
    }
}

bool isXmlBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// "\r\n\t<name>value</name>", or "\r\n\t<name/>" for an empty value. The number, when given, ends the name.
// Readers trim blanks at both ends of an element's text but take a CDATA section as it stands, so with
// `keepEdgeBlanks` a value's leading and trailing blanks go into CDATA sections of their own (blanks only, so no
// "]]>" can occur in them) around the escaped rest; a value without such blanks is written as always.
void appendElement(QString& out, QStringView name, qint64 number, const QString& value, bool keepEdgeBlanks = false) {
    QString fullName = name.toString();
    if (number > 0) {
        fullName += QString::number(number);
    }
    out += QLatin1String("\r\n\t<");
    out += fullName;
    QStringView text = value;
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0) {
        text = text.first(zero);
    }
    if (text.isEmpty()) {
        out += QLatin1String("/>");
        return;
    }
    out += QLatin1Char('>');
    qsizetype lead = 0;
    qsizetype trail = 0;
    if (keepEdgeBlanks) {
        while (lead < text.size() && isXmlBlank(text[lead])) {
            ++lead;
        }
        while (trail < text.size() - lead && isXmlBlank(text[text.size() - 1 - trail])) {
            ++trail;
        }
    }
    if (lead > 0) {
        out += QLatin1String("<![CDATA[");
        out += text.first(lead);
        out += QLatin1String("]]>");
    }
    appendEscaped(out, text.sliced(lead, text.size() - lead - trail));
    if (trail > 0) {
        out += QLatin1String("<![CDATA[");
        out += text.last(trail);
        out += QLatin1String("]]>");
    }
    out += QLatin1String("</");
    out += fullName;
    out += QLatin1Char('>');
}

// ---- reading ----

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only the five named entities are decoded; anything else after "&" stays as it is.
void appendDecoded(QByteArray& out, const char* text, size_t length) {
    static const struct {
        const char* entity;
        size_t length;
        char character;
    } kEntities[] = {{"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'}};
    size_t i = 0;
    while (i < length) {
        const char* amp = static_cast<const char*>(std::memchr(text + i, '&', length - i));
        if (!amp) {
            out.append(text + i, static_cast<qsizetype>(length - i));
            return;
        }
        const size_t at = static_cast<size_t>(amp - text);
        out.append(text + i, static_cast<qsizetype>(at - i));
        i = at;
        bool matched = false;
        for (const auto& e : kEntities) {
            if (length - i >= e.length && std::memcmp(text + i, e.entity, e.length) == 0) {
                out.append(e.character);
                i += e.length;
                matched = true;
                break;
            }
        }
        if (!matched) {
            out.append('&');
            ++i;
        }
    }
}

// The element's text: its character data with blanks trimmed at both ends and entities decoded; CDATA
// is taken as it stands.
QString elementText(const pugi::xml_node& element) {
    QByteArray bytes;
    pugi::xml_node first;
    pugi::xml_node last;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (!first) {
                first = child;
            }
            last = child;
        }
    }
    if (!first) {
        return {};
    }
    for (pugi::xml_node child = first;; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            const char* text = child.value();
            size_t length = std::strlen(text);
            if (child.type() == pugi::node_pcdata) {
                if (child == first) {
                    while (length > 0 && isXmlBlank(*text)) {
                        ++text;
                        --length;
                    }
                }
                if (child == last) {
                    while (length > 0 && isXmlBlank(text[length - 1])) {
                        --length;
                    }
                }
                appendDecoded(bytes, text, length);
            } else {
                bytes.append(text, static_cast<qsizetype>(length));
            }
        }
        if (child == last) {
            break;
        }
    }
    // Files written on Windows are code page 936, which reads a few bytes GB18030 does not.
    return decodeCodePage936(bytes).text;
}

// The number after a host element's prefix, written as the saver writes it (decimal, no leading zero);
// 0 when the name is not of that form.
quint64 numberAfter(const char* name, size_t prefixLength, size_t nameLength) {
    const size_t digits = nameLength - prefixLength;
    if (digits == 0 || digits > 18 || name[prefixLength] == '0') {
        return 0;
    }
    quint64 n = 0;
    for (size_t i = prefixLength; i < nameLength; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        n = n * 10 + static_cast<quint64>(name[i] - '0');
    }
    return n;
}

struct HostElement {
    quint64 number;
    int kind; // 0 address, 1 user name, 2 password
    pugi::xml_node node;
};

struct ParsedDb {
    QList<HostEntry> hosts;
    pugi::xml_node settings[kSettingCount];
};

// Reads the document in one pass over the root's children: each name is looked up once, and the first
// element of a name wins, as later ones were never seen by earlier versions either.
bool parseDocument(QByteArray& xml, pugi::xml_document& doc, ParsedDb& parsed) {
    // Entities are decoded by us (only the five named ones); line ends inside values are kept as written.
    const unsigned options = pugi::parse_default & ~pugi::parse_escapes & ~pugi::parse_eol;
    // The bytes are GB18030; telling the reader they are UTF-8 keeps them untouched.
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(xml.data(), static_cast<size_t>(xml.size()), options, pugi::encoding_utf8);
    if (!result) {
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    static const QByteArray rootName = encodeGb18030(kRootName);
    if (!root || rootName != root.name()) {
        return false;
    }
    static const std::vector<QByteArray> settingNames = [] {
        std::vector<QByteArray> names;
        for (const SettingElement& e : kSettingElements) {
            names.push_back(encodeGb18030(QStringView(e.name)));
        }
        return names;
    }();

    std::vector<HostElement> hostElements;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const char* name = child.name();
        const size_t length = std::strlen(name);
        if (length > 2 && name[0] == 'I' && name[1] == 'P') {
            if (const quint64 n = numberAfter(name, 2, length)) {
                hostElements.push_back({n, 0, child});
            }
        } else if (length > 8 && std::memcmp(name, "username", 8) == 0) {
            if (const quint64 n = numberAfter(name, 8, length)) {
                hostElements.push_back({n, 1, child});
            }
        } else if (length > 8 && std::memcmp(name, "password", 8) == 0) {
            if (const quint64 n = numberAfter(name, 8, length)) {
                hostElements.push_back({n, 2, child});
            }
        } else {
            for (int i = 0; i < kSettingCount; ++i) {
                if (!parsed.settings[i] && settingNames[i] == QByteArrayView(name, static_cast<qsizetype>(length))) {
                    parsed.settings[i] = child;
                    break;
                }
            }
        }
    }

    // Ascending numbers, gaps closing up; stable, so the first element of a name stays first.
    std::stable_sort(hostElements.begin(), hostElements.end(), [](const HostElement& a, const HostElement& b) {
        return a.number != b.number ? a.number < b.number : a.kind < b.kind;
    });
    parsed.hosts.reserve(static_cast<qsizetype>(hostElements.size() / 3 + 1));
    for (size_t i = 0; i < hostElements.size();) {
        const quint64 number = hostElements[i].number;
        pugi::xml_node found[3];
        for (; i < hostElements.size() && hostElements[i].number == number; ++i) {
            pugi::xml_node& slot = found[hostElements[i].kind];
            if (!slot) {
                slot = hostElements[i].node;
            }
        }
        if (found[0]) {
            parsed.hosts.append(HostEntry{elementText(found[0]),
                                          found[1] ? elementText(found[1]) : QString(),
                                          {},
                                          found[2] ? elementText(found[2]) : QString()});
        }
    }
    return true;
}

} // namespace

QByteArray remoteDbXml(const HostList& hosts, const ConnectionSettings& settings) {
    const int rows = hosts.size();
    QString xml;
    xml.reserve(400 + qsizetype(rows) * 110);
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<主机参数>");
    qint64 number = 0;
    for (const HostEntry& entry : hosts) {
        ++number;
        // A blank row is not saved, but it uses up its number.
        if (isBlankField(entry.address)) {
            continue;
        }
        appendElement(xml, u"IP", number, entry.address);
        // Blanks at the ends of a user name or password are part of it; an address is a host and port only.
        appendElement(xml, u"username", number, entry.userName, true);
        appendElement(xml, u"password", number, entry.password, true);
    }
    for (const SettingElement& e : kSettingElements) {
        appendElement(xml, e.name, 0, settings.*e.field, e.field == &ConnectionSettings::startupPassword);
    }
    xml += QStringLiteral("\r\n</主机参数>");
    return encodeGb18030(xml);
}

bool readRemoteDbXml(QByteArray& xml, HostList& hosts, ConnectionSettings& settings, int& hostCount) {
    pugi::xml_document doc;
    ParsedDb parsed;
    if (!parseDocument(xml, doc, parsed)) {
        return false;
    }
    hosts.append(parsed.hosts);
    for (int i = 0; i < kSettingCount; ++i) {
        if (parsed.settings[i]) {
            settings.*kSettingElements[i].field = elementText(parsed.settings[i]);
        }
    }
    hostCount = static_cast<int>(parsed.hosts.size());
    return true;
}

} // namespace hostrune
