#pragma once

#include "onboarding/screens/FirstRunArt.h"

#include <QWidget>

class FirstRunSceneView;

// The first-run illustration a pane shows while it holds nothing: hidden
// while `holding` is above 0 or the pane is narrowed. Otherwise the scene in
// its olive tone, at most 200 points (times the text size) wide, 12 points
// below what precedes it, leading-aligned in the full width; without its
// picture it takes no room.
class EmptyPaneScene final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 200;
    static constexpr int kTopPadding = 12;

    explicit EmptyPaneScene(FirstRunArt::Scene scene, QWidget* parent = nullptr);

    void setHolding(int holding);
    void setNarrowed(bool narrowed);

    // Whether the pane is empty and wide enough for the art; it shows only
    // when the picture is there too.
    bool wantsArt() const { return holding_ == 0 && !narrowed_; }
    FirstRunSceneView* sceneView() const { return view_; }

protected:
    bool event(QEvent* event) override;

private:
    void sync();

    FirstRunArt::Scene scene_;
    int holding_ = 0;
    bool narrowed_ = false;
    FirstRunSceneView* view_;
};
