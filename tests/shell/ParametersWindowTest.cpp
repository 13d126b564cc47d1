#include "common/DialogTesting.h"

#include "core/ConnectionSettings.h"
#include "shell/ParametersWindow.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>

using namespace hostrune;
using namespace hostrune::test;

namespace {

const char* const kRadioNames[] = {"单选框1", "单选框2", "单选框3",  "单选框4",  "单选框5",  "单选框6",  "单选框7",
                                   "单选框8", "单选框9", "单选框10", "单选框11", "单选框12", "单选框13", "单选框14"};

QStringList tickedRadios(QWidget* window) {
    QStringList ticked;
    for (const char* name : kRadioNames) {
        if (child<QRadioButton>(window, name)->isChecked()) {
            ticked << QString::fromUtf8(name);
        }
    }
    return ticked;
}

// A stand-in main window to open the parameters window over.
class ParametersWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setPrompts(&m_prompts);
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(100, 100, 800, 600);
        m_window->show();
        applySettingsDefaults(m_settings);
    }
    void TearDown() override { setPrompts(nullptr); }
    void click(QWidget* window, const char* name) {
        QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
    }
    void setText(QWidget* window, const char* name, const QString& text) {
        child<QLineEdit>(window, name)->setText(text);
    }
    ScriptedPrompts m_prompts;
    std::unique_ptr<QWidget> m_window;
    ConnectionSettings m_settings;
};

TEST_F(ParametersWindowTest, OpensOnTheDefaults) {
    ParametersWindow window(m_settings, m_window.get());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("参数设置"));
    EXPECT_EQ(window.size(), QSize(380, 626));
    EXPECT_EQ(child<QLineEdit>(&window, "宽度_编辑框")->text(), QStringLiteral("1024"));
    EXPECT_EQ(child<QLineEdit>(&window, "高度_编辑框")->text(), QStringLiteral("768"));
    EXPECT_FALSE(child<QCheckBox>(&window, "选择框1")->isChecked());
    EXPECT_EQ(tickedRadios(&window), (QStringList{"单选框2", "单选框5", "单选框9", "单选框10", "单选框14"}));
    EXPECT_EQ(child<QGroupBox>(&window, "分组框6")->title(), QStringLiteral("连接方式：(默认Console多用户连接)"));
    EXPECT_EQ(child<QRadioButton>(&window, "单选框13")->parentWidget()->objectName(), QStringLiteral("分组框6"));
    EXPECT_EQ(child<QRadioButton>(&window, "单选框1")->parentWidget(), &window);
    EXPECT_EQ(child<QRadioButton>(&window, "单选框4")->geometry(), QRect(289, 268, 92, 24));
    EXPECT_EQ(window.focusWidget(), child<QLineEdit>(&window, "宽度_编辑框"));
}

TEST_F(ParametersWindowTest, RadioIndicatorsStandClearOfTheirFrameBorder) {
    ParametersWindow window(m_settings, m_window.get());
    window.show();
    // The colour buttons lie on the window over their frame; every other button lies inside its frame.
    QWidget* colourFrame = child<QGroupBox>(&window, "分组框2");
    for (const char* name : kRadioNames) {
        auto* button = child<QRadioButton>(&window, name);
        QWidget* frame = button->parentWidget() == &window ? colourFrame : button->parentWidget();
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        const int left = button->mapTo(&window, indicator.topLeft()).x() - frame->mapTo(&window, QPoint()).x();
        EXPECT_GE(left, 8) << name;
    }
    // The buttons themselves keep their places.
    EXPECT_EQ(child<QRadioButton>(&window, "单选框1")->geometry(), QRect(0, 268, 104, 24));
    EXPECT_EQ(child<QRadioButton>(&window, "单选框8")->geometry(), QRect(3, 21, 104, 24));
}

