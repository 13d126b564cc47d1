#include "shell/MainWindow.h"

#include "core/AddressRules.h"
#include "core/ConnectionSettings.h"
#include "core/HostStore.h"
#include "hosts/HostListModel.h"
#include "hosts/MonitorTimer.h"
#include "hosts/OnlineMonitor.h"
#include "launch/ConnectionFiles.h"
#include "launch/Launch.h"
#include "nettools/IpLookups.h"
#include "nettools/OutputPane.h"
#include "nettools/PingTest.h"
#include "nettools/PortProbe.h"
#include "nettools/ToolRun.h"
#include "services/Clock.h"
#include "services/Paths.h"
#include "shell/ClockText.h"
#include "shell/HelpTexts.h"
#include "shell/LaunchMessage.h"
#include "shell/LookupSettingsWindow.h"
#include "shell/ParametersWindow.h"
#include "shell/PasswordWindow.h"
#include "shell/Skin.h"
#include "shell/StartupLock.h"
#include "shell/StoreMessages.h"
#include "ui/DialogHelpers.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

namespace hostrune {

namespace {

// The client area below the menu bar; the controls sit at fixed places inside it.
constexpr int kClientWidth = 770;
constexpr int kClientHeight = 572;

QGroupBox* addToolGroup(QWidget* parent, const char* name, const QString& caption, int y, QLineEdit*& edit,
                        const char* editName, QPushButton*& button, const char* buttonName,
                        const QString& buttonCaption, int buttonX) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromUtf8(name));
    group->setGeometry(472, y, 288, 64);
    edit = new QLineEdit(group);
    edit->setObjectName(QString::fromUtf8(editName));
    edit->setGeometry(8, 24, 205, 24);
    button = new QPushButton(buttonCaption, group);
    button->setObjectName(QString::fromUtf8(buttonName));
    button->setGeometry(buttonX, 24, 56, 24);
    return group;
}

// The Chinese caption is the command's object name in every language.
QAction* addCommand(QMenu* menu, const char* caption) {
    QAction* action = menu->addAction(QCoreApplication::translate("MainWindow", caption));
    action->setObjectName(QString::fromUtf8(caption));
    return action;
}

QMenu* addMenu(QMenuBar* bar, const char* caption) {
    QMenu* menu = bar->addMenu(QCoreApplication::translate("MainWindow", caption));
    menu->setObjectName(QString::fromUtf8(caption));
    return menu;
}

} // namespace

MainWindow::MainWindow(ConnectionSettings& settings, const QString& remoteDbPath, QWidget* parent)
    : MainWindow(settings, RemoteDbLocation{remoteDbPath, remoteDbPath, false}, parent) {}

