#include "core/HostStore.h"
#include "core/RemoteDb.h"
#include "hosts/HostListModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace hostrune;

namespace {

HostEntry host(const QString& address) {
    return HostEntry{address, QStringLiteral("administrator"), {}, QStringLiteral("pw")};
}

class HostStoreModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Remote.db"));
    }

    QTemporaryDir m_dir;
    QString m_path;
    ConnectionSettings m_settings;
};

// The model shows the store's rows: those the load appends arrive as an insertion, and nothing counts as changed.
TEST_F(HostStoreModelTest, TheLoadedRowsArriveAsOneInsertion) {
    HostList list;
    list.append({host(QStringLiteral("127.0.0.1")), host(QStringLiteral("127.0.0.2"))});
    ConnectionSettings settings;
    applySettingsDefaults(settings);
    ASSERT_TRUE(saveRemoteDb(m_path, list, settings).ok);
    HostStore store(m_settings, RemoteDbLocation{m_path, m_path, false});
    HostListModel model(store);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    store.load();

    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.readCell(1, HostListModel::AddressColumn), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(&model.hosts(), &store.hosts());
    EXPECT_FALSE(store.isModified());
}

// Every edit through the model of what Remote.db keeps counts as a change; the status and the colours do not.
TEST_F(HostStoreModelTest, EditsOfSavedColumnsCountAsChangesStatusAndColoursDoNot) {
    HostStore store(m_settings, RemoteDbLocation{m_path, m_path, false});
    HostListModel model(store);
    store.load();
    model.appendRows({host(QStringLiteral("127.0.0.1")), host(QStringLiteral("127.0.0.2"))});
    ASSERT_TRUE(store.isModified());
    ASSERT_TRUE(store.save().ok());

    model.setStatus(0, HostStatus::Online);
    model.setStatus(1, HostStatus::Offline);
    model.setStatusOfRow(model.hosts().idOf(1), HostStatus::Checking);
    EXPECT_FALSE(store.isModified());

    const std::function<void()> edits[] = {
        [&] { model.appendRow(); },
        [&] { model.writeCell(0, HostListModel::AddressColumn, QStringLiteral("127.0.0.9")); },
        [&] { model.writeCell(0, HostListModel::UserNameColumn, QStringLiteral("运维")); },
        [&] { model.writeCell(0, HostListModel::PasswordColumn, QStringLiteral("new")); },
        [&] { model.updateHost(1, host(QStringLiteral("127.0.0.8"))); },
        [&] { model.deleteRow(0); },
        [&] { model.deleteAll(); },
    };
    int index = 0;
    for (const auto& edit : edits) {
        SCOPED_TRACE(index++);
        edit();
        EXPECT_TRUE(store.isModified());
        ASSERT_TRUE(store.save().ok());
        EXPECT_FALSE(store.isModified());
    }
    EXPECT_EQ(store.hosts().size(), 0);
}

} // namespace
