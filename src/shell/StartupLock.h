#pragma once

#include <QString>

namespace hostrune {

struct ConnectionSettings;

// The text of the password recovery, shown as it stands.
QString recoveryText();

// Asks for the start-up password when the lock is on (startupAuth exactly "1"). True when start-up may go on;
// on a wrong entry it has already said "密码错误" and the caller ends the program.
bool checkStartupPassword(const ConnectionSettings& settings);

// Handlers of the menu "启动密码" (besides "设置密码", which opens the PasswordWindow).
void cancelStartupPassword(ConnectionSettings& settings);
void showRecoveryMessage();

} // namespace hostrune