MainWindow::MainWindow(ConnectionSettings& settings, const RemoteDbLocation& location, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_store(new HostStore(settings, location)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Hostrune_V1.0Brellin版2015"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    move(50, 50);
    m_model = new HostListModel(*m_store, this);
    createControls();
    createMenus();
    // Children are deleted in the order they were added: the store goes after every model and view that reads it.
    m_store->setParent(this);
}

MainWindow::~MainWindow() {
    shutDown();
}

void MainWindow::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    m_hostList = new QTreeView(client);
    m_hostList->setObjectName(QStringLiteral("超级列表框1"));
    m_hostList->setGeometry(0, 8, 464, 536);
    m_hostList->setRootIsDecorated(false);
    m_hostList->setUniformRowHeights(true);
    m_hostList->setItemsExpandable(false);
    m_hostList->setAllColumnsShowFocus(true);
    m_hostList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hostList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_hostList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hostList->setAlternatingRowColors(true);
    // The status column takes up what the three columns leave of the list's width, so the header ends flush
    // with the list instead of leaving a blank strip; the hidden password column never counts as the last.
    m_hostList->header()->setStretchLastSection(true);
    m_hostList->header()->setSectionsMovable(false);
    // Sorting only reorders the view: the model keeps the order of loading and adding, which is the saved order.
    m_sortedHosts = new QSortFilterProxyModel(this);
    m_sortedHosts->setSourceModel(m_model);
    m_sortedHosts->setSortLocaleAware(true);
    m_hostList->setModel(m_sortedHosts);
    connect(m_hostList, &QTreeView::doubleClicked, this, &MainWindow::onHostDoubleClicked);
    // The view signals double-clicks on rows only; one below the rows must still say that no host is chosen.
    m_hostList->viewport()->installEventFilter(this);

    addToolGroup(client, "分组框1", QCoreApplication::translate("MainWindow", "Ping测试"), 8, m_pingEdit, "Ping_编辑框",
                 m_pingButton, "Ping_按钮", QStringLiteral("Ping"), 224);
    addToolGroup(client, "分组框2", QCoreApplication::translate("MainWindow", "Telnet测试"), 72, m_telnetEdit,
                 "Telnet_编辑框", m_telnetButton, "Telnet_按钮", QStringLiteral("Telnet"), 224);
    addToolGroup(client, "分组框3", QCoreApplication::translate("MainWindow", "网址定位Ip"), 136, m_domainEdit,
                 "域名IP_编辑框", m_domainButton, "查询网站IP_按钮", QCoreApplication::translate("MainWindow", "查询"),
                 224);
    addToolGroup(client, "分组框5", QCoreApplication::translate("MainWindow", "本机公网Ip"), 200, m_publicIpEdit,
                 "公网IP_编辑框", m_publicIpButton, "查询公网IP_按钮",
                 QCoreApplication::translate("MainWindow", "查询"), 226);

    auto* outputFrame = new QGroupBox(QCoreApplication::translate("MainWindow", "输出窗口"), client);
    outputFrame->setObjectName(QStringLiteral("分组框4"));
    outputFrame->setGeometry(472, 272, 288, 280);
    m_output = new QPlainTextEdit(client);
    m_output->setObjectName(QStringLiteral("输出_编辑框"));
    m_output->setGeometry(476, 296, 276, 240);
    m_output->setReadOnly(true);
    m_output->raise();
    auto* lookups = new IpLookups(this);
    wireLookups(lookups);

    auto* statusBar = new QStatusBar(client);
    statusBar->setObjectName(QStringLiteral("状态条1"));
    statusBar->setSizeGripEnabled(false);
    // Below the output frame, carrying the clock.
    statusBar->setGeometry(0, 552, kClientWidth, kClientHeight - 552);
    m_clockLabel = new QLabel(client);
    m_clockLabel->setObjectName(QStringLiteral("时间_透明标签"));
    m_clockLabel->setGeometry(7, 552, 209, 16);
    m_clockLabel->raise();
    // The monitor's counts, beside the clock.
    m_monitorLabel = new QLabel(client);
    m_monitorLabel->setObjectName(QStringLiteral("检测状态_标签"));
    m_monitorLabel->setGeometry(224, 552, 300, 16);
    m_monitorLabel->raise();
    // What the last "立即保存" wrote, at the right end.
    m_saveLabel = new QLabel(client);
    m_saveLabel->setObjectName(QStringLiteral("保存状态_标签"));
    m_saveLabel->setGeometry(530, 552, kClientWidth - 538, 16);
    m_saveLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_saveLabel->raise();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("时间_时钟"));
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::updateClock);
    m_monitorTimer = new QTimer(this);
    m_monitorTimer->setObjectName(QStringLiteral("检测是否在线_时钟"));
    m_monitor = new OnlineMonitor(m_model, m_monitorTimer, this);
    connect(m_monitor, &OnlineMonitor::countsChanged, this,
            [this](const MonitorCounts& counts) { m_monitorLabel->setText(monitorSummary(counts)); });

    m_toolRun = new ToolRun(m_output, this);
    connect(m_pingButton, &QPushButton::clicked, this, &MainWindow::onPingClicked);
    connect(m_telnetButton, &QPushButton::clicked, this, &MainWindow::onTelnetClicked);
    // A lookup clears the pane for its answer: a ping or probe still going must not write into it.
    connect(m_domainButton, &QPushButton::clicked, m_toolRun, &ToolRun::stop);
    connect(m_publicIpButton, &QPushButton::clicked, m_toolRun, &ToolRun::stop);
    // And the other way round: a lookup's late answer must not land in a ping's or probe's pane.
    connect(m_pingButton, &QPushButton::clicked, lookups, &IpLookups::abandon);
    connect(m_telnetButton, &QPushButton::clicked, lookups, &IpLookups::abandon);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void MainWindow::wireLookups(IpLookups* lookups) {
    // Each look-up button, with the box it reads and may answer in.
    struct LookupButton {
        LookupService service;
        QLineEdit* box;
        QPushButton* button;
    };
    const QList<LookupButton> buttons = {
        {LookupService::DomainIp, m_domainEdit, m_domainButton},
        {LookupService::PublicIp, m_publicIpEdit, m_publicIpButton},
    };
    for (const LookupButton& b : buttons) {
        connect(b.button, &QPushButton::clicked, lookups,
                [lookups, service = b.service, box = b.box] { lookups->start(service, box->text()); });
    }
    connect(lookups, &IpLookups::started, m_output, [this] { m_output->setPlainText(QString()); });
    connect(lookups, &IpLookups::answered, this,
            [this, buttons](LookupService service, LookupOutput output, const QString& text) {
                if (output == LookupOutput::Pane) {
                    appendToPane(m_output, text);
                    return;
                }
                for (const LookupButton& b : buttons) {
                    if (b.service == service) {
                        b.box->setText(text);
                    }
                }
            });
}

