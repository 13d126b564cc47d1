#include "shell/MainWindow.h"

#include "core/AddressRules.h"
#include "core/ConnectionSettings.h"
#include "core/HostStore.h"
#include "hosts/HostListModel.h"
#include "hosts/HostListProxy.h"
#include "hosts/MonitorTimer.h"
#include "hosts/OnlineMonitor.h"
#include "hosts/RowsInPieces.h"
#include "hosts/SortAfterPieces.h"
#include "launch/ConnectionFiles.h"
#include "launch/Launch.h"
#include "nettools/IpLookups.h"
#include "nettools/OutputPane.h"
#include "nettools/PingTest.h"
#include "nettools/PortProbe.h"
#include "nettools/ToolRun.h"
#include "services/Clock.h"
#include "services/Paths.h"
#include "shell/AnchorLayout.h"
#include "shell/ClockText.h"
#include "shell/HelpTexts.h"
#include "shell/LaunchMessage.h"
#include "shell/LookupSettingsWindow.h"
#include "shell/ParametersWindow.h"
#include "shell/PasswordWindow.h"
#include "shell/Skin.h"
#include "shell/StartupLock.h"
#include "shell/StoreMessages.h"
#include "shell/WindowMemory.h"
#include "ui/DialogHelpers.h"
#include "ui/FirstFrame.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

namespace hostrune {

namespace {

// The client area below the menu bar at the default size; the controls sit at fixed places inside it, and a larger
// window gives its extra room to the host list and the output pane.
constexpr int kClientWidth = 770;
constexpr int kClientHeight = 572;
constexpr QPoint kDefaultPosition(50, 50);
// A load still running after this long shows the window with its progress.
constexpr int kShowWhileLoadingMs = 200;

QGroupBox* addToolGroup(AnchorLayout* layout, const char* name, const QString& caption, int y, QLineEdit*& edit,
                        const char* editName, QPushButton*& button, const char* buttonName,
                        const QString& buttonCaption, int buttonX) {
    auto* group = new QGroupBox(caption, layout->parentWidget());
    group->setObjectName(QString::fromUtf8(name));
    layout->addWidget(group, QRect(472, y, 288, 64), AnchorLayout::FollowRight);
    edit = new QLineEdit(group);
    edit->setObjectName(QString::fromUtf8(editName));
    edit->setGeometry(8, 24, 205, 24);
    button = new QPushButton(buttonCaption, group);
    button->setObjectName(QString::fromUtf8(buttonName));
    button->setGeometry(buttonX, 24, 56, 24);
    return group;
}

// The caption with its accelerator letter, "主机管理(&H)".
QString withAccelerator(const QString& caption, char letter) {
    return caption + QStringLiteral("(&") + QLatin1Char(letter) + u')';
}

// The translated caption; a translation brings its own accelerator letters, or none, while the Chinese caption gets
// its letter in brackets.
QString menuCaption(const char* caption, char letter) {
    const QString translated = QCoreApplication::translate("MainWindow", caption);
    return translated == QString::fromUtf8(caption) ? withAccelerator(translated, letter) : translated;
}

// The Chinese caption is the command's object name in every language.
QAction* addCommand(QMenu* menu, const char* caption, char letter) {
    QAction* action = menu->addAction(menuCaption(caption, letter));
    action->setObjectName(QString::fromUtf8(caption));
    return action;
}

QMenu* addMenu(QMenuBar* bar, const char* caption, char letter) {
    QMenu* menu = bar->addMenu(menuCaption(caption, letter));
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
    move(kDefaultPosition);
    m_model = new HostListModel(*m_store, this);
    createControls();
    createMenus();
    // Children are deleted in the order they were added: the store goes after every model and view that reads it.
    m_store->setParent(this);
    waitForSavesWithProgress(*m_store, this);
}

MainWindow::~MainWindow() {
    // No event loop may turn inside the destructor: a save still to make is made here, on this thread.
    m_store->setSaveWaiter({});
    shutDown();
}

void MainWindow::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    auto* layout = new AnchorLayout(client, QSize(kClientWidth, kClientHeight));

