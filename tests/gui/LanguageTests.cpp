// The windows in English: every text a person reads is translated and fits its control.

#include "ShellFixture.h"

#include "hosts/AddHostWindow.h"
#include "hosts/EditHostWindow.h"
#include "hosts/OnlineMonitor.h"
#include "shell/Language.h"
#include "shell/ParametersWindow.h"
#include "shell/PasswordWindow.h"
#include "shell/Skin.h"
#include "shell/StoreMessages.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace hostrune::test {
namespace {

bool hasChinese(const QString& text) {
    static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(chinese);
}

// Every text of the window and its children that a person reads, each with the name of where it stands.
QList<std::pair<QString, QString>> shownTexts(QWidget* window) {
    QList<std::pair<QString, QString>> texts;
    const auto add = [&texts](const QObject* where, const QString& text) { texts.append({where->objectName(), text}); };
    add(window, window->windowTitle());
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        add(label, label->text());
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        add(button, button->text());
    }
    for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
        add(group, group->title());
    }
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        add(menu, menu->title());
        for (const QAction* action : menu->actions()) {
            add(action, action->text());
        }
    }
    for (const QTreeView* view : window->findChildren<QTreeView*>()) {
        const QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            add(view, model->headerData(column, Qt::Horizontal).toString());
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            add(view, model->index(row, 2).data().toString());
        }
    }
    return texts;
}

// Labels, buttons and frames sit at fixed places: their English text must not be cut off. (A button's size hint
// has a floor of its own, so the text's width is measured, with room for a check or radio indicator.)
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    const auto check = [&cut](const QWidget* widget, const QString& text, int room) {
        const int needed = widget->fontMetrics().horizontalAdvance(text);
        if (!widget->isHidden() && needed > room) {
            cut << QStringLiteral("%1 \"%2\" (room %3, needs %4)").arg(widget->objectName(), text).arg(room).arg(needed);
        }
    };
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->wordWrap() && !label->text().isEmpty()) {
            check(label, label->text(), label->contentsRect().width());
        }
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        int indicator = 22; // the push button's padding and border in the skin
        if (qobject_cast<const QRadioButton*>(button)) {
            indicator = button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
                        button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        } else if (qobject_cast<const QCheckBox*>(button)) {
            indicator = button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                        button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        }
        check(button, button->text(), button->width() - indicator);
    }
    for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
        check(group, group->title(), group->width() - 16);
    }
    return cut;
}

void expectEnglish(QWidget* window) {
    for (const auto& [where, text] : shownTexts(window)) {
        // The caption is the program's name in both languages.
        EXPECT_TRUE(!hasChinese(text) || text == QStringLiteral("Hostrune_V1.0Brellin版2015"))
            << where.toStdString() << ": " << text.toStdString();
    }
    const QStringList cut = cutTexts(window);
    EXPECT_TRUE(cut.isEmpty()) << window->objectName().toStdString() << ":\n" << cut.join(u'\n').toStdString();
}

class EnglishTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The program's font and paddings, which the room for each text depends on.
        attachSkin(*qApp);
        ASSERT_TRUE(useLanguage(Language::English));
    }
    void TearDown() override {
        useLanguage(Language::Chinese);
        ShellTest::TearDown();
    }
};

TEST_F(EnglishTest, EveryWindowAndMessageIsEnglishAndFits) {
    writeDb({HostEntry{QStringLiteral("127.0.0.1:3389"), QStringLiteral("administrator"), {}, QStringLiteral("pw1")}});
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("主机管理"))->title(), QStringLiteral("&Hosts"));
    // Every command is reachable from the keyboard: one accelerator letter each, none taken twice in a menu (nor
    // among the menu bar's titles).
    const auto expectAccelerators = [](const QString& where, const QStringList& captions) {
        QSet<QChar> letters;
        for (const QString& caption : captions) {
            const qsizetype at = caption.indexOf(u'&');
            ASSERT_TRUE(at >= 0 && at + 1 < caption.size()) << where.toStdString() << ": " << caption.toStdString();
            EXPECT_FALSE(letters.contains(caption.at(at + 1).toLower()))
                << where.toStdString() << ": " << caption.toStdString();
            letters.insert(caption.at(at + 1).toLower());
        }
    };
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions()) {
        titles << menu->text();
    }
    expectAccelerators(QStringLiteral("menu bar"), titles);
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        QStringList captions;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                captions << action->text();
            }
        }
        expectAccelerators(menu->objectName(), captions);
    }
    expectEnglish(window);

    ParametersWindow parameters(m_settings, window);
    expectEnglish(&parameters);
    PasswordWindow password(m_settings, window);
    expectEnglish(&password);
    QTimer monitor;
    AddHostWindow add(window, &monitor);
    expectEnglish(&add);
    EditHostWindow edit(window, &monitor, HostEntry{QStringLiteral("127.0.0.1"), QStringLiteral("administrator"), {},
                                                    QStringLiteral("pw1")});
    expectEnglish(&edit);

    // Messages: the help texts, commands without a chosen host, a refused entry, the exit question.
    auto* list = window->findChild<QTreeView*>(QStringLiteral("超级列表框1"));
    list->setCurrentIndex({});
    list->clearSelection();
    for (const char* command : {"如何使用主机管理", "如何批量导入主机", "本软件简要说明(必读)", "联系作者找回启动密码",
                                "取消密码启动", "修改主机", "删除主机"}) {
        window->findChild<QAction*>(QString::fromUtf8(command))->trigger();
    }
    add.findChild<QAbstractButton*>(QStringLiteral("按钮1"))->click();
    m_prompts.queueMessageBoxAnswer(Prompts::Cancel);
    window->findChild<QAction*>(QStringLiteral("退出程序"))->trigger();
    // What the status bar and the output pane say, at its longest.
    auto* counts = window->findChild<QLabel*>(QStringLiteral("检测状态_标签"));
    EXPECT_LE(counts->fontMetrics().horizontalAdvance(monitorSummary({10000, 10000, 10000, true})), counts->width());
    auto* saveLabel = window->findChild<QLabel*>(QStringLiteral("保存状态_标签"));
    HostStoreSave saved;
    saved.result = HostStoreSave::Result::Saved;
    saved.hostCount = 10000;
    const QString note = savedNote(saved, QDateTime(QDate(2015, 3, 7), QTime(9, 5, 7)));
    EXPECT_FALSE(hasChinese(note)) << note.toStdString();
    EXPECT_LE(saveLabel->fontMetrics().horizontalAdvance(note), saveLabel->width());
    QFile hosts(m_dir.filePath(QStringLiteral("hosts.txt")));
    ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.2/administrator/x\r\n127.0.0.7\r\n");
    hosts.close();
    m_prompts.queueOpenFileAnswer(hosts.fileName());
    window->findChild<QAction*>(QStringLiteral("批量导入"))->trigger();
    const QString report = window->findChild<QPlainTextEdit*>(QStringLiteral("输出_编辑框"))->toPlainText();
    EXPECT_FALSE(report.isEmpty());
    EXPECT_FALSE(hasChinese(report)) << report.toStdString();

    const QStringList messages = m_prompts.messages();
    EXPECT_EQ(messages.size(), 9) << messages.join(u'\n').toStdString();
    for (const QString& message : messages) {
        EXPECT_FALSE(hasChinese(message)) << message.toStdString();
    }
}

} // namespace
} // namespace hostrune::test