TEST_F(ParametersWindowTest, ShowsStoredValuesExactly) {
    struct Case {
        const char* name;
        std::function<void(ConnectionSettings&)> change;
        QStringList ticked;
    };
    const Case cases[] = {
        {"lower-case admin",
         [](ConnectionSettings& s) { s.connectionMode = "admin"; },
         {"单选框2", "单选框5", "单选框9", "单选框10", "单选框13"}},
        {"Admin, 32 bits, local keys and sound, all drives",
         [](ConnectionSettings& s) {
             s.connectionMode = "Admin";
             s.colorDepth = "32";
             s.keyboardHook = "0";
             s.audioMode = "0";
             s.drivesToRedirect = "*";
         },
         {"单选框4", "单选框7", "单选框8", "单选框12", "单选框13"}},
        {"unknown values tick nothing",
         [](ConnectionSettings& s) {
             s.connectionMode = "ADMIN";
             s.colorDepth = "8";
             s.keyboardHook = "";
             s.audioMode = " 1";
             s.drivesToRedirect = "C:";
         },
         {}},
        {"15 bits, remote keys and sound",
         [](ConnectionSettings& s) {
             s.colorDepth = "15";
             s.keyboardHook = "1";
             s.audioMode = "1";
         },
         {"单选框1", "单选框6", "单选框9", "单选框11", "单选框14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        c.change(settings);
        ParametersWindow window(settings, m_window.get());
        EXPECT_EQ(tickedRadios(&window), c.ticked);
    }
}

TEST_F(ParametersWindowTest, ClicksWriteAtOnceAndStayWhenClosed) {
    m_settings.connectionMode = "admin";
    const bool leftOpen = runModal([&] { openParametersWindow(m_settings, m_window.get()); },
                                   [&](QDialog* dialog) {
                                       click(dialog, "单选框4");
                                       EXPECT_EQ(m_settings.colorDepth, QStringLiteral("32"));
                                       click(dialog, "单选框14");
                                       EXPECT_EQ(m_settings.connectionMode, QStringLiteral("Console"));
                                       EXPECT_FALSE(child<QRadioButton>(dialog, "单选框13")->isChecked());
                                       click(dialog, "单选框11");
                                       click(dialog, "单选框6");
                                       click(dialog, "单选框12");
                                       // The colour set is its own: ticking a colour leaves the other sets alone.
                                       click(dialog, "单选框3");
                                       EXPECT_TRUE(child<QRadioButton>(dialog, "单选框11")->isChecked());
                                       setText(dialog, "宽度_编辑框", QStringLiteral("1280"));
                                       dialog->reject(); // the close box
                                   });
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(m_settings.colorDepth, QStringLiteral("24"));
    EXPECT_EQ(m_settings.keyboardHook, QStringLiteral("1"));
    EXPECT_EQ(m_settings.audioMode, QStringLiteral("1"));
    EXPECT_EQ(m_settings.drivesToRedirect, QStringLiteral("*"));
    EXPECT_EQ(m_settings.connectionMode, QStringLiteral("Console"));
    EXPECT_EQ(m_settings.desktopWidth, QStringLiteral("1024")); // only a valid save stores the size
}

TEST_F(ParametersWindowTest, FullScreenBoxDisablesTheSizeAndWritesTheMode) {
    ParametersWindow window(m_settings, m_window.get());
    window.show();
    click(&window, "选择框1");
    EXPECT_EQ(m_settings.screenMode, QStringLiteral("2"));
    EXPECT_FALSE(child<QLineEdit>(&window, "宽度_编辑框")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&window, "高度_编辑框")->isEnabled());
    click(&window, "选择框1");
    EXPECT_EQ(m_settings.screenMode, QStringLiteral("1"));
    EXPECT_TRUE(child<QLineEdit>(&window, "宽度_编辑框")->isEnabled());

    m_settings.screenMode = "2";
    ParametersWindow fullScreen(m_settings, m_window.get());
    EXPECT_TRUE(child<QCheckBox>(&fullScreen, "选择框1")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(&fullScreen, "高度_编辑框")->isEnabled());
}

TEST_F(ParametersWindowTest, SaveChecksTheSizeAndStoresItAsTyped) {
    const QString incomplete = QStringLiteral("请把分辨率宽度/高度输入完整!");
    const QString tooSmall = QStringLiteral("分辨率小于640*480!");
    struct Case {
        QString width, height;
        bool fullScreen;
        QString message; // empty: saved and closed
    };
    const Case cases[] = {
        {"", "768", false, incomplete},
        {"1024", " ", false, incomplete},
        {"", "768", true, incomplete}, // disabled boxes are still checked
        {"  ", "768", false, tooSmall},
        {"639", "480", false, tooSmall},
        {"640", "479", false, tooSmall},
        {"abc", "768", false, tooSmall},
        {"640", "480", false, ""},
        {"1024x", "768", false, ""},
        {" 1280", "1024.5", true, ""},
        {"6.4e2", "+480", false, ""},
        {QStringLiteral("１９２０"), "1080", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.width + "|" + c.height).toStdString());
        m_prompts.clear();
        applySettingsDefaults(m_settings);
        if (c.fullScreen) {
            m_settings.screenMode = "2";
        }
        const bool leftOpen = runModal([&] { openParametersWindow(m_settings, m_window.get()); },
                                       [&](QDialog* dialog) {
                                           setText(dialog, "宽度_编辑框", c.width);
                                           setText(dialog, "高度_编辑框", c.height);
                                           click(dialog, "按钮1");
                                       });
        EXPECT_EQ(leftOpen, !c.message.isEmpty());
        EXPECT_EQ(m_prompts.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(m_settings.desktopWidth, c.message.isEmpty() ? c.width : QStringLiteral("1024"));
        EXPECT_EQ(m_settings.desktopHeight, c.message.isEmpty() ? c.height : QStringLiteral("768"));
    }
}

} // namespace
