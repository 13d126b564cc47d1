#include "core/ConnectionSettings.h"

namespace hostrune {

void applySettingsDefaults(ConnectionSettings& settings) {
    settings.desktopWidth = QStringLiteral("1024");
    settings.desktopHeight = QStringLiteral("768");
    settings.screenMode = QStringLiteral("1");
    settings.colorDepth = QStringLiteral("16");
    settings.keyboardHook = QStringLiteral("2");
    settings.drivesToRedirect = QStringLiteral("0");
    settings.audioMode = QStringLiteral("2");
    settings.connectionMode = QStringLiteral("console");
    settings.startupAuth = QStringLiteral("0");
}

} // namespace hostrune
