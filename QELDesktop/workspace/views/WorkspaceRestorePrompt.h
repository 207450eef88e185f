#pragma once

#include "panel/PanelModel.h"

#include <QWidget>
#include <functional>

// The offer to put the computer back after a session: what would be shown
// again and closed, "Put it back" (Return) and "Keep it" (Escape). Shown in
// the main window's sheet and in the put-back floating card. It never
// changes the offer; the two actions say what the user chose.
class WorkspaceRestorePrompt final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Put your Mac back?";
    static constexpr int kWidth = 420;

    WorkspaceRestorePrompt(const PanelModel::WorkspaceLive& live, std::function<void()> restore, std::function<void()> keep,
        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> restore_;
    std::function<void()> keep_;
};