    m_hostList = new QTreeView(client);
    m_hostList->setObjectName(QStringLiteral("超级列表框1"));
    layout->addWidget(m_hostList, QRect(0, 8, 464, 536), AnchorLayout::GrowWidth | AnchorLayout::GrowHeight);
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
    // Filtering and sorting only change the view: the model keeps the order of loading and adding, which is the saved
    // order, and every command maps the chosen row back to the model.
    m_shownHosts = new HostListProxy(this);
    m_shownHosts->setSourceModel(m_model);
    m_hostList->setModel(m_shownHosts);
    connect(m_hostList, &QTreeView::doubleClicked, this, &MainWindow::onHostDoubleClicked);
    // The view signals double-clicks on rows only; one below the rows must still say that no host is chosen.
    m_hostList->viewport()->installEventFilter(this);
    m_hostList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_hostList, &QWidget::customContextMenuRequested, this, &MainWindow::onHostContextMenu);

    addToolGroup(layout, "分组框1", QCoreApplication::translate("MainWindow", "Ping测试"), 8, m_pingEdit, "Ping_编辑框",
                 m_pingButton, "Ping_按钮", QStringLiteral("Ping"), 224);
    addToolGroup(layout, "分组框2", QCoreApplication::translate("MainWindow", "Telnet测试"), 72, m_telnetEdit,
                 "Telnet_编辑框", m_telnetButton, "Telnet_按钮", QStringLiteral("Telnet"), 224);
    addToolGroup(layout, "分组框3", QCoreApplication::translate("MainWindow", "网址定位Ip"), 136, m_domainEdit,
                 "域名IP_编辑框", m_domainButton, "查询网站IP_按钮", QCoreApplication::translate("MainWindow", "查询"),
                 224);
    addToolGroup(layout, "分组框5", QCoreApplication::translate("MainWindow", "本机公网Ip"), 200, m_publicIpEdit,
                 "公网IP_编辑框", m_publicIpButton, "查询公网IP_按钮",
                 QCoreApplication::translate("MainWindow", "查询"), 226);

    auto* outputFrame = new QGroupBox(QCoreApplication::translate("MainWindow", "输出窗口"), client);
    outputFrame->setObjectName(QStringLiteral("分组框4"));
    layout->addWidget(outputFrame, QRect(472, 272, 288, 280), AnchorLayout::FollowRight | AnchorLayout::GrowHeight);
    m_output = new QPlainTextEdit(client);
    m_output->setObjectName(QStringLiteral("输出_编辑框"));
    layout->addWidget(m_output, QRect(476, 296, 276, 240), AnchorLayout::FollowRight | AnchorLayout::GrowHeight);
    m_output->setReadOnly(true);
    m_output->raise();
    auto* lookups = new IpLookups(this);
    wireLookups(lookups);

    auto* statusBar = new QStatusBar(client);
    statusBar->setObjectName(QStringLiteral("状态条1"));
    statusBar->setSizeGripEnabled(false);
    // Below the output frame, carrying the clock.
    layout->addWidget(statusBar, QRect(0, 552, kClientWidth, kClientHeight - 552),
                      AnchorLayout::FollowBottom | AnchorLayout::GrowWidth);
    m_clockLabel = new QLabel(client);
    m_clockLabel->setObjectName(QStringLiteral("时间_透明标签"));
    layout->addWidget(m_clockLabel, QRect(7, 552, 209, 16), AnchorLayout::FollowBottom);
    m_clockLabel->raise();
    // The monitor's counts, beside the clock.
    m_monitorLabel = new QLabel(client);
    m_monitorLabel->setObjectName(QStringLiteral("检测状态_标签"));
    layout->addWidget(m_monitorLabel, QRect(224, 552, 300, 16), AnchorLayout::FollowBottom);
    m_monitorLabel->raise();
    // What the last "立即保存" wrote, at the right end.
    m_saveLabel = new QLabel(client);
    m_saveLabel->setObjectName(QStringLiteral("保存状态_标签"));
    layout->addWidget(m_saveLabel, QRect(530, 552, kClientWidth - 538, 16),
                      AnchorLayout::FollowBottom | AnchorLayout::FollowRight);
    m_saveLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_saveLabel->raise();
    // In the same place, while the list loads.
    m_loadProgress = new QProgressBar(client);
    m_loadProgress->setObjectName(QStringLiteral("载入进度"));
    layout->addWidget(m_loadProgress, QRect(530, 553, kClientWidth - 538, 14),
                      AnchorLayout::FollowBottom | AnchorLayout::FollowRight);
    m_loadProgress->setFormat(QCoreApplication::translate("MainWindow", "正在载入主机 %v / %m"));
    m_loadProgress->hide();
    m_saveProgressTimer = new QTimer(this);
    m_saveProgressTimer->setSingleShot(true);
    connect(m_saveProgressTimer, &QTimer::timeout, this, [this] {
        if (m_savesNow > 0 && !m_saveProgress) {
            m_saveProgress = saveProgressWindow(this).release();
            m_saveProgress->show();
        }
    });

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
    // Enter in a box does what its button does, all the button's wiring included.
    connect(m_pingEdit, &QLineEdit::returnPressed, m_pingButton, &QPushButton::click);
    connect(m_telnetEdit, &QLineEdit::returnPressed, m_telnetButton, &QPushButton::click);
    // A lookup clears the pane for its answer: a ping or probe still going must not write into it.
    connect(m_domainButton, &QPushButton::clicked, m_toolRun, &ToolRun::stop);
    connect(m_publicIpButton, &QPushButton::clicked, m_toolRun, &ToolRun::stop);
    // And the other way round: a lookup's late answer must not land in a ping's or probe's pane.
    connect(m_pingButton, &QPushButton::clicked, lookups, &IpLookups::abandon);
    connect(m_telnetButton, &QPushButton::clicked, lookups, &IpLookups::abandon);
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

