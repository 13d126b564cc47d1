#pragma once

#include "launch/Launch.h"

#include <QString>

namespace hostrune {

// What the user is told after a double-click on the host list; empty when the client started.
QString launchMessage(const LaunchResult& result);
// The output pane's line for a password that could not be protected (`target` is "host:port"); empty when it was.
QString protectionNote(const LaunchResult& result, const QString& target);
// The output pane's line for a connection to `target` that failed; empty when the session simply ended.
QString clientEndNote(const ClientEnd& end, const QString& target);
// The output pane's line when a launch to `target` has started the client: "正在连接 <host:port>…"; when the person asks
// again while that one is still starting, the second form, and no other client starts.
QString connectingNote(const QString& target);
QString stillConnectingNote(const QString& target);
// The output pane's line when the client has its session, or has none after the waiting time, with what the port
// did by then.
QString progressNote(const ClientProgress& progress, const QString& target);

} // namespace hostrune
