#pragma once

#include <QByteArrayView>
#include <QString>

namespace hostrune {

// FreeRDP's messages of one connection, written by the bridge into a file of the user's state folder instead of the
// terminal that started the program. Each connection gets a file of its own, "freerdp-<date>-<time>-<pid>.log",
// readable by the user only; the newest kConnectionsKept are kept, each cut off after kBytesPerConnection.
// POSIX systems only.
class FreeRdpLog {
public:
    static constexpr int kConnectionsKept = 5;
    static constexpr qsizetype kBytesPerConnection = 256 * 1024;

    FreeRdpLog() = default;
    FreeRdpLog(const FreeRdpLog&) = delete;
    FreeRdpLog& operator=(const FreeRdpLog&) = delete;
    ~FreeRdpLog();

    // "$XDG_STATE_HOME/Hostrune" when that names an absolute path, else "~/.local/state/Hostrune".
    static QString folder();

    // Makes the folder (the user's alone), removes the older files beyond the ones kept and begins a new file.
    // False with a reason; writing then does nothing.
    bool open(QString& error);
    QString path() const { return m_path; }

    // FreeRDP's output, up to the limit; past it, one line says the rest was left out.
    void write(QByteArrayView bytes);
    // A line of the bridge's own (start, failure, end), written whatever the limit.
    void note(const QString& line);

private:
    void writeRaw(QByteArrayView bytes);

    int m_fd = -1;
    QString m_path;
    qsizetype m_written = 0;
    bool m_cut = false;
};

} // namespace hostrune