    QMenu* hosts = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "主机管理"), 'H');
    QAction* add = addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "添加主机"), 'A');
    add->setShortcut(QKeySequence::New);
    connect(add, &QAction::triggered, this, [this] { openAddHost(hostContext()); });
    // Editing and deleting by key work where the rows are, so Delete in a text box never deletes a host.
    QAction* edit = addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "修改主机"), 'E');
    edit->setShortcut(Qt::Key_F2);
    edit->setShortcutContext(Qt::WidgetShortcut);
    connect(edit, &QAction::triggered, this, [this] { openEditHost(hostContext()); });
    QAction* remove = addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "删除主机"), 'D');
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, [this] { deleteSelectedHost(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "全部删除"), 'L'), &QAction::triggered, this,
            [this] { deleteAllHosts(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "批量导入"), 'I'), &QAction::triggered, this, [this] {
        // The import turns the event loop while its rows go in; the program may have ended by then.
        const QPointer<QPlainTextEdit> output = m_output;
        const std::optional<ImportReport> report = importHosts(hostContext());
        if (report && output) {
            output->appendPlainText(importReportText(*report));
        }
    });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "刷新列表"), 'R'), &QAction::triggered, this,
            [this] { refreshHostList(hostContext()); });
    connect(addCommand(hosts, QT_TRANSLATE_NOOP("MainWindow", "立即保存"), 'S'), &QAction::triggered, this, [this] { saveNow(); });

    QMenu* parameters = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "连接参数"), 'C');
    connect(addCommand(parameters, QT_TRANSLATE_NOOP("MainWindow", "参数设置"), 'S'), &QAction::triggered, this,
            [this] { openParametersWindow(m_settings, this); });
    connect(addCommand(parameters, QT_TRANSLATE_NOOP("MainWindow", "查询服务设置…"), 'L'), &QAction::triggered, this, [this] {
        LookupSettingsWindow window(this);
        window.exec();
    });

    QMenu* lock = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "启动密码"), 'P');
    connect(addCommand(lock, QT_TRANSLATE_NOOP("MainWindow", "设置密码"), 'S'), &QAction::triggered, this, [this] {
        PasswordWindow window(m_settings, this);
        window.exec();
    });
    connect(addCommand(lock, QT_TRANSLATE_NOOP("MainWindow", "取消密码启动"), 'C'), &QAction::triggered, this,
            [this] { cancelStartupPassword(m_settings); });
    connect(addCommand(lock, QT_TRANSLATE_NOOP("MainWindow", "联系作者找回启动密码"), 'R'), &QAction::triggered, this,
            &showRecoveryMessage);

    m_changingCommands = hosts->actions() + parameters->actions() + lock->actions();

    QMenu* help = addMenu(bar, QT_TRANSLATE_NOOP("MainWindow", "使用方法"), 'U');
    connect(addCommand(help, QT_TRANSLATE_NOOP("MainWindow", "如何使用主机管理"), 'H'), &QAction::triggered, this, &showHostHelp);
    connect(addCommand(help, QT_TRANSLATE_NOOP("MainWindow", "如何批量导入主机"), 'I'), &QAction::triggered, this, &showImportHelp);
    connect(addCommand(help, QT_TRANSLATE_NOOP("MainWindow", "本软件简要说明(必读)"), 'A'), &QAction::triggered, this, &showAbout);

    // Only the tray icon pops this one up; it never stands in the menu bar.
    m_trayMenu = new QMenu(QCoreApplication::translate("MainWindow", "托盘菜单"), this);
    m_trayMenu->setObjectName(QStringLiteral("托盘菜单"));
    connect(addCommand(m_trayMenu, QT_TRANSLATE_NOOP("MainWindow", "显示程序"), 'S'), &QAction::triggered, this,
            &MainWindow::showMainWindow);
    connect(addCommand(m_trayMenu, QT_TRANSLATE_NOOP("MainWindow", "退出程序"), 'X'), &QAction::triggered, this,
            &MainWindow::confirmExit);

    // A row's own menu, and Enter on a row, act on the row the person chose.
    QAction* connectHost = new QAction(menuCaption(QT_TRANSLATE_NOOP("MainWindow", "连接"), 'C'), this);
    connectHost->setObjectName(QStringLiteral("连接"));
    connectHost->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connectHost->setShortcutContext(Qt::WidgetShortcut);
    connect(connectHost, &QAction::triggered, this, &MainWindow::onHostDoubleClicked);
    QAction* copyAddress = new QAction(menuCaption(QT_TRANSLATE_NOOP("MainWindow", "复制地址"), 'A'), this);
    copyAddress->setObjectName(QStringLiteral("复制地址"));
    connect(copyAddress, &QAction::triggered, this, &MainWindow::copySelectedAddress);
    m_hostList->addActions({connectHost, edit, remove});
    m_rowMenu = new QMenu(this);
    m_rowMenu->setObjectName(QStringLiteral("主机右键菜单"));
    m_rowMenu->addActions({connectHost, edit, remove, copyAddress});

    createFilter(bar);
}

