/*
 * Builds the Permissions content as one column: a fixed heading and intro, a rows layout and a
 * footer layout that `rebuild` empties and refills from `PermissionRows::rows(model_)`, then the
 * privacy paragraph. Row taps go either to the host's accessibility action or to the model's ask
 * calls. Footer buttons call `model_.refresh` or `model_.onDone`. The width is pinned to the
 * scaled content width and refitted when the view changes parent or the look changes.
 */
#include "onboarding/views/PermissionsView.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "onboarding/screens/PermissionRow.h"
#include "onboarding/screens/PermissionsModel.h"

#include <QVBoxLayout>

namespace {

// Passing the explicit size means a view that is not null-terminated converts correctly.
QString permissionsViewText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Every text in this view is a word-wrapped body label whose size and weight are set per call.
KitLabel* permissionsViewLabel(std::string_view text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent)
{
    auto* label = new KitLabel(permissionsViewText(text), Type::Role::body, ink, parent);
    label->setBaseSize(points, weight);
    label->setWordWrap(true);
    return label;
}

} // namespace

// `actions_` keeps a reference to the caller's `Actions`, so that object must outlive the view.
PermissionsView::PermissionsView(PermissionsModel& model, const Actions& actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(actions)
{
    setObjectName(QStringLiteral("permissionsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* head = new QVBoxLayout();
    head->setSpacing(6);
    head->addWidget(permissionsViewLabel(Copy::permissionsTitle, 22, Type::Weight::bold, Palette::Color::text, this));
    head->addWidget(permissionsViewLabel(Copy::permissionsIntro, 13, Type::Weight::regular, Palette::Color::text2, this));
    column->addLayout(head);
    rows_ = new QVBoxLayout();
    rows_->setSpacing(6);
    column->addLayout(rows_);
    footer_ = new QVBoxLayout();
    footer_->setSpacing(8);
    column->addLayout(footer_);
    column->addWidget(permissionsViewLabel(Copy::privacyPermissions, 13, Type::Weight::regular, Palette::Color::text2, this));
    // The width is fixed before the first fill, so wrapped labels lay out at the final width.
    fitWidth();
    rebuild();
}

void PermissionsView::fitWidth()
{
    setFixedWidth(KitStyle::scaled(kContentWidth, this));
}

bool PermissionsView::event(QEvent* event)
{
    // The text size is known only once the view is in its root.
    if (event->type() == QEvent::ParentChange || event->type() == KitStyle::lookChangedEvent()) fitWidth();
    return QWidget::event(event);
}

void PermissionsView::rebuild()
{
    // The old rows go later: a click on one of them may be what changed the model.
    for (auto* column : {rows_, footer_}) {
        // `takeAt(0)` runs until the layout is empty. Hiding removes each widget from view at
        // once, while deletion waits for the event loop.
        while (auto* item = column->takeAt(0)) {
            if (auto* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    }
    // `content` carries the row models and `allSet`, which picks one of the two footers below.
    const auto content = PermissionRows::rows(model_);
    for (const auto& row : content.rows) {
        std::function<void()> tap;
        // `Tap::none` leaves `tap` empty, so that row has nothing to press.
        switch (row.tap) {
        case PermissionRowModel::Tap::none: break;
        case PermissionRowModel::Tap::accessibility: tap = actions_.askAccessibility; break;
        case PermissionRowModel::Tap::browser: tap = [this] { model_.askBrowser(); }; break;
        case PermissionRowModel::Tap::notifications: tap = [this] { model_.askNotifications(); }; break;
        }
        std::function<void()> open;
        // A settings link is offered only when both callbacks are set and `settingsOpens` accepts
        // this row's pane. Otherwise `open` stays empty.
        if (actions_.openSettings && actions_.settingsOpens && actions_.settingsOpens(row.settingsPane)) {
            // The pane name is copied into the lambda so it stays valid after `content` is gone.
            open = [this, anchor = row.settingsPane] { actions_.openSettings(anchor); };
        }
        rows_->addWidget(new PermissionRow(row, std::move(tap), std::move(open), this));
    }
    // `onDone` is checked at click time, so a handler that the window sets after this view is
    // built still runs.
    const auto done = [this] {
        if (model_.onDone) model_.onDone();
    };
    // When all are set, a centred line and a primary Done are shown. Otherwise a secondary "Check
    // again" re-reads through `model_.refresh`, and Done drops to the ghost style.
    if (content.allSet) {
        auto* line = permissionsViewLabel(Copy::permissionsAllSet, 12, Type::Weight::semibold, Palette::Color::accentInk, this);
        line->setAlignment(Qt::AlignHCenter);
        footer_->addWidget(line);
        footer_->addWidget(new PillButton(permissionsViewText(Copy::permissionsDone), PillButton::Style::primary, done, this), 0, Qt::AlignHCenter);
    } else {
        footer_->addWidget(
            new PillButton(permissionsViewText(Copy::permissionsCheckAgain), PillButton::Style::secondary, [this] { model_.refresh(); }, this), 0,
            Qt::AlignHCenter);
        footer_->addWidget(new PillButton(permissionsViewText(Copy::permissionsDone), PillButton::Style::ghost, done, this), 0, Qt::AlignHCenter);
    }
}
