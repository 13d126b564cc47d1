#include "shell/ParametersWindow.h"

#include "services/TextRules.h"
#include "shell/Skin.h"
#include "ui/DialogHelpers.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace hostrune {

namespace {

// The smallest gap between a frame's left border and the indicator of a radio button inside it.
constexpr int kIndicatorInset = 8;

QGroupBox* addGroup(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromUtf8(name));
    group->setGeometry(place);
    return group;
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(place);
    return label;
}

QLineEdit* addEdit(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(place);
    return edit;
}

} // namespace

ParametersWindow::ParametersWindow(ConnectionSettings& settings, QWidget* mainWindow)
    : QDialog(mainWindow), m_settings(settings) {
    adjustSkinAero(this);
    setObjectName(QStringLiteral("ParametersWindow"));
    setWindowTitle(QCoreApplication::translate("ParametersWindow", "参数设置"));
    setFixedSize(380, 626);
    setModal(true);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("图片框1"));
    m_banner->setGeometry(3, 8, 368, 88);

    QGroupBox* resolution = addGroup(
        this, "分组框1", QCoreApplication::translate("ParametersWindow", "分辨率：(默认1024*768)"), {0, 100, 376, 56});
    addLabel(resolution, "透明标签1", QCoreApplication::translate("ParametersWindow", "宽度:"), {9, 24, 47, 24});
    m_widthEdit = addEdit(resolution, "宽度_编辑框", {57, 24, 55, 25});
    m_fullScreenBox = new QCheckBox(QCoreApplication::translate("ParametersWindow", "是否全屏"), resolution);
    m_fullScreenBox->setObjectName(QStringLiteral("选择框1"));
    m_fullScreenBox->setGeometry(244, 24, 96, 24);
    // The height sits on the window, over the resolution frame.
    QLabel* heightLabel =
        addLabel(this, "透明标签2", QCoreApplication::translate("ParametersWindow", "高度:"), {120, 124, 48, 24});
    m_heightEdit = addEdit(this, "高度_编辑框", {167, 124, 55, 25});
    heightLabel->raise();
    m_heightEdit->raise();

    QGroupBox* mode =
        addGroup(this, "分组框6", QCoreApplication::translate("ParametersWindow", "连接方式：(默认Console多用户连接)"),
                 {0, 176, 376, 56});
    addChoice(mode, "单选框14", QCoreApplication::translate("ParametersWindow", "Console单用户连接"), {8, 24, 160, 24},
              &connectionModeOf, &setConnectionMode, ConnectionMode::Console);
    addChoice(mode, "单选框13", QCoreApplication::translate("ParametersWindow", "Admin多用户连接"), {168, 24, 160, 24},
              &connectionModeOf, &setConnectionMode, ConnectionMode::Admin);

    // The four colour buttons lie on the window itself, over their frame, and form one set of their own.
    addGroup(this, "分组框2", QCoreApplication::translate("ParametersWindow", "颜色质量：(默认16位色)"),
             {0, 244, 376, 56});
    addChoice(this, "单选框1", QCoreApplication::translate("ParametersWindow", "增强色15位"), {0, 268, 104, 24},
              &colorDepthOf, &setColorDepth, ColorDepth::Bits15);
    addChoice(this, "单选框2", QCoreApplication::translate("ParametersWindow", "增强色16位"), {103, 268, 104, 24},
              &colorDepthOf, &setColorDepth, ColorDepth::Bits16);
    addChoice(this, "单选框3", QCoreApplication::translate("ParametersWindow", "真彩24位"), {204, 268, 96, 24},
              &colorDepthOf, &setColorDepth, ColorDepth::Bits24);
    addChoice(this, "单选框4", QCoreApplication::translate("ParametersWindow", "最高32位"), {289, 268, 92, 24},
              &colorDepthOf, &setColorDepth, ColorDepth::Bits32);

    QGroupBox* keyboard =
        addGroup(this, "分组框4", QCoreApplication::translate("ParametersWindow", "键盘组合键：(默认全屏下)"),
                 {0, 320, 376, 56});
    addChoice(keyboard, "单选框8", QCoreApplication::translate("ParametersWindow", "本地电脑"), {3, 21, 104, 24},
              &keyboardHookOf, &setKeyboardHook, KeyboardHook::Local);
    addChoice(keyboard, "单选框11", QCoreApplication::translate("ParametersWindow", "远程服务器"), {128, 21, 104, 24},
              &keyboardHookOf, &setKeyboardHook, KeyboardHook::Remote);
    addChoice(keyboard, "单选框10", QCoreApplication::translate("ParametersWindow", "当全屏时"), {263, 21, 96, 24},
              &keyboardHookOf, &setKeyboardHook, KeyboardHook::FullScreenOnly);

    QGroupBox* audio = addGroup(
        this, "分组框3", QCoreApplication::translate("ParametersWindow", "远程音频：(默认不播放)"), {0, 392, 376, 56});
    addChoice(audio, "单选框7", QCoreApplication::translate("ParametersWindow", "本地电脑"), {8, 24, 104, 24},
              &audioModeOf, &setAudioMode, AudioMode::Local);
    addChoice(audio, "单选框6", QCoreApplication::translate("ParametersWindow", "远程服务器"), {131, 24, 104, 24},
              &audioModeOf, &setAudioMode, AudioMode::Remote);
    addChoice(audio, "单选框5", QCoreApplication::translate("ParametersWindow", "不播放"), {267, 24, 96, 24},
              &audioModeOf, &setAudioMode, AudioMode::Off);

    QGroupBox* drives =
        addGroup(this, "分组框5", QCoreApplication::translate("ParametersWindow", "映射本机磁盘：(默认不映射)"),
                 {-1, 464, 376, 56});
    addChoice(drives, "单选框12", QCoreApplication::translate("ParametersWindow", "开启映射"), {8, 21, 104, 24},
              &driveRedirectOf, &setDriveRedirect, DriveRedirect::All);
    addChoice(drives, "单选框9", QCoreApplication::translate("ParametersWindow", "不开启映射"), {133, 21, 104, 24},
              &driveRedirectOf, &setDriveRedirect, DriveRedirect::None);

    auto* saveButton = new QPushButton(QCoreApplication::translate("ParametersWindow", "保存参数"), this);
    saveButton->setObjectName(QStringLiteral("按钮1"));
    saveButton->setGeometry(136, 560, 80, 32);

    connect(m_fullScreenBox, &QCheckBox::clicked, this, &ParametersWindow::onFullScreenClicked);
    connect(saveButton, &QPushButton::clicked, this, &ParametersWindow::onSave);

    showBanner(m_banner);
    m_widthEdit->setFocus();
    centreOverMainWindow(this, mainWindow);
    showSettings();
}

