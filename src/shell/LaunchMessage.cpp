#include "shell/LaunchMessage.h"

#include <QHash>

namespace hostrune {

QString launchMessage(const LaunchResult& result) {
    switch (result.status) {
    case LaunchResult::Status::Started:
        return {};
    case LaunchResult::Status::NoHostChosen:
        return QStringLiteral("您还未选择要连接的主机!");
    case LaunchResult::Status::FileNotWritten:
        return QStringLiteral("无法写入连接文件：") + result.error;
    case LaunchResult::Status::ClientNotStarted:
        return QStringLiteral("无法启动远程桌面客户端：") + result.error;
    }
    return {};
}

QString protectionNote(const LaunchResult& result, const QString& target) {
    if (result.protectionError.isEmpty()) {
        return {};
    }
    // The client still starts and can ask for the password itself; the user learns why it has none.
    return QStringLiteral("无法保护 %1 的密码，连接文件中没有密码：%2").arg(target, result.protectionError);
}

namespace {

QString clientEndText(const ClientEnd& end) {
    if (!end.reported) {
        return u"连接程序意外结束"_qs;
    }
    static const QHash<QString, QString> texts{
        {u"ok"_qs, QString()},
        {u"credentials"_qs, u"用户名或密码错误"_qs},
        {u"certificate"_qs, u"服务器证书被拒绝"_qs},
        {u"refused"_qs, u"端口未开放（连接被拒绝）"_qs},
        {u"no-answer"_qs, u"主机没有应答"_qs},
        {u"unreachable"_qs, u"无法连接到主机"_qs},
        {u"no-file"_qs, u"无法读取连接文件"_qs},
        {u"no-password"_qs, u"无法取出密码（数据保护密钥不可用）"_qs},
        {u"no-copy"_qs, u"无法在私有文件夹中写入连接文件"_qs},
        {u"no-client"_qs, u"无法启动 xfreerdp"_qs},
    };
    const auto known = texts.constFind(end.reason);
    if (known != texts.constEnd()) {
        return *known;
    }
    return u"远程桌面客户端异常结束（退出码 %1）"_qs.arg(end.exitCode);
}

} // namespace

QString clientEndNote(const ClientEnd& end, const QString& target) {
    const QString text = clientEndText(end);
    if (text.isEmpty()) {
        return {};
    }
    return QStringLiteral("连接失败：") + target + u' ' + text;
}

QString connectingNote(const QString& target) {
    return QStringLiteral("正在连接 %1…").arg(target);
}

QString stillConnectingNote(const QString& target) {
    return QStringLiteral("正在连接 %1…（上一次连接还没有结果，不再启动新的客户端）").arg(target);
}

QString progressNote(const ClientProgress& progress, const QString& target) {
    if (progress.session) {
        return QStringLiteral("已连接 %1").arg(target);
    }
    // Only what the bridge saw of the port: a reason it did not see is never given.
    static const QHash<QString, QString> seen{
        {u"no-answer"_qs, u"主机没有应答"_qs},
        {u"open"_qs, u"端口可以连通，但远程桌面服务没有应答"_qs},
        {u"refused"_qs, u"端口未开放（连接被拒绝）"_qs},
        {u"unreachable"_qs, u"无法连接到主机"_qs},
    };
    const QString why = seen.value(progress.seen, u"原因不明"_qs);
    return QStringLiteral("连接 %1 超过 %2 秒没有建立会话：%3").arg(target, QString::number(kSessionWaitSeconds), why);
}

} // namespace hostrune
