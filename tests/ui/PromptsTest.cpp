#include "ui/Prompts.h"
#include "common/DialogTesting.h"
#include "services/GuiThread.h"
#include "ui/WidgetPrompts.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

TEST(Prompts, ScriptedAnswersInOrderThenDefaults) {
    ScriptedPrompts scripted;
    setPrompts(&scripted);
    scripted.queueMessageBoxAnswer(Prompts::Cancel);
    scripted.queueInputBoxAnswer(QStringLiteral("typed"));
    scripted.queueOpenFileAnswer(QStringLiteral("/hosts.txt"));

    EXPECT_EQ(prompts().messageBox("删除吗？", Prompts::Buttons::OkCancel), Prompts::Cancel);
    EXPECT_EQ(prompts().messageBox("again", Prompts::Buttons::OkCancel), Prompts::Ok);

    QString text = "before";
    EXPECT_TRUE(prompts().inputBox("密码", "title", text, true));
    EXPECT_EQ(text, "typed");
    EXPECT_FALSE(prompts().inputBox("密码", "title", text, false));
    EXPECT_EQ(text, "typed"); // cancel leaves the caller's text alone

    EXPECT_EQ(prompts().openFile("导入", "*.txt", "/start"), QStringLiteral("/hosts.txt"));
    EXPECT_EQ(prompts().openFile("导入", "*.txt", "/start"), std::nullopt);

    const auto asked = scripted.asked();
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0].kind, ScriptedPrompts::Kind::MessageBox);
    EXPECT_EQ(asked[0].buttons, Prompts::Buttons::OkCancel);
    EXPECT_EQ(asked[2].title, "title");
    EXPECT_EQ(asked[2].extra, "before");
    EXPECT_TRUE(asked[2].password);
    EXPECT_EQ(asked[4].extra, "/start");
    EXPECT_EQ(scripted.messages(), (QStringList{"删除吗？", "again"}));

    // Nothing installed: the real dialogs answer, here a box on which OK is clicked.
    setPrompts(nullptr);
    EXPECT_NE(&prompts(), &scripted);
    EXPECT_NE(dynamic_cast<WidgetPrompts*>(&prompts()), nullptr);
    int answer = -1;
    hostrune::test::runModal([&] { answer = prompts().messageBox("built-in", Prompts::Buttons::OkCancel); },
                             [](QDialog* dialog) {
                                 auto* box = qobject_cast<QMessageBox*>(dialog);
                                 ASSERT_NE(box, nullptr);
                                 EXPECT_EQ(box->text(), QStringLiteral("built-in"));
                                 box->button(QMessageBox::Ok)->click();
                             });
    EXPECT_EQ(answer, Prompts::Ok);
}

TEST(Prompts, OkOnlyBoxIsNeverAnsweredWithCancel) {
    ScriptedPrompts scripted;
    scripted.queueMessageBoxAnswer(Prompts::Cancel);
    EXPECT_EQ(scripted.messageBox("x", Prompts::Buttons::Ok), Prompts::Ok);
}

TEST(GuiThread, WorkerWaitsForTheGuiThread) {
    QThread* const gui = QThread::currentThread();
    QThread* ranOn = nullptr;
    int ran = 0;
    runOnGuiThread([&] { ++ran; });
    EXPECT_EQ(ran, 1); // direct call on the GUI thread

    std::atomic<bool> sawResult{false};
    QEventLoop loop;
    QThread* worker = QThread::create([&] {
        runOnGuiThread([&] {
            ranOn = QThread::currentThread();
            ++ran;
        });
        // The work is finished before runOnGuiThread returns.
        sawResult = ran == 2;
    });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_EQ(ranOn, gui);
    EXPECT_TRUE(sawResult);
}

} // namespace
