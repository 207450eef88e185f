/*
 * Shows the growth tree in the sidebar. The tree is made once, hidden, and kept in step with the
 * model through follow(), which runs on every model change and every resize. follow() shows the
 * tree only when a growth record exists, the user is signed in and the slot is tall enough.
 */
#include "app/SidebarGrowthSlot.h"

#include "panel/PanelModel.h"
#include "visuals/GrowthTreeView.h"

SidebarGrowthSlot::SidebarGrowthSlot(PanelModel& model, MainQueue& queue, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName("growthSlot");
    // Mouse events pass through to the widgets beneath the slot.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    GrowthTreeView::Options options;
    options.fixtureOpacity = kFixtureOpacity;
    options.ornamentScale = kOrnamentScale;
    tree_ = new GrowthTreeView(queue, clock, options, this);
    tree_->hide();
    changed_ = model_.changed.subscribe([this] { follow(); });
    follow();
}

void SidebarGrowthSlot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tree is inset at both sides, with its width clamped at zero: a slot 12 wide gives 12 -
    // 16 = -4, so 0.
    tree_->setGeometry(kInset, 0, std::max(width() - 2 * kInset, 0), height());
    // Follows again on resize, since the height threshold depends on the new size.
    follow();
}

void SidebarGrowthSlot::follow()
{
    const auto& growth = model_.growth();
    const bool shown = growth && model_.status().signedIn && height() >= kMinHeight;
    // The growth record is passed on even while the tree is hidden, so it is current when it
    // appears.
    if (growth) tree_->setGrowth(*growth, model_.growthSeed());
    tree_->setBreeze(model_.windowKey() && !model_.windowOccluded());
    tree_->setVisible(shown);
}
