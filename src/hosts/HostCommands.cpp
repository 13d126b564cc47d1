#include "hosts/HostCommands.h"

#include "hosts/AddHostWindow.h"
#include "hosts/EditHostWindow.h"
#include "hosts/HostImport.h"
#include "hosts/HostListModel.h"
#include "hosts/MonitorTimer.h"
#include "hosts/RowsInPieces.h"
#include "hosts/SortAfterPieces.h"
#include "services/Paths.h"
#include "ui/Prompts.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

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

// Files from this size on are read on a worker thread behind a progress window; smaller ones take a moment.
constexpr qint64 kBackgroundImportBytes = 1024 * 1024;
// Named one by one up to this many; a file with more bad lines is in another encoding altogether.
constexpr int kSkippedLinesNamed = 20;

struct ImportOutcome {
    ImportFile::Status file = ImportFile::Status::Unreadable;
    ImportResult result;
    int sameAsExisting = 0; // countSameHosts against the rows there when the import began
};

ImportOutcome importNow(const QString& path, const HostList& existing) {
    ImportOutcome outcome;
    ImportFile file = readImportFile(path);
    outcome.file = file.status;
    if (file.status == ImportFile::Status::Read) {
        outcome.result = parseImportFile(file.bytes);
        outcome.sameAsExisting = countSameHosts(existing, outcome.result.entries);
    }
    return outcome;
}

