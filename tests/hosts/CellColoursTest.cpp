#include "HostsFixture.h"

#include "hosts/CellColours.h"
#include "hosts/MonitorTimer.h"

#include <QPalette>
#include <atomic>
#include <thread>

using namespace hostrune;
using namespace hostrune::test;

namespace {

constexpr qint32 kBlue = 0xFF0000;
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;

class CellColours : public HostsFixture {
protected:
    void SetUp() override {
        HostsFixture::SetUp();
        setListColours(Qt::black, Qt::white);
        for (int i = 0; i < 3; ++i) {
            addRows({{QStringLiteral("127.0.0.%1").arg(i + 1), QStringLiteral("u"), QString(), QStringLiteral("p")}});
        }
    }
    void setListColours(const QColor& text, const QColor& base) {
        QPalette palette = m_list->palette();
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Base, base);
        m_list->setPalette(palette);
    }
    QList<std::tuple<int, int, qint32, qint32>> table() const {
        QList<std::tuple<int, int, qint32, qint32>> result;
        for (const CellColour& c : CellColourTable(&m_model).entries()) {
            result.append({c.row, c.column, c.textColour, c.backColour});
        }
        return result;
    }
};

TEST(ColourValues, AreWindowsOrderBlueGreenRed) {
    EXPECT_EQ(toColourValue(QColor(0, 0, 255)), kBlue);
    EXPECT_EQ(toColourValue(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(fromColourValue(0x563412), QColor(0x12, 0x34, 0x56));
}

TEST_F(CellColours, OnlyCellsThatDifferFromTheListKeepAnEntry) {
    setCellColour(m_list, &m_model, 1, 2, kBlack, kWhite); // offline on black-on-white: no entry
    EXPECT_TRUE(table().isEmpty());
    setCellColour(m_list, &m_model, 2, 2, kBlue, kWhite);
    setCellColour(m_list, &m_model, 2, 2, kBlue, kWhite); // a second online result: still one entry
    setCellColour(m_list, &m_model, 0, 2, kBlue, kWhite);
    using Entry = std::tuple<int, int, qint32, qint32>;
    EXPECT_EQ(table(), (QList<Entry>{{0, 2, kBlue, kWhite}, {2, 2, kBlue, kWhite}}));
    EXPECT_EQ(m_model.data(m_model.index(2, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(m_model.data(m_model.index(2, 1), Qt::ForegroundRole).isValid());

    setCellColour(m_list, &m_model, 2, 2, kBlack, kWhite); // back offline: the entry goes
    EXPECT_EQ(table(), (QList<Entry>{{0, 2, kBlue, kWhite}}));

    // The list's own colours come from its palette: on a grey-text list, black is a colour of its own.
    setListColours(QColor(0x33, 0x33, 0x33), Qt::white);
    EXPECT_EQ(listTextColour(m_list), 0x333333);
    setCellColour(m_list, &m_model, 1, 2, kBlack, kWhite);
    EXPECT_EQ(table(), (QList<Entry>{{0, 2, kBlue, kWhite}, {1, 2, kBlack, kWhite}}));
}

TEST_F(CellColours, ColoursMoveWithTheirRowWhenARowAboveIsDeleted) {
    setCellColour(m_list, &m_model, 1, 2, kBlue, kWhite);
    setCellColour(m_list, &m_model, 2, 2, 0x0000FF, 0xEEEEEE);
    selectRow(0);
    deleteSelectedHost(context());
    ASSERT_EQ(m_model.rowCount(), 2);
    using Entry = std::tuple<int, int, qint32, qint32>;
    EXPECT_EQ(table(), (QList<Entry>{{0, 2, kBlue, kWhite}, {1, 2, 0x0000FF, 0xEEEEEE}}));
    EXPECT_EQ(CellColourTable(&m_model).find(0, 2)->textColour, kBlue);
    EXPECT_FALSE(CellColourTable(&m_model).find(2, 2).has_value());

    // After "全部删除" new rows start in the list's own colours.
    deleteAllHosts(context());
    addRows({{QStringLiteral("127.0.0.7"), QStringLiteral("u"), QString(), QStringLiteral("p")}});
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(CellColours, WorkerThreadsColourCellsAndSetTheTimerThroughTheGuiThread) {
    std::atomic<bool> done = false;
    qsizetype seenFromWorker = -1;
    std::thread worker([&] {
        for (int pass = 0; pass < 50; ++pass) {
            for (int row = 0; row < 3; ++row) {
                const bool online = (row + pass) % 2 == 0;
                setCellColour(m_list, &m_model, row, 2, online ? kBlue : kBlack, kWhite);
            }
        }
        setTimerPeriod(m_timer, kMonitorSteadyPeriod);
        rearmMonitor(m_timer);
        seenFromWorker = CellColourTable(&m_model).entries().size();
        done = true;
    });
    // The GUI thread keeps drawing while the worker changes the colours.
    while (!done) {
        m_list->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    worker.join();
    using Entry = std::tuple<int, int, qint32, qint32>;
    // In the last pass only row 1 is online, so only row 1 keeps an entry.
    EXPECT_EQ(seenFromWorker, 1);
    EXPECT_EQ(table(), (QList<Entry>{{1, 2, kBlue, kWhite}}));
    EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
    EXPECT_TRUE(m_timer->isActive());
}

} // namespace
