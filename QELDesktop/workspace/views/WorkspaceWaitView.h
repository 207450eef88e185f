#pragma once

#include "workspace/launch/WorkspaceWaitOverlay.h"

#include <QWidget>

// What one screen shows while a workspace is prepared or put back: the
// screen washed in the background colour, and a small card in its middle
// with pulsing dots, the title and the line under it.
class WorkspaceWaitView final : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceWaitView(WorkspaceWaitOverlay::Kind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The overlay's plates on this desktop: one window per screen, left alone
// by the window manager (override-redirect), above everything, taking the
// pointer and never the keyboard.
WorkspaceWaitOverlay::PutUp liveWaitPlates(class TextScale& scale, class Appearance& appearance);