// Appends the imported rows in pieces with the event loop turning between them. The end of the program meanwhile
// completes them at once before its save (RowsInPieces::finishAllNow), so an import is saved whole.
void appendImported(HostListModel* model, const QList<HostEntry>& entries) {
    const QPointer<HostListModel> target = model;
    model->reserveRows(entries.size());
    qsizetype from = 0;
    RowsInPieces pieces(
        [&](int maxRows) {
            if (!target) {
                return false;
            }
            const qsizetype count = qMin<qsizetype>(maxRows, entries.size() - from);
            target->appendRows(from == 0 && count == entries.size() ? entries : entries.mid(from, count));
            from += count;
            return from < entries.size();
        },
        RowsInPieces::AtEnd::Finish);
    pieces.start();
    if (pieces.isRunning()) {
        QEventLoop loop;
        QObject::connect(&pieces, &RowsInPieces::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // A loop ended from outside (the program is ending) leaves the rest to be appended now.
        pieces.finishNow();
    }
}

// Reads and parses on a worker thread while a progress window shows how far it got; the window can cancel it,
// and the main window keeps answering (repainting, the tray) all along.
ImportOutcome importWithProgress(const QString& path, QWidget* window, const HostList& existing) {
    ImportOutcome outcome;
    std::atomic<qsizetype> done{0};
    std::atomic<qsizetype> total{1};
    std::atomic<bool> cancel{false};
    QProgressDialog progress(QCoreApplication::translate("HostCommands", "正在导入主机..."),
                             QCoreApplication::translate("HostCommands", "取消"), 0, 1000, window);
    progress.setObjectName(QStringLiteral("导入进度"));
    progress.setWindowTitle(QCoreApplication::translate("HostCommands", "批量导入"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Closed in any way, also by an exit from the tray, the import stops and adds nothing.
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
    QObject::connect(&progress, &QDialog::rejected, [&] { cancel = true; });
    progress.setValue(0);
    progress.show();

    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ImportFile file = readImportFile(path);
        outcome.file = file.status;
        if (file.status == ImportFile::Status::Read) {
            outcome.result = parseImportFile(file.bytes, [&](qsizetype bytesDone, qsizetype bytesTotal) {
                done = bytesDone;
                total = qMax<qsizetype>(1, bytesTotal);
                return !cancel.load();
            });
            if (!outcome.result.cancelled) {
                outcome.sameAsExisting = countSameHosts(existing, outcome.result.entries);
            }
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, [&] {
        if (!cancel) {
            progress.setValue(int(done.load() * 1000 / total.load()));
        }
    });
    update.start(50);
    worker->start();
    loop.exec();
    worker->wait();
    update.stop();
    if (cancel) {
        outcome.result.cancelled = true;
    }
    progress.hide();
    return outcome;
}

// The line numbers one by one up to kSkippedLinesNamed, then how many there are in all.
QString lineNumbers(const QList<qsizetype>& lines) {
    QStringList numbers;
    for (qsizetype line : lines) {
        if (numbers.size() == kSkippedLinesNamed) {
            break;
        }
        numbers << QString::number(line);
    }
    QString text = numbers.join(QCoreApplication::translate("HostCommands", "、"));
    if (lines.size() > kSkippedLinesNamed) {
        text += QCoreApplication::translate("HostCommands", "等共%1").arg(lines.size());
    }
    return text;
}

QString skippedLinesText(const QString& shownPath, const ImportResult& result) {
    const QString imported = result.entries.isEmpty() ? QCoreApplication::translate("HostCommands", "没有导入任何主机。")
                                                      : QCoreApplication::translate("HostCommands", "其余的行已导入，共%1个主机。").arg(result.entries.size());
    const QString tooLong =
        QCoreApplication::translate("HostCommands", "第%1行的服务器IP或用户名超过%2个字符，").arg(lineNumbers(result.tooLongLines)).arg(kHostFieldMaxLength);
    if (result.skippedLines.isEmpty()) {
        return QCoreApplication::translate("HostCommands", "文件“%1”").arg(shownPath) + tooLong + QCoreApplication::translate("HostCommands", "已跳过；") + imported;
    }
    QString text = QCoreApplication::translate("HostCommands", "文件“%1”第%2行含有无法识别的文字或空字符，已跳过；%3\n"
                      "请把文件存为 UTF-8 或 GBK 编码后再导入这些行。")
                       .arg(shownPath, lineNumbers(result.skippedLines), imported);
    if (!result.tooLongLines.isEmpty()) {
        text += QStringLiteral("\n") + tooLong + QCoreApplication::translate("HostCommands", "也已跳过。");
    }
    return text;
}

} // namespace

QString deleteQuestion(const HostEntry& host) {
    if (host.userName.isEmpty()) {
        return QCoreApplication::translate("HostCommands", "确定删除 %1？").arg(host.address);
    }
    return QCoreApplication::translate("HostCommands", "确定删除 %1（%2）？").arg(host.address, host.userName);
}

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
    AddHostWindow window(context.window, context.monitorTimer);
    if (window.exec() == QDialog::Accepted && context.model != nullptr) {
        context.model->appendRows({window.entry()});
    }
}

void openEditHost(const HostListContext& context) {
    if (selectedRow(context.list) == -1) {
        prompts().messageBox(QCoreApplication::translate("HostCommands", "您还没有选择要修改的主机！"),
                             Prompts::Buttons::Ok);
        return;
    }
    const int row = selectedRow(context.list);
    const HostEntry host = context.model != nullptr ? context.model->entry(row) : HostEntry{};
    // The row is found again by its id when the dialog closes, wherever sorting has put it in the view.
    const quint64 id = context.model != nullptr ? context.model->hosts().idOf(row) : 0;
    EditHostWindow window(context.window, context.monitorTimer, host);
    if (window.exec() == QDialog::Accepted && context.model != nullptr) {
        // The status column keeps its last result until the next pass.
        context.model->updateHost(context.model->hosts().rowOf(id), window.entry());
    }
}

void deleteSelectedHost(const HostListContext& context) {
    if (selectedRow(context.list) == -1) {
        prompts().messageBox(QCoreApplication::translate("HostCommands", "您还没有选择要删除的主机！"),
                             Prompts::Buttons::Ok);
        return;
    }
    const int row = selectedRow(context.list);
    const HostEntry host = context.model != nullptr ? context.model->entry(row) : HostEntry{};
    // The question names the host, so the answer deletes that host, wherever the rows have moved meanwhile.
    const quint64 id = context.model != nullptr ? context.model->hosts().idOf(row) : 0;
    if (prompts().messageBox(deleteQuestion(host), Prompts::Buttons::OkCancel) != Prompts::Ok) {
        return;
    }
    // Deletions leave the monitor's rhythm alone; the row's colours go with it.
    if (context.model != nullptr) {
        context.model->deleteRow(context.model->hosts().rowOf(id));
    }
    // The view would select the next row on its own; a second "删除主机" must not silently aim at another host.
    if (context.list != nullptr && context.list->selectionModel() != nullptr) {
        context.list->selectionModel()->clearSelection();
    }
}

void deleteAllHosts(const HostListContext& context) {
    if (prompts().messageBox(QCoreApplication::translate("HostCommands", "确定删除全部主机信息？"),
                             Prompts::Buttons::OkCancel) != Prompts::Ok) {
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

std::optional<ImportReport> importHosts(const HostListContext& context) {
    const std::optional<QString> path = prompts().openFile(
        QCoreApplication::translate("HostCommands", "批量导入主机信息"), QStringLiteral("*.txt"), desktopFolder());
    if (!path) {
        return std::nullopt;
    }
    const QString shownPath = QDir::toNativeSeparators(*path);
    const QFileInfo info(*path);
    // The rows there now, shared with the worker that compares the new ones with them.
    HostList existing = context.model != nullptr ? context.model->hosts() : HostList();
    const QPointer<QTimer> monitorTimer = context.monitorTimer;
    ImportOutcome outcome = info.isFile() && info.size() >= kBackgroundImportBytes
                                ? importWithProgress(*path, context.window, existing)
                                : importNow(*path, existing);
    // Let go before rows are added, which would otherwise copy the list's last block.
    existing = HostList();
    QString problem;
    std::optional<ImportReport> report;
    switch (outcome.file) {
    case ImportFile::Status::NotAFile:
        problem = QCoreApplication::translate("HostCommands", "“%1”不是普通文件，没有导入任何主机。").arg(shownPath);
        break;
    case ImportFile::Status::TooLarge:
        problem = QCoreApplication::translate(
                      "HostCommands", "文件“%1”超过%2 MB，没有导入任何主机。\n请把主机分到几个较小的文件里再导入。")
                      .arg(shownPath)
                      .arg(kImportSizeLimit / (1024 * 1024));
        break;
    case ImportFile::Status::Unreadable:
        problem = QCoreApplication::translate("HostCommands", "无法读取文件“%1”，没有导入任何主机。").arg(shownPath);
        break;
    case ImportFile::Status::Read:
        if (outcome.result.cancelled) {
            break;
        }
        report.emplace();
        report->imported = int(outcome.result.entries.size());
        report->skippedLines =
            outcome.result.skippedLines + outcome.result.incompleteLines + outcome.result.tooLongLines;
        std::sort(report->skippedLines.begin(), report->skippedLines.end());
        if (context.model != nullptr) {
            report->sameAsExisting = outcome.sameAsExisting;
            SortAfterPieces order(context.list, outcome.result.entries.size());
            appendImported(context.model, outcome.result.entries);
            order.finish();
        }
        if (!outcome.result.skippedLines.isEmpty() || !outcome.result.tooLongLines.isEmpty()) {
            problem = skippedLinesText(shownPath, outcome.result);
        }
        releaseOffThread(std::move(outcome.result.entries));
        break;
    }
    // Every confirmed dialog re-arms the monitor, also when nothing was added.
    if (monitorTimer) {
        rearmMonitor(monitorTimer);
    }
    if (!problem.isEmpty()) {
        prompts().messageBox(problem, Prompts::Buttons::Ok);
    }
    return report;
}

QString importReportText(const ImportReport& report) {
    QString skipped = QString::number(report.skippedLines.size());
    if (!report.skippedLines.isEmpty()) {
        QStringList numbers;
        for (qsizetype line :
             report.skippedLines.first(qMin<qsizetype>(report.skippedLines.size(), kSkippedLinesNamed))) {
            numbers << QString::number(line);
        }
        const QString more = report.skippedLines.size() > kSkippedLinesNamed ? QStringLiteral("…") : QString();
        skipped += QCoreApplication::translate("HostCommands", " 行（第 %1%2 行）")
                       .arg(numbers.join(QCoreApplication::translate("HostCommands", "、")), more);
    } else {
        skipped += QCoreApplication::translate("HostCommands", " 行");
    }
    return QCoreApplication::translate("HostCommands", "导入 %1 个主机，跳过 %2，其中 %3 个与已有主机相同")
        .arg(report.imported)
        .arg(skipped)
        .arg(report.sameAsExisting);
}

} // namespace hostrune
