#include "shell/StoreMessages.h"

#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace hostrune {

QStringList loadMessages(const HostStoreLoad& load) {
    QStringList messages;
    if (load.result == HostStoreLoad::Result::SetAside || load.result == HostStoreLoad::Result::Stuck) {
        const QString where =
            load.blocksSaves
                ? QCoreApplication::translate("StoreMessages", "它无法移开；为保护其中的主机，本次运行不会覆盖它。")
                : QCoreApplication::translate("StoreMessages", "原文件已另存为：\r\n") + load.setAsidePath;
        const QString what =
            load.foreignLinkOwner
                ? QCoreApplication::translate("StoreMessages",
                                              "配置文件Remote.db是其他用户（uid "
                                              "%1）放置的链接，不会读取或写入它指向的文件，本次以空列表启动。\r\n")
                      .arg(*load.foreignLinkOwner)
            : load.damaged
                ? QCoreApplication::translate("StoreMessages",
                                              "配置文件Remote.db已损坏（校验值不符），本次以空列表启动。\r\n")
                : QCoreApplication::translate("StoreMessages", "配置文件Remote.db无法读取，本次以空列表启动。\r\n");
        messages << what + where;
    }
    if (load.savesGoElsewhere) {
        messages << QCoreApplication::translate("StoreMessages",
                                                "配置文件无法写入：\r\n%1\r\n主机列表从现在起保存到：\r\n%2")
                        .arg(QDir::toNativeSeparators(load.loadPath), QDir::toNativeSeparators(load.savePath));
    }
    return messages;
}

QString saveFailureText(const HostStoreSave& saved) {
    const QString reason =
        saved.result == HostStoreSave::Result::Refused
            ? QCoreApplication::translate("StoreMessages", "原配置文件无法读取也无法移开，为保护其中的主机，未覆盖它。")
            : saved.error;
    return QCoreApplication::translate("StoreMessages", "保存失败：") + reason + QStringLiteral("\r\n") +
           QDir::toNativeSeparators(saved.path);
}

QString backupOffer(const HostStoreLoad& load, const QString& backup) {
    const QString written = QFileInfo(backup).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QCoreApplication::translate(
               "StoreMessages", "配置文件Remote.db已损坏（校验值不符），原文件已另存为：\r\n%1\r\n\r\n"
                                "是否改为载入备份：\r\n%2\r\n（保存于%3）\r\n确定：载入这个备份；取消：以空列表启动。")
        .arg(QDir::toNativeSeparators(load.setAsidePath), QDir::toNativeSeparators(backup), written);
}

void tellLoadOutcome(const HostStoreLoad& load) {
    for (const QString& message : loadMessages(load)) {
        prompts().messageBox(message, Prompts::Buttons::Ok);
    }
}

void loadTelling(HostStore& store) {
    tellLoadOfferingBackups(store, store.load());
}

void tellLoadOfferingBackups(HostStore& store, const HostStoreLoad& load) {
    if (!load.damaged || load.backups.isEmpty() || load.setAsidePath.isEmpty()) {
        tellLoadOutcome(load);
        return;
    }
    // Newest first; a backup that does not read either leads to the next one.
    for (const QString& backup : load.backups) {
        if (prompts().messageBox(backupOffer(load, backup), Prompts::Buttons::OkCancel) != Prompts::Ok) {
            return;
        }
        if (const std::optional<int> hosts = store.loadBackup(backup)) {
            prompts().messageBox(QCoreApplication::translate(
                                     "StoreMessages", "已从备份载入%1台主机：\r\n%2\r\n下次保存时写入Remote.db。")
                                     .arg(*hosts)
                                     .arg(QDir::toNativeSeparators(backup)),
                                 Prompts::Buttons::Ok);
            return;
        }
        prompts().messageBox(QCoreApplication::translate("StoreMessages", "备份也无法读取：\r\n") +
                                 QDir::toNativeSeparators(backup),
                             Prompts::Buttons::Ok);
    }
    prompts().messageBox(QCoreApplication::translate("StoreMessages", "没有能读取的备份，本次以空列表启动。"),
                         Prompts::Buttons::Ok);
}

HostStoreSave saveNowTelling(HostStore& store) {
    const HostStoreSave saved = store.save();
    if (!saved.ok()) {
        prompts().messageBox(saveFailureText(saved), Prompts::Buttons::Ok);
    }
    return saved;
}

