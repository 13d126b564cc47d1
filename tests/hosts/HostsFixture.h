#pragma once

#include "common/DialogTesting.h"
#include "hosts/HostCommands.h"
#include "hosts/HostListModel.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace hostrune::test {

// A stand-in main window: the host list `超级列表框1` over a model, and the monitor timer in its steady rhythm.
class HostsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setPrompts(&m_prompts);
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(100, 100, 800, 600);
        m_list = new QTreeView(m_window.get());
        m_list->setObjectName(QStringLiteral("超级列表框1"));
        m_list->setRootIsDecorated(false);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setModel(&m_model);
        m_timer = new QTimer(m_window.get());
        m_timer->setObjectName(QStringLiteral("检测是否在线_时钟"));
        m_timer->start(30000);
        m_window->show();
    }
    void TearDown() override { setPrompts(nullptr); }

    HostListContext context() { return {m_window.get(), m_list, &m_model, m_timer}; }

    void addRows(const QList<HostEntry>& entries) { m_model.appendRows(entries); }
    void selectRow(int row) {
        m_list->setCurrentIndex(m_list->model()->index(row, 0));
        ASSERT_EQ(selectedRow(m_list), row);
    }

    ScriptedPrompts m_prompts;
    HostListModel m_model;
    std::unique_ptr<QWidget> m_window;
    QTreeView* m_list = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace hostrune::test
