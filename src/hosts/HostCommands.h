#pragma once

#include <QString>

class QAbstractItemView;
class QTimer;
class QWidget;

namespace hostrune {

class HostListModel;
struct HostEntry;

// What the host commands work on: the main window, its host list view (showing `model`) and the
// monitor timer that a change re-arms.
struct HostListContext {
    QWidget* window = nullptr;
    QAbstractItemView* list = nullptr;
    HostListModel* model = nullptr;
    QTimer* monitorTimer = nullptr;
};

// The selected row of the list, -1 when none.
int selectedRow(const QAbstractItemView* list);

// The question before a host is deleted; it names the host by its address and user name.
QString deleteQuestion(const HostEntry& host);

// Handlers of the menu "主机管理".
void openAddHost(const HostListContext& context);
void openEditHost(const HostListContext& context);
void deleteSelectedHost(const HostListContext& context);
void deleteAllHosts(const HostListContext& context);
void refreshHostList(const HostListContext& context);
void importHosts(const HostListContext& context);

} // namespace hostrune
