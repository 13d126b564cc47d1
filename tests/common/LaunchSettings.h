#pragma once

#include "core/ConnectionSettings.h"

#include <QString>

namespace hostrune::test {

// The settings record as a launch of one host fills it: the saved defaults, with that host's target.
inline ConnectionSettings settingsWithTarget(const QString& address, const QString& port, const QString& userName,
                                             const QString& passwordBlob) {
    ConnectionSettings settings;
    applySettingsDefaults(settings);
    settings.address = address;
    settings.port = port;
    settings.userName = userName;
    settings.passwordBlob = passwordBlob;
    return settings;
}

} // namespace hostrune::test