void MainWindow::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("菜单栏"));

    QMenu* hosts = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "主机管理"));
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "添加主机")), &QAction::triggered, this,
            [this] { openAddHost(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "修改主机")), &QAction::triggered, this,
            [this] { openEditHost(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "删除主机")), &QAction::triggered, this,
            [this] { deleteSelectedHost(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "全部删除")), &QAction::triggered, this,
            [this] { deleteAllHosts(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "批量导入")), &QAction::triggered, this, [this] {
        if (const std::optional<ImportReport> report = importHosts(hostContext())) {
            m_output->appendPlainText(importReportText(*report));
        }
    });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "刷新列表")), &QAction::triggered, this,
            [this] { refreshHostList(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "立即保存")), &QAction::triggered, this,
            [this] { saveNow(); });

    QMenu* parameters = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "连接参数"));
    connect(addCommand(parameters, QT_TRANSLATE_NOOP("MainWindow", "参数设置")), &QAction::triggered, this,
            [this] { openParametersWindow(m_settings, this); });
    connect(addCommand(parameters, QT_TRANSLATE_NOOP("MainWindow", "查询服务设置…")), &QAction::triggered, this,
            [this] {
                LookupSettingsWindow window(this);
                window.exec();
            });

    QMenu* lock = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "启动密码"));
    connect(addCommand(lock, QT_TRANSLATE_NOOP("MainWindow", "设置密码")), &QAction::triggered, this, [this] {
        PasswordWindow window(m_settings, this);
        window.exec();
    });
    connect(addCommand(lock, QT_TRANSLATE_NOOP("MainWindow", "取消密码启动")), &QAction::triggered, this,
            [this] { cancelStartupPassword(m_settings); });
    connect(addCommand(lock, QT_TRANSLATE_NOOP("MainWindow", "联系作者找回启动密码")), &QAction::triggered, this,
            &showRecoveryMessage);

    QMenu* help = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "使用方法"));
    connect(addCommand(help, QT_TRANSLATE_NOOP("MainWindow", "如何使用主机管理")), &QAction::triggered, this,
            &showHostHelp);
    connect(addCommand(help, QT_TRANSLATE_NOOP("MainWindow", "如何批量导入主机")), &QAction::triggered, this,
            &showImportHelp);
    connect(addCommand(help, QT_TRANSLATE_NOOP("MainWindow", "本软件简要说明(必读)")), &QAction::triggered, this,
            &showAbout);

    // Only the tray icon pops this one up; it never stands in the menu bar.
    m_trayMenu = new QMenu(QCoreApplication::translate("MainWindow", "托盘菜单"), this);
    m_trayMenu->setObjectName(QStringLiteral("托盘菜单"));
    connect(addCommand(m_trayMenu, QT_TRANSLATE_NOOP("MainWindow", "显示程序")), &QAction::triggered, this,
            &MainWindow::showMainWindow);
    connect(addCommand(m_trayMenu, QT_TRANSLATE_NOOP("MainWindow", "退出程序")), &QAction::triggered, this,
            &MainWindow::confirmExit);
}

