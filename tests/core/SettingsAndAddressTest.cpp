#include "core/AddressRules.h"
#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

using namespace hostrune;

TEST(ConnectionSettings, OnOffSettingsReadOnlyTheirDigitAndWriteDigits) {
    const struct {
        QString stored;
        bool lockOn, fullScreen;
    } cases[] = {{"1", true, false}, {"2", false, true}, {"0", false, false}, {"01", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        ConnectionSettings s;
        s.startupAuth = c.stored;
        s.screenMode = c.stored;
        EXPECT_EQ(isStartupLockOn(s), c.lockOn) << c.stored.toStdString();
        EXPECT_EQ(isFullScreenMode(s), c.fullScreen) << c.stored.toStdString();
    }
    ConnectionSettings s;
    setStartupLock(s, true);
    setFullScreenMode(s, true);
    EXPECT_EQ((QStringList{s.startupAuth, s.screenMode}), (QStringList{"1", "2"}));
    setStartupLock(s, false);
    setFullScreenMode(s, false);
    EXPECT_EQ((QStringList{s.startupAuth, s.screenMode}), (QStringList{"0", "1"}));
}

TEST(ConnectionSettings, DefaultsFillSavedFieldsOnly) {
    ConnectionSettings s;
    s.startupPassword = "secret";
    s.colorDepth = "8";
    applySettingsDefaults(s);
    EXPECT_EQ(s.screenMode, "1");
    EXPECT_EQ(s.desktopWidth, "1024");
    EXPECT_EQ(s.desktopHeight, "768");
    EXPECT_EQ(s.colorDepth, "16");
    EXPECT_EQ(s.keyboardHook, "2");
    EXPECT_EQ(s.drivesToRedirect, "0");
    EXPECT_EQ(s.audioMode, "2");
    EXPECT_EQ(s.connectionMode, "console");
    EXPECT_EQ(s.startupAuth, "0");
    // Untouched: the start-up password.
    EXPECT_EQ(s.startupPassword, "secret");
}

TEST(AddressRules, SplitAddress) {
    struct Case {
        QString address;
        QString host;
        QString port;
    };
    const Case cases[] = {
        {"127.0.0.5", "127.0.0.5", "3389"},
        {"127.0.0.5:443", "127.0.0.5", "443"},
        {"127.0.0.5:", "127.0.0.5:", "3389"},
        {":443", "", "443"},
        {"a:b:c", "a", "b"},
        {"", "", "3389"},
        {" 127.0.0.5 ", " 127.0.0.5 ", "3389"},
        {":", ":", "3389"},
        {"a::", "a", ""},
        {"服务器:端口x", "服务器", "端口x"},
        {" h : 99 ", " h ", " 99 "},
    };
    for (const Case& c : cases) {
        const HostAndPort result = splitAddress(c.address);
        EXPECT_EQ(result.host, c.host) << c.address.toStdString();
        EXPECT_EQ(result.port, c.port) << c.address.toStdString();
    }
}

TEST(ConnectionSettings, TypedViewsReadKnownTextsAndKeepOddOnes) {
    const struct {
        QString stored;
        std::optional<AudioMode> audio;
        std::optional<KeyboardHook> keyboard;
        std::optional<ColorDepth> colour;
        std::optional<DriveRedirect> drives;
        std::optional<ConnectionMode> mode;
        std::optional<int> size;
    } cases[] = {
        {"0", AudioMode::Local, KeyboardHook::Local, {}, DriveRedirect::None, {}, 0},
        {"2", AudioMode::Off, KeyboardHook::FullScreenOnly, {}, {}, {}, 2},
        {"16", {}, {}, ColorDepth::Bits16, {}, {}, 16},
        {"*", {}, {}, {}, DriveRedirect::All, {}, {}},
        {"console", {}, {}, {}, {}, ConnectionMode::Console, {}},
        {"Admin", {}, {}, {}, {}, ConnectionMode::Admin, {}},
        {"ADMIN", {}, {}, {}, {}, {}, {}},
        {"7", {}, {}, {}, {}, {}, 7},
        {"", {}, {}, {}, {}, {}, {}},
        {" 2", {}, {}, {}, {}, {}, {}},
        {"+2", {}, {}, {}, {}, {}, {}},
        {"99999999999", {}, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        ConnectionSettings s;
        applySettingsDefaults(s);
        s.audioMode = s.keyboardHook = s.colorDepth = s.drivesToRedirect = s.connectionMode = s.desktopWidth =
            s.desktopHeight = c.stored;
        const std::string why = '"' + c.stored.toStdString() + '"';
        EXPECT_EQ(audioModeOf(s), c.audio) << why;
        EXPECT_EQ(keyboardHookOf(s), c.keyboard) << why;
        EXPECT_EQ(colorDepthOf(s), c.colour) << why;
        EXPECT_EQ(driveRedirectOf(s), c.drives) << why;
        EXPECT_EQ(connectionModeOf(s), c.mode) << why;
        EXPECT_EQ(desktopWidthOf(s), c.size) << why;
        EXPECT_EQ(desktopHeightOf(s), c.size) << why;

        // Through Remote.db every field comes back as the text it was, known or not (the reader has always
        // trimmed blanks around an element's text).
        HostList hosts, back;
        ConnectionSettings loaded;
        ASSERT_EQ(loadRemoteDbFromBytes(remoteDbFileBytes(hosts, s), back, loaded).status,
                  RemoteDbLoadResult::Status::Loaded)
            << why;
        EXPECT_EQ((QStringList{loaded.audioMode, loaded.keyboardHook, loaded.colorDepth, loaded.drivesToRedirect,
                               loaded.connectionMode, loaded.desktopWidth, loaded.desktopHeight}),
                  QStringList(7, c.stored.trimmed()))
            << why;
    }

    // The setters write the digits each value is stored as.
    ConnectionSettings s;
    setAudioMode(s, AudioMode::Remote);
    setKeyboardHook(s, KeyboardHook::FullScreenOnly);
    setColorDepth(s, ColorDepth::Bits32);
    setDriveRedirect(s, DriveRedirect::All);
    setConnectionMode(s, ConnectionMode::Admin);
    setDesktopSize(s, 1280, 720);
    EXPECT_EQ((QStringList{s.audioMode, s.keyboardHook, s.colorDepth, s.drivesToRedirect, s.connectionMode,
                           s.desktopWidth, s.desktopHeight}),
              (QStringList{"1", "2", "32", "*", "Admin", "1280", "720"}));
}
