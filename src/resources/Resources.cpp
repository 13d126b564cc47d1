// The banner, the tray icon and the style sheet come in through qt_add_resources (see CMakeLists.txt).