void MainWindow::createFilter(QMenuBar* bar) {
    // In the menu bar's free right end: at the default size no control of the window moves for it.
    auto* filter = new QWidget(bar);
    filter->setObjectName(QStringLiteral("筛选栏"));
    auto* row = new QHBoxLayout(filter);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(6);
    m_filterCount = new QLabel(filter);
    m_filterCount->setObjectName(QStringLiteral("筛选_计数标签"));
    m_filterEdit = new QLineEdit(filter);
    m_filterEdit->setObjectName(QStringLiteral("筛选_编辑框"));
    m_filterEdit->setPlaceholderText(QCoreApplication::translate("MainWindow", "按地址或用户名筛选 (Ctrl+F)"));
    // The clear button shows only once something is typed, and looking up its icon in the desktop's icon theme took
    // about a tenth of the start: it comes after the first frame.
    runAfterFirstFrame(this, [this] { m_filterEdit->setClearButtonEnabled(true); });
    m_filterEdit->setFixedWidth(210);
    row->addWidget(m_filterCount);
    row->addWidget(m_filterEdit);
    // The bar keeps its height: the box gets what the bar's own margins leave of it.
    const int barHeight = bar->heightForWidth(kClientWidth);
    m_filterEdit->setFixedHeight(barHeight);
    bar->setCornerWidget(filter, Qt::TopRightCorner);
    const int margins = qMax(0, bar->heightForWidth(kClientWidth) - barHeight);
    m_filterEdit->setFixedHeight(barHeight - margins);

    connect(m_filterEdit, &QLineEdit::textChanged, m_shownHosts, &HostListProxy::setFilterText);
    connect(m_filterEdit, &QLineEdit::returnPressed, this, &MainWindow::connectFromFilter);
    connect(m_shownHosts, &HostListProxy::countsChanged, this, &MainWindow::updateFilterCount);
    m_filterEdit->installEventFilter(this);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_filterEdit->setFocus(Qt::ShortcutFocusReason);
        m_filterEdit->selectAll();
    });
    updateFilterCount();
}

void MainWindow::updateFilterCount() {
    m_filterCount->setText(
        QCoreApplication::translate("MainWindow", "显示 %1 / 共 %2").arg(m_shownHosts->shownCount()).arg(m_shownHosts->totalCount()));
}

void MainWindow::connectFromFilter() {
    // The row chosen in the list, or else the one row the filter leaves.
    if (selectedRow(m_hostList) == -1 && m_shownHosts->rowCount() == 1) {
        m_hostList->setCurrentIndex(m_shownHosts->index(0, 0));
    }
    onHostDoubleClicked();
}

