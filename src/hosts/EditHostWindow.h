#pragma once

#include "hosts/HostFormWindow.h"

namespace hostrune {

// "修改主机": shows the selected row's address, user name and plain password and writes the edited texts back.
class EditHostWindow : public HostFormWindow {
    Q_OBJECT
public:
    explicit EditHostWindow(const HostListContext& context);

protected:
    void confirm() override;
};

} // namespace hostrune
