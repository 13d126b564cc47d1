#include "hosts/HostCommands.h"

#include "core/HostListModel.h"
#include "hosts/AddHostWindow.h"
#include "hosts/EditHostWindow.h"
#include "hosts/HostImport.h"
#include "hosts/MonitorTimer.h"
#include "services/FileIo.h"
#include "services/Paths.h"
#include "services/Prompts.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QDir>
#include <QItemSelectionModel>

namespace hostrune {

namespace {

// The row of the host model behind an index of the view, through any sorting or filtering proxies.
int sourceRow(QModelIndex index) {
    while (index.isValid()) {
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (proxy == nullptr) {
            break;
        }
        index = proxy->mapToSource(index);
    }
    return index.isValid() ? index.row() : -1;
}

} // namespace

int selectedRow(const QAbstractItemView* list) {
    if (list == nullptr || list->selectionModel() == nullptr) {
        return -1;
    }
    const QItemSelectionModel* selection = list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current)) {
        return sourceRow(current);
    }
    // A current row that is not selected (after its neighbour was deleted) does not count.
    const QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? -1 : sourceRow(selected.first());
}

void openAddHost(const HostListContext& context) {
    AddHostWindow window(context);
    window.exec();
}

void openEditHost(const HostListContext& context) {
    if (selectedRow(context.list) == -1) {
        prompts().messageBox(QStringLiteral("您还没有选择要修改的主机！"), Prompts::Buttons::Ok);
        return;
    }
    EditHostWindow window(context);
    window.exec();
}

void deleteSelectedHost(const HostListContext& context) {
    if (selectedRow(context.list) == -1) {
        prompts().messageBox(QStringLiteral("您还没有选择要删除的主机！"), Prompts::Buttons::Ok);
        return;
    }
    if (prompts().messageBox(QStringLiteral("确定删除？"), Prompts::Buttons::OkCancel) != Prompts::Ok) {
        return;
    }
    // Deletions leave the monitor's rhythm alone; the row's colours go with it.
    if (context.model != nullptr) {
        context.model->deleteRow(selectedRow(context.list));
    }
    // The view would select the next row on its own; a second "删除主机" must not silently aim at another host.
    if (context.list != nullptr && context.list->selectionModel() != nullptr) {
        context.list->selectionModel()->clearSelection();
    }
}

void deleteAllHosts(const HostListContext& context) {
    if (prompts().messageBox(QStringLiteral("确定删除全部主机信息？"), Prompts::Buttons::OkCancel) != Prompts::Ok) {
        return;
    }
    if (context.model != nullptr) {
        context.model->deleteAll();
    }
}

void refreshHostList(const HostListContext& context) {
    if (context.list != nullptr) {
        context.list->viewport()->repaint();
    }
}

void importHosts(const HostListContext& context) {
    const std::optional<QString> path =
        prompts().openFile(QStringLiteral("批量导入主机信息"), QStringLiteral("*.txt"), desktopFolder());
    if (!path) {
        return;
    }
    const QString shownPath = QDir::toNativeSeparators(*path);
    const std::optional<QByteArray> bytes = readWholeFile(*path);
    QString problem;
    if (!bytes) {
        problem = QStringLiteral("无法读取文件“%1”，没有导入任何主机。").arg(shownPath);
    } else {
        const ImportResult result = parseImportFile(*bytes);
        if (!result.decoded.ok) {
            problem = QStringLiteral("文件“%1”第%2行含有无法识别的文字，没有导入任何主机。\n"
                                     "请把文件存为 UTF-8 或 GBK 编码后再导入。")
                          .arg(shownPath)
                          .arg(result.decoded.errorLine);
        } else if (context.model != nullptr && !result.entries.isEmpty()) {
            context.model->appendRows(result.entries);
        }
    }
    // Every confirmed dialog re-arms the monitor, also when nothing was added.
    rearmMonitor(context.monitorTimer);
    if (!problem.isEmpty()) {
        prompts().messageBox(problem, Prompts::Buttons::Ok);
    }
}

} // namespace hostrune
