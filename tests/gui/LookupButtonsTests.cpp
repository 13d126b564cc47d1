#include "ShellFixture.h"

#include "common/LocalHttpServer.h"
#include "nettools/IpLookups.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace hostrune::test {
namespace {

// A user folder of the test's own holding Hostrune.ini with `text`, in place for the object's lifetime.
struct LookupSettings {
    explicit LookupSettings(const QByteArray& text) : previous(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QDir().mkpath(config.path() + u"/Hostrune"_qs);
        QFile ini(config.path() + u"/Hostrune/Hostrune.ini"_qs);
        written = config.isValid() && ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size();
    }
    ~LookupSettings() {
        if (previous.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", previous);
        }
    }
    QTemporaryDir config;
    QByteArray previous;
    bool written = false;
};

// Both lookup buttons of the main window against a service on 127.0.0.1 named in the user's settings file.
TEST_F(ShellTest, LookupButtonsAskTheServiceNamedInTheSettingsFile) {

    LocalHttpServer server;
    ASSERT_NE(server.port(), 0);
    server.page("/ips138.asp", "text/html", "<font color=blue> >> 192.0.2.1</font>");
    server.page("/", "text/html", "<iframe src=\"" + server.base() + "/frame\" rel=\"nofollow\"></iframe>");
    server.page("/frame", "text/html; charset=gbk", "\xC4\xFA\xB5\xC4IP\xCA\xC7\xA3\xBA[198.51.100.7]");
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    const LookupSettings settings("[lookup]\r\ndomainHost=" + host + "\r\npublicIpHost=" + host + "\r\n");
    ASSERT_TRUE(settings.written);

    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    auto* output = window->findChild<QPlainTextEdit*>(u"输出_编辑框"_qs);
    auto* domainEdit = window->findChild<QLineEdit*>(u"域名IP_编辑框"_qs);
    auto* domainButton = window->findChild<QPushButton*>(u"查询网站IP_按钮"_qs);
    auto* publicIpEdit = window->findChild<QLineEdit*>(u"公网IP_编辑框"_qs);
    auto* publicIpButton = window->findChild<QPushButton*>(u"查询公网IP_按钮"_qs);
    ASSERT_TRUE(output && domainEdit && domainButton && publicIpEdit && publicIpButton);

    QTest::keyClicks(domainEdit, u"127.0.0.1"_qs);
    QTest::mouseClick(domainButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return output->toPlainText() == u"查询到的域名IP为:192.0.2.1\n"_qs; }, 15000))
        << output->toPlainText().toStdString();
    EXPECT_EQ(server.requests().last().target(), "/ips138.asp?ip=127.0.0.1");

    QTest::mouseClick(publicIpButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return output->toPlainText() == u"查询到的公网IP为:198.51.100.7\n"_qs; }, 15000))
        << output->toPlainText().toStdString();
    EXPECT_EQ(publicIpEdit->text(), u"公网IP:198.51.100.7"_qs);
    EXPECT_EQ(server.requests().size(), 5);
}

// A ping or probe click takes the pane: the answer of a lookup still on its way never lands in it.
TEST_F(ShellTest, APingOrProbeClickDropsTheLookupInProgress) {
    LocalHttpServer server;
    ASSERT_NE(server.port(), 0);
    server.route("/ips138.asp", [](const LocalHttpServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n",
                                         "<font color=blue> >> 192.0.2.1</font>");
    });
    const LookupSettings settings("[lookup]\r\ndomainHost=127.0.0.1:" + QByteArray::number(server.port()) + "\r\n");
    ASSERT_TRUE(settings.written);

    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    auto* output = window->findChild<QPlainTextEdit*>(u"输出_编辑框"_qs);
    auto* domainEdit = window->findChild<QLineEdit*>(u"域名IP_编辑框"_qs);
    auto* domainButton = window->findChild<QPushButton*>(u"查询网站IP_按钮"_qs);
    ASSERT_TRUE(output && domainEdit && domainButton);
    QTest::keyClicks(domainEdit, u"127.0.0.1"_qs);

    for (const char* other : {"Ping_按钮", "Telnet_按钮"}) {
        SCOPED_TRACE(other);
        auto* button = window->findChild<QPushButton*>(QString::fromUtf8(other));
        ASSERT_NE(button, nullptr);
        const auto asked = server.requests().size();
        QTest::mouseClick(domainButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > asked; }, 5000));
        QTest::mouseClick(button, Qt::LeftButton);
        // The page answers 800 ms after it was asked; give its answer time to come back.
        QTest::qWait(1500);
        EXPECT_FALSE(output->toPlainText().contains(u"查询到的域名IP"_qs)) << output->toPlainText().toStdString();
    }
}

