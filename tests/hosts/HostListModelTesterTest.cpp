#include "hosts/HostListModel.h"
#include "hosts/HostListProxy.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

// Collects what Qt's model tester finds wrong (its warnings, category "qt.modeltest") while it lives.
class ModelTesterComplaints {
public:
    ModelTesterComplaints() : m_previous(qInstallMessageHandler(&collect)) { s_complaints = &m_complaints; }
    ~ModelTesterComplaints() {
        qInstallMessageHandler(m_previous);
        s_complaints = nullptr;
    }
    const QStringList& all() const { return m_complaints; }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (s_complaints != nullptr && type != QtDebugMsg && type != QtInfoMsg &&
            qstrcmp(context.category, "qt.modeltest") == 0) {
            s_complaints->append(message);
        }
    }

    static inline QStringList* s_complaints = nullptr;
    QStringList m_complaints;
    QtMessageHandler m_previous;
};

HostEntry host(const QString& address, const QString& user = {}, const QString& password = {}) {
    return HostEntry{address, user, {}, password};
}

} // namespace

// Qt's own checks of a model (index, parent, row counts and the signals around every change) hold through what
// the window does to the list: adding, loading, editing, deleting one row and all of them; also behind the
// filtering and sorting proxy the list view shows it through, while the filter and the sorted column change.
TEST(HostListModel, PassesQtsModelTester) {
    ModelTesterComplaints complaints;
    HostListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    HostListProxy sorted;
    sorted.setSourceModel(&model);
    sorted.sort(HostListModel::AddressColumn);
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::Warning);

    const int row = model.appendRow();
    model.writeCell(row, HostListModel::AddressColumn, QStringLiteral("127.0.0.9"));
    model.writeCell(row, HostListModel::UserNameColumn, QStringLiteral("administrator"));
    model.writeCell(row, HostListModel::PasswordColumn, QStringLiteral("pw"));
    model.appendRows({host("127.0.0.3", "u"), host("127.0.0.1"), host("127.0.0.2", "", "p")});
    model.appendRows({});
    model.updateHost(1, host("127.0.0.8", "v", "q"));
    sorted.setFilterText(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(sorted.rowCount(), 1);
    model.appendRows({host("127.0.0.10"), host("127.0.0.11", "x")});
    EXPECT_EQ(sorted.rowCount(), 3);
    sorted.sort(HostListModel::UserNameColumn, Qt::DescendingOrder);
    model.updateHost(4, host("127.0.0.10", "a"));
    sorted.setFilterText({});
    model.deleteRow(5);
    model.deleteRow(4);
    sorted.sort(HostListModel::AddressColumn);
    model.deleteRow(0);
    model.deleteRow(2);
    model.deleteRow(7); // no such row
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(sorted.rowCount(), 2);
    model.deleteAll();
    model.deleteAll();
    model.appendRows({host("127.0.0.4"), host("127.0.0.5")});

    EXPECT_TRUE(complaints.all().isEmpty()) << complaints.all().join(QStringLiteral("\n")).toStdString();
}