QString savedNote(const HostStoreSave& saved, const QDateTime& at) {
    return QCoreApplication::translate("StoreMessages", "已保存 %1 个主机（%2）")
        .arg(saved.hostCount)
        .arg(at.toString(QStringLiteral("HH:mm:ss")));
}

bool saveBeforeExitAsking(HostStore& store) {
    enum Choice { Retry, SaveElsewhere, LeaveUnsaved, Back };
    const QStringList choices{QCoreApplication::translate("StoreMessages", "重试"),
                              QCoreApplication::translate("StoreMessages", "另存为..."),
                              QCoreApplication::translate("StoreMessages", "不保存退出"),
                              QCoreApplication::translate("StoreMessages", "返回")};
    HostStoreSave saved = store.saveAtExit();
    while (!saved.ok()) {
        const QString text =
            saveFailureText(saved) + QCoreApplication::translate("StoreMessages",
                                                                 "\r\n\r\n主机列表还没有保存，程序暂不退出。\r\n"
                                                                 "可以重试、把主机另存到别的文件，或者不保存就退出。");
        switch (prompts().choiceBox(text, choices)) {
        case Retry:
            saved = store.saveAtExit();
            break;
        case SaveElsewhere: {
            const std::optional<QString> path =
                prompts().saveFile(QCoreApplication::translate("StoreMessages", "另存主机列表"),
                                   QCoreApplication::translate("StoreMessages", "Remote.db (*.db);;所有文件 (*)"),
                                   HostStore::elsewhereSuggestion());
            if (!path) {
                break;
            }
            saved = store.saveElsewhere(*path);
            if (saved.ok()) {
                prompts().messageBox(
                    QCoreApplication::translate("StoreMessages", "主机列表已保存到：\r\n") +
                        QDir::toNativeSeparators(*path) +
                        QCoreApplication::translate("StoreMessages", "\r\n下次启动前，请把它放回：\r\n") +
                        QDir::toNativeSeparators(store.location().savePath),
                    Prompts::Buttons::Ok);
            }
            break;
        }
        case LeaveUnsaved:
            if (prompts().messageBox(
                    QCoreApplication::translate("StoreMessages",
                                                "不保存就退出，上次保存之后添加、导入和修改的主机都会丢失。\r\n"
                                                "确定不保存就退出？"),
                    Prompts::Buttons::OkCancel) == Prompts::Ok) {
                store.leaveUnsaved();
                return true;
            }
            break;
        default:
            return false;
        }
    }
    return true;
}

std::unique_ptr<QProgressDialog> saveProgressWindow(QWidget* parent) {
    auto progress = std::make_unique<QProgressDialog>(
        QCoreApplication::translate("StoreMessages", "正在保存主机列表..."), QString(), 0, 0, parent);
    progress->setObjectName(QStringLiteral("保存进度"));
    progress->setWindowTitle(QStringLiteral("Hostrune"));
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    return progress;
}

void waitForSavesWithProgress(HostStore& store, QWidget* window) {
    store.setSaveWaiter([&store, window = QPointer<QWidget>(window)](const std::function<bool()>& written) {
        if (written()) {
            return;
        }
        // What the person does meanwhile would come after the save: the window takes no input until it is written.
        const bool wasEnabled = window && window->isEnabled();
        if (window) {
            window->setEnabled(false);
        }
        QEventLoop loop;
        const QMetaObject::Connection looked = QObject::connect(&store, &HostStore::saveWritten, &loop, [&] {
            if (written()) {
                loop.quit();
            }
        });
        std::unique_ptr<QProgressDialog> progress;
        QTimer later;
        later.setSingleShot(true);
        QObject::connect(&later, &QTimer::timeout, &loop, [&] {
            progress = saveProgressWindow(window);
            progress->show();
        });
        later.start(kSaveProgressDelayMs);
        if (!written()) {
            loop.exec();
        }
        QObject::disconnect(looked);
        if (window && wasEnabled) {
            window->setEnabled(true);
        }
    });
}

void saveAtEndTelling(HostStore& store) {
    const std::optional<HostStoreSave> saved = store.saveAtEnd();
    if (saved && !saved->ok()) {
        prompts().messageBox(saveFailureText(*saved), Prompts::Buttons::Ok);
    }
}

} // namespace hostrune