bool MainWindow::initMainWindow() {
    adjustSkinAero(this);

    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/hostrune/tray.ico")), this);
    m_trayIcon->setObjectName(QStringLiteral("托盘图标"));
    m_trayIcon->setToolTip(displayText(QStringLiteral("Hostrune\r\nbyTavrel")));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::onTrayEvent);
    m_trayIcon->show();

    // The width is part of the fixed client area (770).
    m_pingEdit->setFocus();
    updateClock();
    m_clockTimer->start(1000);
    setTimerPeriod(m_monitorTimer, kMonitorRearmPeriod);

    m_hostList->header()->resizeSection(HostListModel::AddressColumn, 225);
    m_hostList->header()->resizeSection(HostListModel::UserNameColumn, 145);
    m_hostList->header()->resizeSection(HostListModel::StatusColumn, 80);
    // The password column is there for every row but never shown.
    m_hostList->header()->resizeSection(HostListModel::PasswordColumn, 0);
    m_hostList->setColumnHidden(HostListModel::PasswordColumn, true);
    // Until a header is clicked the rows stand in the order of loading and adding.
    m_hostList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_hostList->setSortingEnabled(true);

    m_importFolder = desktopFolder();
    loadTelling(*m_store);
    // Marked before the start-up password is asked: the monitor's timer already runs, and a pass that ends while the
    // question waits must not be overwritten afterwards.
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        m_model->setStatus(row, HostStatus::Checking);
    }

    if (!checkStartupPassword(m_settings)) {
        destroyWindow();
        return false;
    }
    m_startupLocked = false;

    show();
    return true;
}

void MainWindow::updateClock() {
    m_clockLabel->setText(clockText(currentLocalTime()));
}

void MainWindow::onPingClicked() {
    startPingTest(*m_toolRun, m_pingEdit->text());
}

void MainWindow::onTelnetClicked() {
    startPortProbe(*m_toolRun, probeTarget(m_telnetEdit->text()));
}

bool MainWindow::bringStartupQuestionToFront() {
    if (!m_startupLocked) {
        return false;
    }
    // The question (or a message shown before it) is the modal window of the moment; the main window stays hidden.
    if (QWidget* question = QApplication::activeModalWidget()) {
        question->setWindowState(question->windowState() & ~Qt::WindowMinimized);
        question->show();
        question->raise();
        question->activateWindow();
    }
    return true;
}

void MainWindow::onTrayEvent(QSystemTrayIcon::ActivationReason reason) {
    if (bringStartupQuestionToFront()) {
        return;
    }
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
        showMainWindow();
        break;
    case QSystemTrayIcon::Context:
        m_trayMenu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void MainWindow::showMainWindow() {
    if (bringStartupQuestionToFront()) {
        return;
    }
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
}

bool MainWindow::confirmCloseRequest() {
    return prompts().messageBox(QCoreApplication::translate("MainWindow", "确定要退出Hostrune？"),
                                Prompts::Buttons::OkCancel) == Prompts::Ok;
}

void MainWindow::confirmExit() {
    if (bringStartupQuestionToFront()) {
        return;
    }
    if (m_ending) {
        return;
    }
    bool asked = false;
    if (!closeOpenDialogsForExit(asked)) {
        return;
    }
    if (!asked && !confirmCloseRequest()) {
        return;
    }
    if (saveBeforeExitAsking(*m_store)) {
        destroyWindow();
    }
}

bool MainWindow::closeOpenDialogsForExit(bool& asked) {
    QList<QDialog*> open;
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isVisible()) {
            open.append(dialog);
        }
    }
    asked = !open.isEmpty();
    if (open.isEmpty()) {
        return true;
    }
    // The one on top is the last opened; its title names it to the user.
    QWidget* top = QApplication::activeModalWidget();
    QDialog* shown = qobject_cast<QDialog*>(top) && open.contains(static_cast<QDialog*>(top))
                         ? static_cast<QDialog*>(top)
                         : open.back();
    showMainWindow();
    shown->raise();
    shown->activateWindow();
    const QString question =
        QCoreApplication::translate("MainWindow", "“%1”窗口还没有关闭，其中的修改尚未确定。\r\n"
                                                  "确定：放弃这些修改并退出程序；取消：回到该窗口。")
            .arg(shown->windowTitle());
    if (prompts().messageBox(question, Prompts::Buttons::OkCancel) != Prompts::Ok) {
        return false;
    }
    // Innermost first, so each one's own handling finds its parent still there.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (*it && (*it)->isVisible()) {
            (*it)->reject();
        }
    }
    return true;
}