template <typename Enum>
void ParametersWindow::addChoice(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                                 std::optional<Enum> (*read)(const ConnectionSettings&),
                                 void (*write)(ConnectionSettings&, Enum), Enum value) {
    QRadioButton* button = addButton(parent, name, caption, place);
    // A click writes the field at once, whichever way the window is closed later; ticking on opening writes nothing.
    connect(button, &QRadioButton::clicked, this, [this, write, value] { write(m_settings, value); });
    m_choices.append({button, [read, value](const ConnectionSettings& settings) { return read(settings) == value; }});
}

QRadioButton* ParametersWindow::addButton(QWidget* parent, const char* name, const QString& caption,
                                          const QRect& place) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(place);
    button->raise();
    // Some buttons start at (or within a few pixels of) their frame's left border; the indicator is moved in,
    // the button keeps its place.
    if (place.x() < kIndicatorInset) {
        button->setStyleSheet(QStringLiteral("QRadioButton { padding-left: %1px; }").arg(kIndicatorInset - place.x()));
    }
    return button;
}

void ParametersWindow::showSettings() {
    m_widthEdit->setText(m_settings.desktopWidth);
    m_heightEdit->setText(m_settings.desktopHeight);
    if (isFullScreenMode(m_settings)) {
        m_fullScreenBox->setChecked(true);
        m_widthEdit->setEnabled(false);
        m_heightEdit->setEnabled(false);
    }
    // A stored value the record does not know ticks nothing in its set.
    for (const Choice& choice : m_choices) {
        if (choice.isCurrent(m_settings)) {
            choice.button->setChecked(true);
        }
    }
}

void ParametersWindow::onFullScreenClicked() {
    const bool fullScreen = m_fullScreenBox->isChecked();
    m_widthEdit->setEnabled(!fullScreen);
    m_heightEdit->setEnabled(!fullScreen);
    setFullScreenMode(m_settings, fullScreen);
}

void ParametersWindow::onSave() {
    const QString width = m_widthEdit->text();
    const QString height = m_heightEdit->text();
    if (isBlankField(width) || isBlankField(height)) {
        prompts().messageBox(QCoreApplication::translate("ParametersWindow", "请把分辨率宽度/高度输入完整!"),
                             Prompts::Buttons::Ok);
        return;
    }
    if (textToNumber(width) < 640 || textToNumber(height) < 480) {
        prompts().messageBox(QCoreApplication::translate("ParametersWindow", "分辨率小于640*480!"),
                             Prompts::Buttons::Ok);
        return;
    }
    // Stored as typed, not the number read from it.
    m_settings.desktopWidth = width;
    m_settings.desktopHeight = height;
    accept();
}

void openParametersWindow(ConnectionSettings& settings, QWidget* mainWindow) {
    ParametersWindow window(settings, mainWindow);
    window.exec();
}

} // namespace hostrune
