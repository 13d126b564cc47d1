#include "HostsFixture.h"

#include "hosts/MonitorTimer.h"

#include <QImage>
#include <QPalette>
#include <atomic>
#include <thread>

using namespace hostrune;
using namespace hostrune::test;

namespace {

class StatusColours : public HostsFixture {
protected:
    void SetUp() override {
        HostsFixture::SetUp();
        m_list->resize(600, 200);
        for (int i = 0; i < 3; ++i) {
            addRows({{QStringLiteral("127.0.0.%1").arg(i + 1), QStringLiteral("u"), {}, QStringLiteral("p")}});
        }
    }
    void setListColours(const QColor& text, const QColor& base) {
        QPalette palette = m_list->palette();
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Base, base);
        m_list->setPalette(palette);
    }
    QColor foreground(int row) const {
        return m_model.data(m_model.index(row, HostListModel::StatusColumn), Qt::ForegroundRole).value<QColor>();
    }
    // The colours the list really draws in the status cell of `row`, other than its background.
    QSet<QRgb> drawnInk(int row) {
        m_list->viewport()->repaint();
        const QImage image = m_list->viewport()->grab().toImage();
        const QRect cell =
            m_list->visualRect(m_model.index(row, HostListModel::StatusColumn)).intersected(image.rect());
        // The cell's background is what its first pixel shows; text never starts in the corner.
        const QRgb background = image.pixel(cell.topLeft()) & 0xFFFFFF;
        QSet<QRgb> ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                if (pixel != background) {
                    ink.insert(pixel);
                }
            }
        }
        return ink;
    }
};

// Black on a grey-text list is a colour of its own, and blue is blue: the view draws what the model says, whatever
// the list's palette.
TEST_F(StatusColours, TheListDrawsTheModelsColours) {
    setListColours(QColor(0x33, 0x33, 0x33), Qt::white);
    m_model.setStatus(0, HostStatus::Online);
    m_model.setStatus(1, HostStatus::Offline);
    m_model.setStatus(1, HostStatus::Offline); // a second result: nothing changes
    EXPECT_EQ(foreground(0), QColor(0, 0, 255));
    EXPECT_EQ(foreground(1), QColor(0, 0, 0));
    EXPECT_FALSE(foreground(2).isValid());

    const QSet<QRgb> online = drawnInk(0);
    const QSet<QRgb> offline = drawnInk(1);
    ASSERT_FALSE(online.isEmpty());
    ASSERT_FALSE(offline.isEmpty());
    // Text is drawn with smoothing; every pixel of it leans to its colour.
    for (QRgb pixel : online) {
        EXPECT_GT(qBlue(pixel), qRed(pixel)) << std::hex << pixel;
    }
    EXPECT_TRUE(offline.contains(0x000000));
    EXPECT_TRUE(drawnInk(2).isEmpty()); // no text before the first check
}

TEST_F(StatusColours, StatusMovesWithItsRowWhenARowAboveIsDeleted) {
    m_model.setStatus(1, HostStatus::Online);
    m_model.setStatus(2, HostStatus::Offline);
    selectRow(0);
    deleteSelectedHost(context());
    ASSERT_EQ(m_model.rowCount(), 2);
    EXPECT_EQ(foreground(0), QColor(0, 0, 255));
    EXPECT_EQ(foreground(1), QColor(0, 0, 0));

    // After "全部删除" new rows start in the list's own colours.
    deleteAllHosts(context());
    addRows({{QStringLiteral("127.0.0.7"), QStringLiteral("u"), {}, QStringLiteral("p")}});
    EXPECT_FALSE(foreground(0).isValid());
}

TEST_F(StatusColours, WorkerThreadsSetTheTimerThroughTheGuiThread) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        setTimerPeriod(m_timer, kMonitorSteadyPeriod);
        rearmMonitor(m_timer);
        done = true;
    });
    while (!done) {
        m_list->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    worker.join();
    EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
    EXPECT_TRUE(m_timer->isActive());
}

} // namespace
