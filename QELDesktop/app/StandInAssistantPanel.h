#pragma once

#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"

// Stands in for the coach panel until it is built: it has no window, and
// counts as open from show() until the model closes it.
class StandInAssistantPanel final : public AssistantPanel {
public:
    // The model outlives the panel (both are the delegate's members); the
    // close callback is the panel's and may capture it.
    explicit StandInAssistantPanel(AssistantModel& model)
        : model_(model)
    {
        model_.onDismiss = [this] { hide(); };
    }
    ~StandInAssistantPanel() override { model_.onDismiss = nullptr; }

    bool isOpen() const override { return open_; }
    void show() override { open_ = true; }
    void hide() override
    {
        if (!open_) return;
        open_ = false;
        model_.teardown();
    }
    bool announceDrift(DriftOffer offer, std::string label, std::string carrying) override
    {
        if (open_ && !model_.drift() && !model_.mayRest()) return false;
        show();
        model_.announceDrift(std::move(offer), std::move(label), carrying);
        return true;
    }

private:
    AssistantModel& model_;
    bool open_ = false;
};
