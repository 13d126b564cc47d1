#pragma once

#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"
#include "core/RemoteDbLocation.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace hostrune {

class RemoteDbPreread;

// What the load of Remote.db found. Nothing here is worded: the shell tells the person.
struct HostStoreLoad {
    enum class Result {
        Absent,   // no file, or a blank one: the list starts empty
        Loaded,   // the hosts and the saved settings were taken from the file
        SetAside, // unreadable, or a link another user planted: moved to setAsidePath, the list starts empty
        Stuck,    // unreadable, and it could not be moved: the list starts empty (see blocksSaves)
    };
    Result result = Result::Absent;
    int hostCount = 0;
    QString setAsidePath; // SetAside: where the old file now lives
    // SetAside or Stuck: the file was a link owned by this other user; it was never read.
    std::optional<uint> foreignLinkOwner;
    // SetAside or Stuck because the file no longer matches its check value (damaged after it was written); the
    // backups there are, newest first, to offer instead (loadBackup).
    bool damaged = false;
    QStringList backups;
    // Stuck where saves go: to protect the hosts in it, no save replaces it during this run (such a save is Refused).
    bool blocksSaves = false;
    // Loaded from a file that cannot be written; saves go to savePath from now on (the person is told once).
    bool savesGoElsewhere = false;
    QString loadPath; // the file read
    QString savePath; // where saves go
};

// What a save did.
struct HostStoreSave {
    enum class Result {
        Saved,   // written whole; the file it replaced is kept as "<path>.bak" when it differed
        Failed,  // not written, the file at `path` is as it was; `error` gives the file layer's short reason
        Refused, // not tried: `path` is the unreadable file that could not be moved (HostStoreLoad::blocksSaves)
    };
    Result result = Result::Failed;
    QString path; // the file written, or the one that was not
    QString error;
    int hostCount = 0; // Saved: the hosts the file holds (a row without an address is not saved)

    bool ok() const { return result == Result::Saved; }
};

// Everything one save writes, taken at one moment. Taking it is cheap whatever the number of hosts (the lists
// share their data until one side changes), and writing it touches nothing of the store, so the write may run on
// another thread while the window goes on editing.
struct HostStoreSnapshot {
    QString path;
    HostList hosts;
    ConnectionSettings settings;
    quint64 generation = 0; // the store's count of edits when it was taken
};


// The hosts of the run and the file that keeps them: the host list, where Remote.db is read and written
// (RemoteDbLocation), the load and its setting aside of an unreadable file, whether anything changed since the last
// save, the save with its ".bak", and the choices after a failed save at exit (try again, save elsewhere, leave
// unsaved). Every answer is a typed outcome; the shell words it and asks the person. Qt Core only.
class HostStore : public QObject {
    Q_OBJECT
public:
    // Loads into and saves from `settings` (its saved preferences and start-up lock), at the files `location` names.
    HostStore(ConnectionSettings& settings, const RemoteDbLocation& location, QObject* parent = nullptr);
    // Waits for the saves still being written.
    ~HostStore() override;

    const RemoteDbLocation& location() const { return m_location; }
    // The rows, in the order of loading and adding, which is the order of saving. The host list model edits them in
    // place and reports its edits (markModified).
    HostList& hosts() { return m_hosts; }
    const HostList& hosts() const { return m_hosts; }
    ConnectionSettings& settings() { return m_settings; }

    // Sets the saved settings to their defaults and appends the hosts of the file at loadPath (announced by
    // rowsAboutToBeLoaded and rowsLoaded), overwriting the settings it holds. An unreadable file is set aside first
    // (see loadRemoteDb), so that no save can overwrite the user's hosts with an empty list. Afterwards nothing
    // counts as changed.
    HostStoreLoad load();
    // After a load that found the file unreadable: takes the hosts and the saved settings from the backup at `path`
    // instead, which stays as it is. The rows count as changed, since the file saves go to does not hold them. The
    // number of hosts, or nothing (and nothing changed) when the backup does not read either.
    std::optional<int> loadBackup(const QString& path);

    // The load in steps, for a list too long to read and show in one go. startLoad reads, deciphers and parses the
    // file (setting an unreadable one aside) on the store's worker, then takes the saved settings here and calls
    // `read` with what load() would have said; the rows then wait, and appendLoadedRows appends them in pieces
    // (announced like load's). From startLoad until the last piece is in, the store is loading: a save then would
    // write part of the file's hosts over it, so none is made (save refuses, saveAtEnd makes none). Afterwards
    // nothing counts as changed, as after load.
    void startLoad(std::function<void(const HostStoreLoad&)> read);
    // The next startLoad takes what `preread` found if the file still holds it, instead of reading the file again.
    void usePreread(std::shared_ptr<RemoteDbPreread> preread) { m_preread = std::move(preread); }
    // Appends up to `maxRows` of the waiting rows; true while some still wait.
    bool appendLoadedRows(int maxRows);
    bool isLoading() const { return m_loading; }

