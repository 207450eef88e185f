#pragma once

#include "onboarding/screens/FirstRunArt.h"

#include <QWidget>

// The first-run illustration a pane shows while it holds nothing: hidden
// while `holding` is above 0 or the pane is narrowed.
class EmptyPaneScene final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPaneScene(FirstRunArt::Scene scene, QWidget* parent = nullptr);

    void setHolding(int holding);
    void setNarrowed(bool narrowed);

private:
    FirstRunArt::Scene scene_;
    int holding_ = 0;
    bool narrowed_ = false;
};
