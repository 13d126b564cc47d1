#pragma once

#include "hosts/HostFormWindow.h"

namespace hostrune {

// "添加主机": appends a row with the typed address, user name and password.
class AddHostWindow : public HostFormWindow {
    Q_OBJECT
public:
    explicit AddHostWindow(const HostListContext& context);

protected:
    void confirm() override;
};

} // namespace hostrune