// Without a service set the look-ups still help: the domain look-up asks the system's resolver, the public-IP
// look-up says where to set a service. "查询服务设置…" sets both services without editing a file; what it cannot
// take is refused with a message and the window stays.
TEST_F(ShellTest, LookupServicesAreSetInTheirWindow) {
    LocalHttpServer server;
    ASSERT_NE(server.port(), 0);
    server.page("/ips138.asp", "text/html", "<font color=blue> >> 192.0.2.1</font>");
    const LookupSettings settings("");
    ASSERT_TRUE(settings.written);
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    auto* output = window->findChild<QPlainTextEdit*>(u"输出_编辑框"_qs);
    auto* domainEdit = window->findChild<QLineEdit*>(u"域名IP_编辑框"_qs);
    auto* domainButton = window->findChild<QPushButton*>(u"查询网站IP_按钮"_qs);
    auto* publicIpButton = window->findChild<QPushButton*>(u"查询公网IP_按钮"_qs);
    ASSERT_TRUE(output && domainEdit && domainButton && publicIpButton);
    const auto paneShows = [&](const QString& text) {
        return QTest::qWaitFor([&] { return output->toPlainText() == text; }, 15000);
    };

    QTest::keyClicks(domainEdit, u"localhost"_qs);
    QTest::mouseClick(domainButton, Qt::LeftButton);
    EXPECT_TRUE(paneShows(u"查询到的域名IP为:127.0.0.1\n（未设置域名查询服务，以上地址来自本机的域名解析）\n"_qs))
        << output->toPlainText().toStdString();
    QTest::mouseClick(publicIpButton, Qt::LeftButton);
    EXPECT_TRUE(paneShows(u"未设置公网IP查询服务：请在菜单“连接参数”→“查询服务设置…”中填写。\n"_qs))
        << output->toPlainText().toStdString();

    // Typed into the window, as the person would; a first try with a blank in it is refused.
    const QString host = u"127.0.0.1:"_qs + QString::number(server.port());
    QStringList seen;
    const auto fillIn = [&](const QString& domain, bool save) {
        QTimer::singleShot(0, [&, domain, save] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* domainBox = dialog->findChild<QLineEdit*>(u"域名查询服务_编辑框"_qs);
            auto* publicBox = dialog->findChild<QLineEdit*>(u"公网IP查询服务_编辑框"_qs);
            ASSERT_TRUE(domainBox && publicBox);
            seen << dialog->windowTitle() << domainBox->text() << publicBox->text();
            domainBox->clear();
            QTest::keyClicks(domainBox, domain);
            QTest::mouseClick(dialog->findChild<QPushButton*>(save ? u"保存_按钮"_qs : u"取消_按钮"_qs), Qt::LeftButton);
            if (dialog->isVisible()) {
                dialog->reject(); // the refused text leaves the window open
            }
        });
        window->findChild<QAction*>(u"查询服务设置…"_qs)->trigger();
    };
    fillIn(u"127.0.0.1 /x"_qs, true);
    EXPECT_EQ(m_prompts.messages().size(), 1);
    EXPECT_EQ(readLookupHosts().domainHost, QString());
    fillIn(host, true);
    EXPECT_EQ(seen, (QStringList{u"查询服务设置"_qs, {}, {}, u"查询服务设置"_qs, {}, {}}));
    EXPECT_EQ(readLookupHosts().domainHost, host);
    fillIn(u"127.0.0.9"_qs, false);
    EXPECT_EQ(seen.mid(6), (QStringList{u"查询服务设置"_qs, host, {}}));
    EXPECT_EQ(readLookupHosts().domainHost, host) << "a cancelled window changes nothing";

    QTest::mouseClick(domainButton, Qt::LeftButton);
    EXPECT_TRUE(paneShows(u"查询到的域名IP为:192.0.2.1\n"_qs)) << output->toPlainText().toStdString();
}

} // namespace
} // namespace hostrune::test
