#include "onboarding/screens/EmptyPaneScene.h"

// Draws nothing yet: the panes that show it keep their place for it.
EmptyPaneScene::EmptyPaneScene(FirstRunArt::Scene scene, QWidget* parent)
    : QWidget(parent)
    , scene_(scene)
{
    setFixedHeight(0);
    hide();
}

void EmptyPaneScene::setHolding(int holding) { holding_ = holding; }

void EmptyPaneScene::setNarrowed(bool narrowed) { narrowed_ = narrowed; }
