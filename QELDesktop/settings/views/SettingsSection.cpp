/*
 * Builds the settings section as one column: a strip of tab chips above the view of the selected
 * tab, each rebuilt only when what it shows has changed. render runs once at construction and
 * again on every model change. It refreshes the strip first, then swaps in a fresh SettingsTabView
 * only when the tab differs or, on the account tab, the signed-in state differs. resizeEvent
 * reflows only the strip, because row breaks depend on the width. SettingsTabView stacks the panes
 * of one tab, 16 px apart, above a stretch.
 */
#include "settings/views/SettingsSection.h"

#include "kit/KitStyle.h"
#include "panel/PanelModel.h"
#include "settings/views/AppearancePane.h"
#include "settings/views/CoachPane.h"
#include "settings/views/ContextPane.h"
#include "settings/views/DevicesPane.h"
#include "settings/views/DangerPane.h"
#include "settings/views/GeneralPane.h"
#include "settings/views/ProtectionPane.h"
#include "settings/views/SettingsLook.h"
#include "settings/views/SettingsTabChip.h"
#include "settings/views/WitnessesPane.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

SettingsTabView::SettingsTabView(PanelModel& model, SettingsTab tab, const SettingsPaneHooks& hooks, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("settingsTabView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    switch (tab) {
    case SettingsTab::general:
        column->addWidget(new AppearancePane(model, hooks, this));
        column->addWidget(new GeneralPane(model, hooks, this));
        break;
    case SettingsTab::account:
        // Signed out, the account tab gets no pane at all, so its column holds only the stretch
        // below.
        if (model.status().signedIn) column->addWidget(new DangerPane(model, hooks, this));
        break;
    case SettingsTab::protection: column->addWidget(new ProtectionPane(model, hooks, this)); break;
    case SettingsTab::witnesses: column->addWidget(new WitnessesPane(model, hooks, this)); break;
    case SettingsTab::coach: column->addWidget(new CoachPane(model, hooks, this)); break;
    case SettingsTab::connections:
        column->addWidget(new DevicesPane(model, hooks, this));
        column->addWidget(new ContextPane(model, hooks, this));
        break;
    }
    // The stretch takes any spare height, so the panes sit at the top instead of spreading apart.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

namespace {

// The section's column, measured at the width the section will take:
// layouts above ask a widget's height at their own width, past its
// maximum, and a pane measured wider than drawn comes out too short and
// is squeezed.
class SettingsSectionColumn final : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // Both height queries are answered at the capped width, so a pane is measured as wide as it
    // will really be drawn.
    int heightForWidth(int width) const override { return QVBoxLayout::heightForWidth(capped(width)); }
    int minimumHeightForWidth(int width) const override { return QVBoxLayout::minimumHeightForWidth(capped(width)); }

private:
    // With no parent widget there is no maximum to cap at, so the width passes through unchanged.
    int capped(int width) const { return parentWidget() ? std::min(width, parentWidget()->maximumWidth()) : width; }
};

} // namespace

SettingsSection::SettingsSection(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , column_(new SettingsSectionColumn(this))
{
    setObjectName("settingsPane");
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    column_->setSizeConstraint(QLayout::SetDefaultConstraint);
    render();
    // render runs before the subscription exists, so the first strip and tab view are built at
    // construction and not on a later change.
    changed_ = model_.changed.subscribe([this] { render(); });
}

QSize SettingsSection::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // Only the width is capped; the height stays what the layout asks for.
    return {std::min(hint.width(), SettingsLook::sectionMaxWidth(KitStyle::textFactor(this))), hint.height()};
}

void SettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The maximum width is worked out again on every show, not once, so it always follows the
    // current text factor.
    setMaximumWidth(SettingsLook::sectionMaxWidth(KitStyle::textFactor(this)));
    model_.refreshPrefs();
}

void SettingsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    renderStrip();
}

void SettingsSection::renderStrip()
{
    // witnessOn is read on each call, so the witnesses chip comes and goes at the next render or
    // resize.
    const auto visible = SettingsLook::visibleTabs(hooks_.witnessOn());
    std::vector<int> widths;
    // Widths are measured before any chip exists; widthFor ignores the selection flag, so these
    // match the chips that will be made.
    for (auto tab : visible) widths.push_back(SettingsTabChip::widthFor(tab, tab == model_.settingsTab(), this));
    const auto rows = SettingsLook::stripRows(visible, widths, width());
    // The strip is rebuilt only when its row layout changes; a change of tab alone keeps the
    // existing chips.
    if (strip_ && rows == shownRows_) {
        // The same chips: the selection moves in place, so the chip just
        // pressed (by the pointer or an assistive tool) is never deleted
        // under the press.
        if (stripSelection_ != model_.settingsTab()) {
            stripSelection_ = model_.settingsTab();
            for (auto* chip : strip_->findChildren<SettingsTabChip*>()) chip->setSelected(chip->tab() == stripSelection_);
        }
        return;
    }
    shownRows_ = rows;
    stripSelection_ = model_.settingsTab();
    auto* strip = new QWidget(this);
    strip->setObjectName("settingsStrip");
    auto* lines = new QVBoxLayout(strip);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        for (auto tab : row) {
            // The chip only asks the model to change the tab; the strip and tab view follow
            // through render on the model's change.
            line->addWidget(new SettingsTabChip(tab, tab == model_.settingsTab(), [this, tab] { model_.setSettingsTab(tab); }, strip));
        }
        line->addStretch(1);
        lines->addLayout(line);
    }
    if (strip_) {
        // replaceWidget hands back the layout item that held the old strip, and deleting it frees
        // only that item. The old widget is hidden and freed later, so a chip still handling its
        // own click is not destroyed inside it.
        delete column_->replaceWidget(strip_, strip);
        strip_->hide();
        strip_->deleteLater();
    } else {
        // Inserting at index 0 keeps the strip above the tab view and its stretch.
        column_->insertWidget(0, strip);
    }
    strip->show();
    strip_ = strip;
}

void SettingsSection::render()
{
    renderStrip();
    const SettingsTab tab = model_.settingsTab();
    const bool signedIn = model_.status().signedIn;
    // The signed-in state matters only to the account tab, so a sign-in or sign-out on any other
    // tab rebuilds nothing.
    if (tabView_ && shownTab_ == tab && (tab != SettingsTab::account || shownSignedIn_ == signedIn)) return;
    shownTab_ = tab;
    shownSignedIn_ = signedIn;
    auto* view = new SettingsTabView(model_, tab, hooks_, this);
    if (tabView_) {
        delete column_->replaceWidget(tabView_, view);
        tabView_->hide();
        tabView_->deleteLater();
    } else {
        // The first view is appended with a stretch after it; later swaps use replaceWidget, which
        // keeps that position and that stretch.
        column_->addWidget(view);
        column_->addStretch(1);
    }
    view->show();
    tabView_ = view;
}