void MainWindow::moveFromFilterIntoList(QKeyEvent* event) {
    m_hostList->setFocus(Qt::OtherFocusReason);
    const QModelIndex current = m_hostList->currentIndex();
    if (m_shownHosts->rowCount() == 0) {
        return;
    }
    if (!current.isValid() || !m_hostList->selectionModel()->isSelected(current)) {
        const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
        m_hostList->setCurrentIndex(m_shownHosts->index(up ? m_shownHosts->rowCount() - 1 : 0, 0));
        return;
    }
    QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text());
    QApplication::sendEvent(m_hostList, &forwarded);
}

void MainWindow::onHostContextMenu(const QPoint& position) {
    const QModelIndex index = m_hostList->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    // The menu is for the row under the mouse, also when another row was chosen before.
    m_hostList->setCurrentIndex(index);
    m_rowMenu->popup(m_hostList->viewport()->mapToGlobal(position));
}

void MainWindow::copySelectedAddress() {
    const int row = selectedRow(m_hostList);
    if (row != -1) {
        QGuiApplication::clipboard()->setText(m_model->readCell(row, HostListModel::AddressColumn));
    }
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
    // Until a header is clicked the rows stand in the order of loading and adding; a column chosen in an earlier run
    // is chosen again.
    const WindowMemory memory = readWindowMemory(settingsFilePath(), HostListModel::PasswordColumn);
    m_hostList->header()->setSortIndicator(memory.sortColumn, memory.sortOrder);
    m_hostList->setSortingEnabled(true);

    m_importFolder = desktopFolder();
    m_geometryMemory = memory;
    if (!loadHosts()) {
        return false;
    }
    // The rows come marked as waiting for their first check (the store marks what it loads), before the start-up
    // password is asked: the monitor's timer already runs, and a pass that ends while the question waits keeps its
    // results.

    if (!checkStartupPassword(m_settings)) {
        destroyWindow();
        return false;
    }
    m_startupLocked = false;

    if (!isVisible()) {
        placeAndShow();
    }
    return true;
}

void MainWindow::placeAndShow() {
    // The inside of the window at its place, as remembered places are: the frame goes around it.
    setGeometry(QRect(kDefaultPosition, sizeHint()));
    if (m_geometryMemory.normalGeometry.isValid()) {
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.append(screen->availableGeometry());
        }
        setGeometry(fitToScreens(m_geometryMemory.normalGeometry, minimumSizeHint(), screens, kDefaultPosition));
    }
    if (m_geometryMemory.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    show();
    m_placeKnown = true;
}

bool MainWindow::loadHosts() {
    const QPointer<MainWindow> self(this);
    m_loading = true;
    setChangingCommandsEnabled(false);
    m_loadProgress->setRange(0, 0);
    QEventLoop loop;
    m_loadLoop = &loop;
    auto read = std::make_shared<std::optional<HostStoreLoad>>();
    m_store->startLoad([read, loop = QPointer<QEventLoop>(&loop)](const HostStoreLoad& load) {
        *read = load;
        if (loop) {
            loop->quit();
        }
    });
    QTimer showing;
    showing.setSingleShot(true);
    connect(&showing, &QTimer::timeout, this, &MainWindow::showWhileLoading);
    showing.start(kShowWhileLoadingMs);
    loop.exec();
    if (!self) {
        return false;
    }
    if (!read->has_value() || m_ending) {
        // The program is ending (a signal, the session, or the window closed): nothing of the list is saved over the
        // file, which still holds all of it.
        destroyWindow();
        return false;
    }
    m_loadProgress->setRange(0, m_store->hosts().size() + (*read)->hostCount);
    m_loadProgress->setValue(m_store->hosts().size());
    // The list is not shown before the start-up password is given.
    if (m_settings.startupAuth == QStringLiteral("1")) {
        showing.stop();
        hide();
    }
    // A list sorted by a column is sorted once, when the last row is in.
    SortAfterPieces order(m_hostList, (*read)->hostCount);
    RowsInPieces pieces([this](int maxRows) { return m_store->appendLoadedRows(maxRows); },
                        RowsInPieces::AtEnd::Leave);
    connect(&pieces, &RowsInPieces::finished, &loop, &QEventLoop::quit);
    // A new value paints the bar at once, and with it whatever else waits to be painted (the list): told on a turn
    // of its own, not on top of a piece.
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, [this] { m_loadProgress->setValue(m_model->rowCount()); });
    progress.start(250);
    pieces.start();
    if (pieces.isRunning()) {
        loop.exec();
    }
    if (!self) {
        return false;
    }
    m_loadLoop = nullptr;
    if (pieces.isRunning() || m_ending) {
        destroyWindow();
        return false;
    }
    m_loading = false;
    order.finish();
    m_loadProgress->hide();
    setChangingCommandsEnabled(true);
    tellLoadOfferingBackups(*m_store, **read);
    return true;
}

