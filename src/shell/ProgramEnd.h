#pragma once

#include <QObject>
#include <QString>

class QGuiApplication;

namespace hostrune {

class HostStore;
class EndRequests;

// Ends the program from outside the window, asking nothing: the event loops end, so windows still open (an add or
// edit window, a question) are dropped unconfirmed, and the main window saves as startProgram destroys it. From
// then on every question is answered at once (Cancel, nothing chosen) and every message goes to stderr.
void endWithoutQuestions(const QString& why);

// The ordinary ends that do not pass through the window's exit, for the run of startProgram: SIGTERM, SIGHUP and
// SIGINT (the console's Ctrl+C and close on Windows) end as endWithoutQuestions; the desktop session's end saves at
// once (the session may still be cancelled, so the program goes on); and an exit() from anywhere while a store is
// watched saves it first, which is how the program still saves when Qt's X11 layer ends the process because the
// display went away.
class ProgramEnd : public QObject {
    Q_OBJECT
public:
    explicit ProgramEnd(QGuiApplication& application);
    ~ProgramEnd() override;

    // The hosts an exit() and the session's end save while `store` lives.
    void watchStore(HostStore& store);
    // The desktop session is ending: saves the watched store now, asking nothing (a failure goes to stderr). True
    // when written.
    static bool saveForSessionEnd();

private:
    EndRequests* m_requests = nullptr;
};

} // namespace hostrune
