#include "interventions/BlockOverlay.h"

#include "interventions/OverlayPanelFactory.h"

BlockOverlay::BlockOverlay(ScreenInfo& screens, OverlayPanelFactory& factory)
    : screens_(screens)
    , factory_(factory)
{
    screensSubscription_ = screens_.changed().subscribe(lifetime_.guard([this] { screensChanged(); }));
}

BlockOverlay::~BlockOverlay() = default;

void BlockOverlay::show(Content content, ActionHandler onAction)
{
    if (visible_) hide();
    ++block_;
    onAction_ = std::move(onAction);
    content_ = std::move(content);
    build();
}

void BlockOverlay::hide()
{
    plates_.clear();
    content_.reset();
    setVisible(false);
}

void BlockOverlay::setContext(std::string context)
{
    if (!content_ || content_->context == context) return;
    content_->context = std::move(context);
    for (const auto& plate : plates_) plate->setContext(content_->context);
}

void BlockOverlay::build()
{
    // New plates go up before the old ones come down, so a rebuild never
    // leaves a moment with no plate to hold the keyboard.
    std::vector<std::unique_ptr<OverlayPlate>> plates;
    const auto focusScreen = screens_.pointerScreen();
    const auto block = block_;
    for (const auto& screen : screens_.screens()) {
        OverlayPanelFactory::Actions actions{
            lifetime_.guard([this, block] { deliver(block, Action::back); }),
            lifetime_.guard([this, block] { deliver(block, Action::override); }),
        };
        const bool focus = focusScreen && focusScreen->name == screen.name;
        if (auto plate = factory_.putUp(screen, *content_, focus, std::move(actions))) plates.push_back(std::move(plate));
    }
    plates_ = std::move(plates);
    setVisible(!plates_.empty());
}

void BlockOverlay::screensChanged()
{
    // A stored content is a block that is up, or one waiting for a screen.
    if (!content_) return;
    build();
}

void BlockOverlay::deliver(std::uint64_t block, Action action)
{
    if (block != block_ || !content_) return; // a plate of a block already gone
    auto handler = std::move(onAction_);
    onAction_ = nullptr;
    hide();
    if (handler) handler(action);
}

void BlockOverlay::setVisible(bool visible)
{
    if (visible_ == visible) return;
    visible_ = visible;
    visibilityChanged_.notify(visible);
}
