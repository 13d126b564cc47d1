#pragma once

#include "core/ConnectionSettings.h"
#include "launch/ConnectionText.h"

#include <QString>

namespace hostrune::test {

// What the connection file of one launch is built from: the saved settings and that host's target.
struct LaunchInput {
    ConnectionSettings settings;
    LaunchTarget target;
    QString text() const { return buildConnectionText(settings, target); }
};

// The saved defaults, with one host's target.
inline LaunchInput settingsWithTarget(const QString& address, const QString& port, const QString& userName,
                                      const QString& passwordBlob) {
    LaunchInput input;
    applySettingsDefaults(input.settings);
    input.target = LaunchTarget{address, port, userName, passwordBlob};
    return input;
}

} // namespace hostrune::test
