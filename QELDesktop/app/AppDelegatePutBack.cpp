/*
 * Builds the floating put-back card and the workspace wait overlay, then shows the card with a
 * restore-or-keep prompt whose two buttons pass the choice on to the panel model's workspace
 * actions.
 */
#include "app/AppDelegate.h"

#include "app/FloatingCardHost.h"
#include "app/FloatingWindow.h"
#include "coach/AssistantPanel.h"
#include "workspace/views/WorkspaceRestorePrompt.h"
#include "workspace/views/WorkspaceWaitView.h"

void AppDelegate::makeWorkspaceViews()
{
    putBackCard_ = std::make_shared<FloatingCardHost>(textScale_, appearance_, *trace_);
    workspaceWait_ = std::make_unique<WorkspaceWaitOverlay>(seams_.queue, seams_.clock, *trace_, liveWaitPlates(textScale_, appearance_));
}

void AppDelegate::presentPutBack(const PanelModel::WorkspaceLive& offer, const FinishPlace::Anchor& at)
{
    // An open coach panel is hidden before the card appears.
    if (coachPanel_ && coachPanel_->isOpen()) coachPanel_->hide();
    // Either choice closes the card without its close hook, then acts as
    // the main window's prompt would.
    auto choose = [weak = weak_from_this()](bool restore) {
        return [weak, restore] {
            auto self = weak.lock();
            if (!self) return;
            self->putBackCard_->close(false);
            auto& actions = self->panelModel_.actions;
            // An action that was never set is skipped, so the card still closes.
            if (restore && actions.restoreWorkspace) actions.restoreWorkspace();
            if (!restore && actions.keepWorkspace) actions.keepWorkspace();
        };
    };
    // The card makes the prompt through this factory; the offer and both choice closures are
    // captured by value, and those closures hold only a weak handle to the delegate.
    putBackCard_->show([offer, restore = choose(true), keep = choose(false)] { return new WorkspaceRestorePrompt(offer, restore, keep); },
        at, WorkspaceRestorePrompt::kTitle);
}

