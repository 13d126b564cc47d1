// The client start where the system has no Remote Desktop client of its own: the bridge shipped beside
// the program hands the file and the password (on a pipe) to FreeRDP. How the connection ended comes back on
// a second pipe, read on the starting thread as it arrives, so the start never waits for the session.

#include "launch/RdpClient.h"

#include "services/Paths.h"
#include "services/SystemErrorText.h"
#include "services/platform/PosixProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hostrune {

namespace {

// Reads the bridge's report until the bridge has gone (end of file): its progress lines are handed on as they come,
// its end line once at the end.
class BridgeReportReader : public QObject {
public:
    BridgeReportReader(int fd, std::function<void(const ClientEnd&)> onEnd,
                       std::function<void(const ClientProgress&)> onProgress)
        : QObject(QCoreApplication::instance()), m_fd(fd), m_onEnd(std::move(onEnd)),
          m_onProgress(std::move(onProgress)),
          m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
        connect(m_notifier, &QSocketNotifier::activated, this, &BridgeReportReader::readMore);
    }
    ~BridgeReportReader() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

private:
    void readMore() {
        char buffer[512];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got > 0) {
                // A report is a few short lines; anything beyond that is not one.
                if (m_report.size() < 4096) {
                    m_report.append(buffer, got);
                }
                handOnProgress();
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            break; // the bridge has ended: every writer is gone
        }
        m_notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
        if (m_onEnd) {
            m_onEnd(parseClientEndReport(m_report.mid(m_handedOn)));
        }
        deleteLater();
    }

    // Each whole progress line goes on as it arrives; the end line stays for the end.
    void handOnProgress() {
        for (qsizetype end = m_report.indexOf('\n', m_handedOn); end >= 0; end = m_report.indexOf('\n', m_handedOn)) {
            const std::optional<ClientProgress> progress = parseClientProgress(m_report.sliced(m_handedOn, end - m_handedOn));
            if (!progress) {
                return;
            }
            m_handedOn = end + 1;
            if (m_onProgress) {
                m_onProgress(*progress);
            }
        }
    }

    int m_fd;
    std::function<void(const ClientEnd&)> m_onEnd;
    std::function<void(const ClientProgress&)> m_onProgress;
    QSocketNotifier* m_notifier;
    QByteArray m_report;
    qsizetype m_handedOn = 0;
};

} // namespace

bool SystemClientStarter::start(const ClientLaunch& launch, QString& error) {
    if (!platform::findOnPath(kFreeRdpName)) {
        error =
            QCoreApplication::translate("RdpClient", "找不到 xfreerdp（FreeRDP 客户端，Debian 软件包 freerdp2-x11）");
        return false;
    }
    const QString bridge = programDirectory() + u'/' + QLatin1String(kBridgeName);
    if (::access(QFile::encodeName(bridge).constData(), X_OK) != 0) {
        error = QCoreApplication::translate("RdpClient", "找不到 %1").arg(bridge);
        return false;
    }
    std::vector<std::string> args{launch.file.toStdString(), (u'/' + launch.mode).toStdString(), kBridgeRemoveOption};
    int report[2] = {-1, -1};
    if (launch.onEnd || launch.onProgress) {
        args.push_back(kBridgeSessionWaitOption + std::to_string(kSessionWaitSeconds));
        if (::pipe2(report, O_CLOEXEC) != 0 || ::fcntl(report[0], F_SETFL, O_NONBLOCK) != 0) {
            error = QCoreApplication::translate("RdpClient", "无法创建管道：%1")
                        .arg(QString::fromStdString(systemErrorText(errno)));
            return false;
        }
        args.push_back(kBridgeReportOption + std::to_string(report[1]));
    }
    std::string reason;
    const bool started = platform::startDetached(bridge.toStdString(), args, reason, report[1]);
    if (report[1] >= 0) {
        ::close(report[1]); // only the bridge writes now, so its end is the end of the pipe
    }
    if (!started) {
        if (report[0] >= 0) {
            ::close(report[0]);
        }
        error = QString::fromStdString(reason);
        return false;
    }
    if (report[0] >= 0) {
        new BridgeReportReader(report[0], launch.onEnd, launch.onProgress);
    }
    return true;
}

bool SystemClientStarter::watchesSessions() const {
    return true;
}

} // namespace hostrune
