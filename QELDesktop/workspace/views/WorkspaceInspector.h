#pragma once

#include "panel/PanelModel.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class DisclosureRow;

// The live session's workspace in one line that opens: what it is and
// whether it is still opening; opened, what was planned, added or ruled
// out, what this program opened, hid or minimised, the receipt, what was
// left out or went wrong, and a button that shows hidden apps again. It
// only shows `live` and calls `onRestore`; it starts closed each time it is
// made. Main thread.
class WorkspaceInspector final : public QWidget {
    Q_OBJECT
public:
    WorkspaceInspector(PanelModel::WorkspaceLive live, std::function<void()> onRestore, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }

    // The live workspace's receipt lines.
    static std::vector<std::string> receipt(const PanelModel::WorkspaceLive& live);

private:
    void toggle();
    QWidget* buildDetails() const;

    PanelModel::WorkspaceLive live_;
    std::function<void()> onRestore_;
    bool open_ = false;
    DisclosureRow* summary_;
    QWidget* details_ = nullptr;
};