void MainWindow::showWhileLoading() {
    if (!m_loading || m_ending || isVisible()) {
        return;
    }
    m_loadProgress->show();
    placeAndShow();
}

void MainWindow::setChangingCommandsEnabled(bool enabled) {
    for (QAction* command : m_changingCommands) {
        command->setEnabled(enabled);
    }
}

void MainWindow::rememberPlace() {
    // A window never shown (a wrong start-up password) has no place of the person's choosing.
    if (!m_placeKnown) {
        return;
    }
    WindowMemory memory;
    memory.normalGeometry = normalGeometry();
    memory.maximized = windowState() & Qt::WindowMaximized;
    memory.sortColumn = m_hostList->header()->sortIndicatorSection();
    memory.sortOrder = m_hostList->header()->sortIndicatorOrder();
    if (memory.sortColumn >= HostListModel::PasswordColumn) {
        memory.sortColumn = -1;
    }
    writeWindowMemory(settingsFilePath(), memory);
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
    if (m_ending || m_exiting) {
        return;
    }
    if (m_loading) {
        // The file still holds every host the list would: ending now saves nothing over it.
        if (confirmCloseRequest()) {
            destroyWindow();
        }
        return;
    }
    if (bringStartupQuestionToFront()) {
        return;
    }
    bool asked = false;
    if (!closeOpenDialogsForExit(asked)) {
        return;
    }
    if (!asked && !confirmCloseRequest()) {
        return;
    }
    // An import whose rows are still going in is completed first: it is saved whole.
    RowsInPieces::finishAllNow();
    m_exiting = true;
    const QPointer<MainWindow> self(this);
    const bool settled = saveBeforeExitAsking(*m_store);
    if (!self) {
        return;
    }
    m_exiting = false;
    if (settled) {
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
    if (m_loadLoop) {
        m_loadLoop->quit();
    }
    rememberPlace();
    m_monitor->shutDown();
    m_toolRun->stop();
    // An import still going in is saved whole; a list still loading is not saved at all (see HostStore::saveAtEnd).
    RowsInPieces::finishAllNow();
    saveAtEndTelling(*m_store);
    m_saveProgressTimer->stop();
    delete m_saveProgress;
    // Connection files no client has read (nor will now) hold a protected password: none outlives the run.
    removeConnectionFilesLeft();
    if (m_trayIcon) {
        m_trayIcon->hide();
    }
}

void MainWindow::saveNow() {
    ++m_savesNow;
    if (!m_saveProgress && !m_saveProgressTimer->isActive()) {
        m_saveProgressTimer->start(kSaveProgressDelayMs);
    }
    m_store->saveInBackground([self = QPointer<MainWindow>(this)](const HostStoreSave& saved) {
        if (self) {
            self->onSavedNow(saved);
        }
    });
}

void MainWindow::onSavedNow(const HostStoreSave& saved) {
    if (--m_savesNow == 0) {
        m_saveProgressTimer->stop();
        delete m_saveProgress;
    }
    // A failure gets its message; an older "已保存" must not stay beside it.
    m_saveLabel->setText(saved.ok() ? savedNote(saved, currentLocalTime()) : QString());
    if (!saved.ok()) {
        prompts().messageBox(saveFailureText(saved), Prompts::Buttons::Ok);
    }
    emit savedNow(saved.ok());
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
    if (watched == m_filterEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            m_filterEdit->clear();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            moveFromFilterIntoList(key);
            return true;
        default:
            break;
        }
    }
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
    const int row = findHostByAddress(m_model->hosts(), address);
    if (row < 0) {
        return ConnectRequest::NoSuchHost;
    }
    // Later, so the asking side has its answer before a message of the launch waits for the person.
    QTimer::singleShot(0, this, [this, host = m_model->entry(row)] { launchHost(host); });
    return ConnectRequest::Started;
}

} // namespace hostrune