    // Whether the hosts or the saved settings changed since the load or the last save to savePath. The hosts count
    // as changed once markModified was called; the settings when their saved values differ.
    bool isModified() const;
    // A host row was added, removed or had a saved column changed (its status and colours are never saved).
    void markModified();

    // Writes the hosts and the saved settings to savePath now ("立即保存"; also the retry after a failure). While a
    // save waiter is set the writing is done on the store's save thread and the waiter runs here until it is done.
    // Refused while the store is loading.
    HostStoreSave save();

    // Saves off this thread. Each takes its snapshot on this thread when asked (cheap: the rows are shared until one
    // side changes) and is written on the store's one save thread, in the order asked, so two saves of this store
    // never overlap and an older list never lands after a newer one. Edits made meanwhile stay unsaved.
    // Starts a save to savePath; `done` runs on this thread with the outcome once it is written (not at all when the
    // store goes first). Refused at once (`done` runs before it returns) while loading or blocked.
    void saveInBackground(std::function<void(const HostStoreSave&)> done);
    // A save asked through saveInBackground or a waiter is not yet written and reported.
    bool isSaving() const { return m_savesInFlight > 0; }
    // Blocks until every save asked has been written and reported.
    void waitForSaves();
    // Runs on this thread while a save it asked for is written on the worker, until `written` says it is (turning an
    // event loop, so a window keeps answering; saveWritten tells when to look again). Without one (the default)
    // those saves write on this thread.
    using SaveWaiter = std::function<void(const std::function<bool()>& written)>;
    void setSaveWaiter(SaveWaiter waiter) { m_saveWaiter = std::move(waiter); }
    // For tests: runs on the store's worker before each load or save there, so a test can hold one while it acts.
    static void setWorkerGate(std::function<void()> gate);

    // The end of the run. The save at exit is settled once it has been written (to savePath or elsewhere) or the
    // person chose to leave without saving; the last save as the window goes is then not made again.
    // saveAtExit: save(), and settled when written. Also the retry after a failure.
    HostStoreSave saveAtExit();
    // After a failed save at exit: the hosts go to `path` instead; settled when written. Nothing counts as saved
    // (savePath still holds the older list, which the next start reads).
    HostStoreSave saveElsewhere(const QString& path);
    // Settles the end without saving.
    void leaveUnsaved();
    bool isEndSettled() const { return m_endSettled; }
    // The last save as the window goes: save() once, unless the end is settled (nothing then). Settles the end.
    std::optional<HostStoreSave> saveAtEnd();
    // Where a save elsewhere is first offered: "Remote.db" on the desktop.
    static QString elsewhereSuggestion();

    // The steps of a save, for a save that runs elsewhere than on this thread: take the snapshot here, write it
    // anywhere (write touches nothing but the file system), and report the outcome back here with noteWritten.
    HostStoreSnapshot snapshot(const QString& path) const;
    static HostStoreSave write(const HostStoreSnapshot& snapshot);
    void noteWritten(const HostStoreSnapshot& snapshot, const HostStoreSave& saved);

signals:
    // Around the load's appending of rows first..last, so a model over hosts() can tell its views.
    void rowsAboutToBeLoaded(int first, int last);
    void rowsLoaded();
    // A save written off this thread has been reported (its `done` has run).
    void saveWritten();
    // The last waiting row of a load in steps has been appended.
    void loadFinished();

private:
    std::shared_ptr<RemoteDbPreread> m_preread;
    struct Written {
        HostStoreSnapshot snapshot; // its rows already dropped
        HostStoreSave saved;
        std::function<void(const HostStoreSave&)> done;
    };
    void startWrite(HostStoreSnapshot taken, std::function<void(const HostStoreSave&)> done);
    void reportWritten();
    HostStoreSave refusedSave(const QString& path) const;
    HostStoreLoad describeLoad(const RemoteDbLoadResult& loaded);
    // Appends `count` of `rows` from row `from` on, announced to the model.
    void appendLoaded(const HostList& rows, int count, int from = 0);
    HostStoreSave saveTo(const QString& path);
    bool refuses(const QString& path) const;
    void markSaved(quint64 generation, const ConnectionSettings& settings);

    ConnectionSettings& m_settings;
    RemoteDbLocation m_location;
    HostList m_hosts;
    // An unreadable Remote.db at savePath that could not be set aside: no save may replace it.
    bool m_blocked = false;
    bool m_endSettled = false;
    // Edits of the rows so far, and how many of them the file at savePath holds; the saved settings it holds.
    quint64 m_generation = 0;
    quint64 m_savedGeneration = 0;
    ConnectionSettings m_savedSettings;
    // The rows of a load in steps still to append, from m_waitingFrom on.
    bool m_loading = false;
    HostList m_waitingRows;
    qsizetype m_waitingFrom = 0;
    // Loads and saves off this thread: one worker, so saves run one at a time in order; what they wrote waits in
    // m_written until it is reported here.
    SaveWaiter m_saveWaiter;
    int m_savesInFlight = 0;
    QMutex m_writtenLock;
    QList<Written> m_written;
    QThreadPool m_worker;
};

} // namespace hostrune
