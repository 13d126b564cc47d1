#pragma once

#include <QString>

namespace hostrune {

// Where the monitor stands with a host. Only the host list model turns it into the status column's text and colours.
enum class HostStatus {
    Unchecked, // added by hand, not probed yet: an empty cell
    Checking,  // loaded or imported, not probed yet
    Online,
    Offline,
};

// One row of the host list: the four columns in their order.
struct HostEntry {
    QString address;                           // column 0: host, optionally ":" and a port
    QString userName;                          // column 1
    HostStatus status = HostStatus::Unchecked; // column 2; never saved
    QString password;                          // column 3: plain text, in a column the user never sees
};

} // namespace hostrune