void MainWindow::destroyWindow() {
    if (m_ending) {
        return;
    }
    shutDown();
    hide();
    deleteLater();
}

void MainWindow::shutDown() {
    if (m_ending) {
        return;
    }
    m_ending = true;
    m_monitor->shutDown();
    m_toolRun->stop();
    saveAtEndTelling(*m_store);
    // Connection files no client has read (nor will now) hold a protected password: none outlives the run.
    removeConnectionFilesLeft();
    if (m_trayIcon) {
        m_trayIcon->hide();
    }
}

bool MainWindow::saveNow() {
    const HostStoreSave saved = saveNowTelling(*m_store);
    // A failure has had its message; an older "已保存" must not stay beside it.
    m_saveLabel->setText(saved.ok() ? savedNote(saved, currentLocalTime()) : QString());
    return saved.ok();
}

HostListContext MainWindow::hostContext() {
    return HostListContext{this, m_hostList, m_model, m_monitorTimer};
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    confirmExit();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A minimised window lives in the tray only, when there is a tray to bring it back from.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && m_trayAvailable()) {
        hide();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_hostList->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        !m_hostList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
        launchHost(std::nullopt);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onHostDoubleClicked() {
    const int row = selectedRow(m_hostList);
    launchHost(row == -1 ? std::nullopt : std::make_optional(m_model->entry(row)));
}

void MainWindow::launchHost(const std::optional<HostEntry>& host) {
    const QString target =
        host ? splitAddress(host->address).host + u':' + splitAddress(host->address).port : QString();
    // A host whose client is still starting gets no second client; one with a session may be opened again.
    const QString key = host ? target.toCaseFolded() + u'\n' + host->userName : QString();
    if (host && m_connecting.contains(key)) {
        m_output->appendPlainText(stillConnectingNote(target));
        return;
    }
    const quint64 launch = ++m_launches;
    // What the client tells comes later; it is written only while the window is still there.
    const auto settle = [self = QPointer<MainWindow>(this), key, launch] {
        if (self && self->m_connecting.value(key) == launch) {
            self->m_connecting.remove(key);
        }
    };
    const auto tell = [output = QPointer<QPlainTextEdit>(m_output)](const QString& note) {
        if (output && !note.isEmpty()) {
            output->appendPlainText(note);
        }
    };
    const LaunchResult result = launchSelectedHost(
        host, m_settings,
        [settle, tell, target](const ClientEnd& end) {
            settle();
            tell(clientEndNote(end, target));
        },
        [settle, tell, target](const ClientProgress& progress) {
            settle();
            tell(progressNote(progress, target));
        });
    if (result.status == LaunchResult::Status::Started) {
        m_output->appendPlainText(connectingNote(target));
        if (clientStarter().watchesSessions()) {
            m_connecting.insert(key, launch);
        }
    }
    // What the user should know but need not answer goes to the output pane.
    const QString note = protectionNote(result, result.target.address + u':' + result.target.port);
    if (!note.isEmpty()) {
        m_output->appendPlainText(note);
    }
    emit hostLaunched(result);
    const QString message = launchMessage(result);
    if (!message.isEmpty()) {
        prompts().messageBox(message, Prompts::Buttons::Ok);
    }
}

MainWindow::ConnectRequest MainWindow::connectToAddress(const QString& address) {
    if (m_startupLocked || m_ending) {
        return ConnectRequest::NotReady;
    }
    const int row = findHostByAddress(m_model->hosts().entries(), address);
    if (row < 0) {
        return ConnectRequest::NoSuchHost;
    }
    // Later, so the asking side has its answer before a message of the launch waits for the person.
    QTimer::singleShot(0, this, [this, host = m_model->entry(row)] { launchHost(host); });
    return ConnectRequest::Started;
}

} // namespace hostrune
