#include "hosts/RowsInPieces.h"

#include <QList>
#include <QtGlobal>
#include <limits>

namespace hostrune {

namespace {

// What one piece may hold the window's thread, with room left below a frame's worth of the event loop's turn.
constexpr qint64 kPieceMs = 12;
// A piece of a million-row list lays out again in about 20 ms on a 2-core machine; the piece itself stays well
// below the rest of the frame.
constexpr int kLargestPiece = 30000;
int g_firstPieceRows = 5000;
// The runs there are, on the window's thread.
QList<RowsInPieces*> g_runs;

} // namespace

RowsInPieces::RowsInPieces(std::function<bool(int maxRows)> append, AtEnd atEnd, QObject* parent)
    : QObject(parent), m_append(std::move(append)), m_atEnd(atEnd) {
    g_runs.append(this);
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, [this] {
        // The views' turn after a piece has passed: the next piece comes on a turn of its own.
        if (!m_viewsHadTheirTurn) {
            m_viewsHadTheirTurn = true;
            m_next.start();
            return;
        }
        appendPiece();
    });
}

RowsInPieces::~RowsInPieces() {
    g_runs.removeOne(this);
}

void RowsInPieces::finishAllNow() {
    for (RowsInPieces* run : QList<RowsInPieces*>(g_runs)) {
        if (run->m_atEnd == AtEnd::Finish && g_runs.contains(run)) {
            run->finishNow();
        }
    }
}

void RowsInPieces::setFirstPieceRows(int rows) {
    g_firstPieceRows = qMax(1, rows);
}

void RowsInPieces::start() {
    m_running = true;
    m_pieceRows = g_firstPieceRows;
    m_appended = 0;
    appendPiece();
}

void RowsInPieces::appendPiece() {
    if (!m_running) {
        return;
    }
    m_clock.start();
    if (!m_append(m_pieceRows)) {
        finish();
        return;
    }
    m_appended += m_pieceRows;
    // The next piece is as large as fits in the time, from the rate of this one, growing at most fourfold. Each piece
    // also costs the views a pass over every row there is (the tree view lays out all its rows again), so the pieces
    // never shrink below a third of the rows in so far: a million rows come in a few dozen pieces, not in hundreds.
    const qint64 took = qMax<qint64>(1, m_clock.elapsed());
    const qint64 fits = qMax(qint64(m_pieceRows) * kPieceMs / took, m_appended / 3);
    m_pieceRows = int(qBound<qint64>(g_firstPieceRows < 5000 ? g_firstPieceRows : 500, fits,
                                     qMin<qint64>(kLargestPiece, qint64(m_pieceRows) * 4)));
    // The views lay their rows out on the next turn of the event loop (their timers were started during the piece):
    // the next piece waits for the turn after that, so a piece never runs on the same turn as a layout of all rows.
    m_viewsHadTheirTurn = false;
    m_next.start();
}

void RowsInPieces::finishNow() {
    if (!m_running) {
        return;
    }
    m_next.stop();
    while (m_append(std::numeric_limits<int>::max())) {
    }
    finish();
}

void RowsInPieces::finish() {
    m_running = false;
    m_next.stop();
    emit finished();
}

} // namespace hostrune
