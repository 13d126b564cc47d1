#include "shell/ProgramEnd.h"

#include "core/HostStore.h"
#include "hosts/RowsInPieces.h"
#include "services/EndRequests.h"
#include "shell/StoreMessages.h"
#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace hostrune {

namespace {

void tellOnStderr(const QString& text) {
    std::fprintf(stderr, "Hostrune: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Once the program is ending from outside nobody is there to answer: each question gets its "no" at once.
class UnattendedPrompts : public Prompts {
public:
    int messageBox(const QString& text, Buttons) override {
        tellOnStderr(text);
        return Cancel;
    }
    bool inputBox(const QString&, const QString&, QString&, bool) override { return false; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    int choiceBox(const QString& text, const QStringList&) override {
        tellOnStderr(text);
        return -1;
    }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

UnattendedPrompts& unattendedPrompts() {
    static UnattendedPrompts instance;
    return instance;
}

std::atomic<HostStore*> g_exitStore{nullptr};

// Runs inside exit(), with the event loop stopped where it stood; the store and its rows are still whole.
void saveOnExit() {
    HostStore* store = g_exitStore.exchange(nullptr);
    if (!store) {
        return;
    }
    // Another thread may be changing the rows at this moment; a save from there could write a torn list.
    if (QThread::currentThread() != store->thread()) {
        tellOnStderr(QCoreApplication::translate("ProgramEnd", "程序被意外结束，主机列表未能保存。"));
        return;
    }
    setPrompts(&unattendedPrompts());
    // No event loop turns inside exit(): the save is written here, with an import still going in completed first.
    store->setSaveWaiter({});
    RowsInPieces::finishAllNow();
    const std::optional<HostStoreSave> saved = store->saveAtEnd();
    if (saved && !saved->ok()) {
        tellOnStderr(saveFailureText(*saved));
    }
}

} // namespace

void endWithoutQuestions(const QString& why) {
    tellOnStderr(why + QCoreApplication::translate("ProgramEnd", "：保存主机列表并退出。"));
    setPrompts(&unattendedPrompts());
    // Ends every loop, the nested ones of open windows too; what their callers do after that asks no one.
    QCoreApplication::exit(0);
}

ProgramEnd::ProgramEnd(QGuiApplication& application) : QObject(&application) {
    m_requests = new EndRequests(this);
    connect(m_requests, &EndRequests::endRequested, this, &endWithoutQuestions);
#if QT_CONFIG(sessionmanager)
    // The session may still be cancelled by another program, so this saves and goes on; a session that does end
    // ends the loop, and the main window saves again as it goes (nothing, when nothing changed since).
    connect(
        &application, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { saveForSessionEnd(); },
        Qt::DirectConnection);
#endif
    static const bool registered = std::atexit(&saveOnExit) == 0;
    Q_UNUSED(registered);
}

bool ProgramEnd::saveForSessionEnd() {
    HostStore* store = g_exitStore.load();
    if (!store) {
        return false;
    }
    // A list still loading is not saved: the file holds all of it.
    if (store->isLoading()) {
        return true;
    }
    // An import still going in is saved whole.
    RowsInPieces::finishAllNow();
    const HostStoreSave saved = store->save();
    if (!saved.ok()) {
        tellOnStderr(saveFailureText(saved));
    }
    return saved.ok();
}

ProgramEnd::~ProgramEnd() {
    g_exitStore.store(nullptr);
}

void ProgramEnd::watchStore(HostStore& store) {
    g_exitStore.store(&store);
    connect(&store, &QObject::destroyed, this, [] { g_exitStore.store(nullptr); });
}

} // namespace hostrune
