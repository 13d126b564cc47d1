#include "shell/LaunchMessage.h"

#include <QCoreApplication>
#include <QHash>

namespace hostrune {

QString launchMessage(const LaunchResult& result) {
    switch (result.status) {
    case LaunchResult::Status::Started:
        return {};
    case LaunchResult::Status::NoHostChosen:
        return QCoreApplication::translate("LaunchMessage", "您还未选择要连接的主机!");
    case LaunchResult::Status::FileNotWritten:
        return QCoreApplication::translate("LaunchMessage", "无法写入连接文件：") + result.error;
    case LaunchResult::Status::ClientNotStarted:
        return QCoreApplication::translate("LaunchMessage", "无法启动远程桌面客户端：") + result.error;
    }
    return {};
}

QString protectionNote(const LaunchResult& result, const QString& target) {
    if (result.protectionError.isEmpty()) {
        return {};
    }
    // The client still starts and can ask for the password itself; the user learns why it has none.
    return QCoreApplication::translate("LaunchMessage", "无法保护 %1 的密码，连接文件中没有密码：%2")
        .arg(target, result.protectionError);
}

namespace {

QString clientEndText(const ClientEnd& end) {
    if (!end.reported) {
        return QCoreApplication::translate("LaunchMessage", "连接程序意外结束");
    }
    static const QHash<QString, const char*> texts{
        {u"ok"_qs, ""},
        {u"credentials"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "用户名或密码错误")},
        {u"certificate"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "服务器证书被拒绝")},
        {u"refused"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "端口未开放（连接被拒绝）")},
        {u"no-answer"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "主机没有应答")},
        {u"unreachable"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "无法连接到主机")},
        {u"no-file"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "无法读取连接文件")},
        {u"no-password"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "无法取出密码（数据保护密钥不可用）")},
        {u"no-copy"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "无法在私有文件夹中写入连接文件")},
        {u"no-client"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "无法启动 xfreerdp")},
    };
    const auto known = texts.constFind(end.reason);
    if (known != texts.constEnd()) {
        return **known ? QCoreApplication::translate("LaunchMessage", *known) : QString();
    }
    return QCoreApplication::translate("LaunchMessage", "远程桌面客户端异常结束（退出码 %1）").arg(end.exitCode);
}

} // namespace

QString clientEndNote(const ClientEnd& end, const QString& target) {
    const QString text = clientEndText(end);
    if (text.isEmpty()) {
        return {};
    }
    return QCoreApplication::translate("LaunchMessage", "连接失败：%1 %2").arg(target, text);
}

QString connectingNote(const QString& target) {
    return QCoreApplication::translate("LaunchMessage", "正在连接 %1…").arg(target);
}

QString stillConnectingNote(const QString& target) {
    return QCoreApplication::translate("LaunchMessage", "正在连接 %1…（上一次连接还没有结果，不再启动新的客户端）")
        .arg(target);
}

QString progressNote(const ClientProgress& progress, const QString& target) {
    if (progress.session) {
        return QCoreApplication::translate("LaunchMessage", "已连接 %1").arg(target);
    }
    // Only what the bridge saw of the port: a reason it did not see is never given.
    static const QHash<QString, const char*> seen{
        {u"no-answer"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "主机没有应答")},
        {u"open"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "端口可以连通，但远程桌面服务没有应答")},
        {u"refused"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "端口未开放（连接被拒绝）")},
        {u"unreachable"_qs, QT_TRANSLATE_NOOP("LaunchMessage", "无法连接到主机")},
    };
    const QString why = QCoreApplication::translate(
        "LaunchMessage", seen.value(progress.seen, QT_TRANSLATE_NOOP("LaunchMessage", "原因不明")));
    return QCoreApplication::translate("LaunchMessage", "连接 %1 超过 %2 秒没有建立会话：%3")
        .arg(target, QString::number(kSessionWaitSeconds), why);
}

} // namespace hostrune
