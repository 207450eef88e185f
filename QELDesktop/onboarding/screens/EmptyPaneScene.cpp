#include "onboarding/screens/EmptyPaneScene.h"

#include "onboarding/screens/FirstRunSceneView.h"

#include <QEvent>
#include <QVBoxLayout>

EmptyPaneScene::EmptyPaneScene(FirstRunArt::Scene scene, QWidget* parent)
    : QWidget(parent)
    , scene_(scene)
    , view_(new FirstRunSceneView(scene, FirstRunArt::Tone::olive, kMaxWidth, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, kTopPadding, 0, 0);
    column->setSpacing(0);
    column->addWidget(view_, 0, Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName({});
    sync();
}

void EmptyPaneScene::setHolding(int holding)
{
    holding_ = holding;
    sync();
}

void EmptyPaneScene::setNarrowed(bool narrowed)
{
    narrowed_ = narrowed;
    sync();
}

bool EmptyPaneScene::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) sync();
    return QWidget::event(event);
}

void EmptyPaneScene::sync()
{
    // A missing picture is looked for again each time the pane changes.
    const bool shown = wantsArt() && view_->hasPicture();
    // Shown without a parent it would open a window of its own.
    if (shown && !parentWidget()) return;
    setVisible(shown);
}
