#include "nettools/PingTest.h"

#include "nettools/ToolRun.h"
#include "services/Net.h"
#include "services/TextRules.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>

namespace hostrune {

QString pingLine(const QString& host, int replyMs, bool last) {
    return QCoreApplication::translate("PingTest", "Ping：%1---回复时间：%2ms").arg(host, numberToText(replyMs)) +
           (last ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n"));
}

QString pingSummary(const QString& host, int sum) {
    return QCoreApplication::translate("PingTest", "10次Ping：%1-平均：%2ms").arg(host, numberToText(sum / 10.0)) +
           QStringLiteral("\r\n");
}

void startPingTest(ToolRun& run, const QString& host, Pinger pinger) {
    if (host.isEmpty()) {
        run.start({}, {});
        return;
    }
    if (!pinger) {
        pinger = &pingHost;
    }
    run.start({}, [host, pinger](const std::atomic<bool>& stop, const ToolRun::Append& append) {
        int sum = 0;
        for (int attempt = 1; attempt <= kPingCount; ++attempt) {
            const int reply = pinger(host, kPingTimeoutMs, &stop);
            if (stop) {
                return;
            }
            append(pingLine(host, reply, attempt == kPingCount));
            sum += reply;
            // A short pause between requests, as between the replies of the system's ping.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        append(pingSummary(host, sum));
    });
}

} // namespace hostrune
