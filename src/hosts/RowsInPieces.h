#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace hostrune {

// Appends many rows to the host list a piece at a time, the event loop turning between pieces, so that a list of a
// million hosts arrives without holding the window: each piece is sized from the time the ones before took. A view
// over the model lays its rows out again after each piece, on a turn of the event loop of its own: the next piece
// waits for the turn after it.
class RowsInPieces : public QObject {
    Q_OBJECT
public:
    // What the end of the program does with rows still waiting: append them all before the exit save (an import, which
    // is saved whole), or leave them (a load: the file still holds them).
    enum class AtEnd { Finish, Leave };
    // `append(maxRows)` appends up to maxRows rows and returns true while more wait.
    explicit RowsInPieces(std::function<bool(int maxRows)> append, AtEnd atEnd, QObject* parent = nullptr);
    ~RowsInPieces() override;

    // Appends the first piece now and the rest from the event loop; finished comes after the last.
    void start();
    bool isRunning() const { return m_running; }
    // Appends everything still waiting at once: the end of the run does not wait for the event loop.
    void finishNow();
    // finishNow for every run made with AtEnd::Finish.
    static void finishAllNow();

    // The rows of the first piece (and the least of any piece); tests make it small to catch a run half way.
    static void setFirstPieceRows(int rows);

signals:
    void finished();

private:
    void appendPiece();
    void finish();

    std::function<bool(int)> m_append;
    QTimer m_next;
    QElapsedTimer m_clock;
    AtEnd m_atEnd;
    int m_pieceRows = 0;
    qint64 m_appended = 0;
    bool m_running = false;
    bool m_viewsHadTheirTurn = false;
};

} // namespace hostrune
