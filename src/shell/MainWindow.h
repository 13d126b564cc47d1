#pragma once

#include "core/HostEntry.h"
#include "core/RemoteDbLocation.h"
#include "hosts/HostCommands.h"
#include "launch/Launch.h"
#include "shell/WindowMemory.h"

#include <QEventLoop>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QTimer;
class QTreeView;

namespace hostrune {

struct ConnectionSettings;
struct HostStoreSave;
class HostListModel;
class HostListProxy;
class HostStore;
class IpLookups;
class OnlineMonitor;
class ToolRun;

// The main window: host list, network tools, output pane, clock, menus and the tray icon, and the wiring between
// them. Its host store keeps the rows for the whole run; Remote.db is read once by initMainWindow and written again
// when the window is destroyed, whatever the cause.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(ConnectionSettings& settings, const RemoteDbLocation& location, QWidget* parent = nullptr);
    // Reads and writes the one file at `remoteDbPath`.
    MainWindow(ConnectionSettings& settings, const QString& remoteDbPath, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The creation handler: runs the rest of the start-up and shows the window. False when the start-up
    // password was wrong; the window has then been destroyed (deleteLater) and must not be used further.
    bool initMainWindow();

    void updateClock();
    void onTrayEvent(QSystemTrayIcon::ActivationReason reason);
    void showMainWindow();
    // The question "确定要退出Hostrune？"; true when the user agreed.
    bool confirmCloseRequest();
    // "退出程序" and the title bar's close: asks, saves, and ends the program. A window opened from this one is
    // dealt with first, and a failed save keeps the window (see saveBeforeExitAsking).
    void confirmExit();
    // Ends the window (and with it the program) through shutDown, hides it and deletes it later.
    void destroyWindow();
    // "立即保存": writes Remote.db off the window's thread (a progress window appears when that takes longer than a
    // second); then the status bar says what it wrote, or a message tells the failure, and savedNow follows.
    void saveNow();

    // Whether the desktop shows tray icons; without one a minimised window stays on the task bar, since hiding it
    // would leave no way back to it. Tests put their own answer here.
    void setTrayAvailability(std::function<bool()> available) { m_trayAvailable = std::move(available); }

    // "hostrune --connect <address>": connects to the stored host with that address as a double-click on its row
    // would, once the caller has had the answer. NotReady while the start-up password has not been given.
    enum class ConnectRequest { Started, NoSuchHost, NotReady };
    ConnectRequest connectToAddress(const QString& address);

    HostListModel& model() { return *m_model; }
    // What the list shows of the model: filtered and sorted.
    HostListProxy& shownHosts() { return *m_shownHosts; }
    HostStore& store() { return *m_store; }
    QTreeView* hostList() const { return m_hostList; }
    QTimer* clockTimer() const { return m_clockTimer; }
    QTimer* monitorTimer() const { return m_monitorTimer; }
    OnlineMonitor* monitor() const { return m_monitor; }
    QMenu* trayMenu() const { return m_trayMenu; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    HostListContext hostContext();
    QString importFolder() const { return m_importFolder; }

signals:
    // After every launch from the list (double-click, --connect), before any message about it: what it did.
    void hostLaunched(const hostrune::LaunchResult& result);
    // A "立即保存" has been written (or failed, which has been told).
    void savedNow(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Reads Remote.db on the store's worker and appends its rows in pieces, the event loop turning all along; a load
    // that takes a while shows the window with its progress first (unless the file asks for the start-up password).
    // False when the program ended meanwhile: the window is then on its way out, and the file stays as it was.
    bool loadHosts();
    void showWhileLoading();
    // Gives the window its remembered place and shows it.
    void placeAndShow();
    // The commands that change the hosts or the saved settings; none of them works while the list is loading.
    void setChangingCommandsEnabled(bool enabled);
    void onSavedNow(const HostStoreSave& saved);
    void createMenus();
    // The filter box with its count, in the menu bar.
    void createFilter(QMenuBar* bar);
    void updateFilterCount();
    // Enter in the filter box: connects to the chosen row, or to the only row shown.
    void connectFromFilter();
    // An arrow or page key in the filter box: on into the list, choosing a row when none is chosen.
    void moveFromFilterIntoList(QKeyEvent* event);
    void onHostContextMenu(const QPoint& position);
    void copySelectedAddress();
    // Keeps the window's place, size, maximised state and the list's order in Hostrune.ini.
    void rememberPlace();
    // The look-up buttons start the look-ups; their answers go to the button's box or the output pane.
    void wireLookups(IpLookups* lookups);
    void onPingClicked();
    void onTelnetClicked();
    void onHostDoubleClicked();
    // Launches `host` (nothing: none chosen) and tells the user when that did not start a client.
    void launchHost(const std::optional<HostEntry>& host);
    // The one way out, from destroyWindow or the destructor, whichever comes first: workers end before anything
    // they report to goes away, Remote.db is saved unless the end was settled, and the tray icon goes.
    void shutDown();
    // Until the start-up password is accepted, the tray only raises the window that asks for it.
    bool bringStartupQuestionToFront();
    // A dialog opened from this window is still up (add or edit host, parameters, ...): what it would change
    // comes after the exit save. Asks whether to drop it (`asked` says whether it did); true when none is open or each
    // was closed.
    bool closeOpenDialogsForExit(bool& asked);

    ConnectionSettings& m_settings;
    HostStore* m_store = nullptr;
    QString m_importFolder;
    // Set once shutDown has begun.
    bool m_ending = false;
    // Set while the exit save is being made.
    bool m_exiting = false;
    // Set until every row of Remote.db is in the list.
    bool m_loading = false;
    QPointer<QEventLoop> m_loadLoop;
    QProgressBar* m_loadProgress = nullptr;
    QList<QAction*> m_changingCommands;
    // "立即保存" runs not yet written, and their progress window.
    int m_savesNow = 0;
    QTimer* m_saveProgressTimer = nullptr;
    QPointer<QProgressDialog> m_saveProgress;
    // True until start-up has got past the start-up password: nothing may show the hosts before that.
    bool m_startupLocked = true;
    std::function<bool()> m_trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;

    HostListModel* m_model = nullptr;
    HostListProxy* m_shownHosts = nullptr;
    QTreeView* m_hostList = nullptr;
    QMenu* m_rowMenu = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QLabel* m_filterCount = nullptr;
    // Set once the window has been shown: from then on its place is the person's.
    bool m_placeKnown = false;
    WindowMemory m_geometryMemory;
    QLineEdit* m_pingEdit = nullptr;
    QPushButton* m_pingButton = nullptr;
    QLineEdit* m_telnetEdit = nullptr;
    QPushButton* m_telnetButton = nullptr;
    QLineEdit* m_domainEdit = nullptr;
    QPushButton* m_domainButton = nullptr;
    QLineEdit* m_publicIpEdit = nullptr;
    QPushButton* m_publicIpButton = nullptr;
    QPlainTextEdit* m_output = nullptr;
    QLabel* m_clockLabel = nullptr;
    QLabel* m_monitorLabel = nullptr;
    QLabel* m_saveLabel = nullptr;
    QTimer* m_clockTimer = nullptr;
    QTimer* m_monitorTimer = nullptr;
    OnlineMonitor* m_monitor = nullptr;
    // The hosts whose client is starting (no session yet, no end), each with the number of its launch.
    QHash<QString, quint64> m_connecting;
    quint64 m_launches = 0;
    // Ping and port probe write into the output pane; one run at a time.
    ToolRun* m_toolRun = nullptr;
    QMenu* m_trayMenu = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace hostrune
