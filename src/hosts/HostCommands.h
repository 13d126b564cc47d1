#pragma once

#include <QList>
#include <QString>
#include <optional>

class QAbstractItemView;
class QTimer;
class QWidget;

namespace hostrune {

class HostListModel;
struct HostEntry;

// What the host commands work on: the main window, its host list view (showing `model`) and the
// monitor timer that a change re-arms.
struct HostListContext {
    QWidget* window = nullptr;
    QAbstractItemView* list = nullptr;
    HostListModel* model = nullptr;
    QTimer* monitorTimer = nullptr;
};

// The selected row of the list, -1 when none.
int selectedRow(const QAbstractItemView* list);

// The question before a host is deleted; it names the host by its address and user name.
QString deleteQuestion(const HostEntry& host);

// Handlers of the menu "主机管理".
void openAddHost(const HostListContext& context);
void openEditHost(const HostListContext& context);
void deleteSelectedHost(const HostListContext& context);
void deleteAllHosts(const HostListContext& context);
void refreshHostList(const HostListContext& context);
// What an import did: the hosts it added, the 1-based numbers of the lines that gave no host (empty lines aside),
// and how many of the added hosts were there already (countSameHosts); they are added all the same.
struct ImportReport {
    int imported = 0;
    QList<qsizetype> skippedLines;
    int sameAsExisting = 0;
};
// "批量导入". Nothing when no file was read: the dialog or the progress window was cancelled, or the file refused
// (which a message has told).
std::optional<ImportReport> importHosts(const HostListContext& context);
// "导入 N 个主机，跳过 M 行（第 a、b… 行），其中 K 个与已有主机相同"; the line numbers only when lines were skipped,
// and at most the first twenty.
QString importReportText(const ImportReport& report);

} // namespace hostrune
