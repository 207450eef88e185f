/*
 * Builds the live workspace's disclosure row and, while it is open, the detail lines under it. The
 * constructor lays out only the summary row, made from the receipt and the planned and added
 * lists, plus an opening note while live_.preparing. toggle flips open_, retires any old details
 * and, when opening, builds fresh ones from the stored live_. The details hold one titled group
 * for each non-empty list or non-zero count, then the receipt lines, the left-out and degraded
 * notes, and a show-hidden button.
 */
#include "workspace/views/WorkspaceInspector.h"

#include "kit/Copy.h"
#include "kit/DisclosureRow.h"
#include "kit/KitLabel.h"
#include "workspace/views/WorkspaceTextButton.h"
#include "workspace/views/WorkspaceViewParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Palette::Color;

namespace {

constexpr int kGroupTitleWidth = 96;

KitLabel* text(std::string_view words, const char* name)
{
    return WorkspaceViewParts::text(words, Color::text3, name);
}

// A titled line: the title in a fixed column, the items after it.
QWidget* group(std::string_view title, const std::string& items)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("group"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* heading = text(title, "groupTitle");
    heading->setWordWrap(false);
    // The fixed title width lines up every group's items in one column, whatever the title's
    // length.
    heading->setFixedWidth(kGroupTitleWidth);
    // Baseline alignment keeps the title level with the first line of items that may wrap.
    line->addWidget(heading, 0, Qt::AlignBaseline);
    line->addWidget(text(items, "groupItems"), 1, Qt::AlignBaseline);
    return row;
}

} // namespace

WorkspaceInspector::WorkspaceInspector(PanelModel::WorkspaceLive live, std::function<void()> onRestore, QWidget* parent)
    : QWidget(parent)
    , live_(std::move(live))
    , onRestore_(std::move(onRestore))
{
    setObjectName(QStringLiteral("workspaceInspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto summary = Copy::workspaceSummary(receipt(live_), live_.planned, live_.addedThisSession);
    const auto opening = live_.preparing ? std::optional<QString>(QString::fromUtf8(Copy::workspaceOpening)) : std::nullopt;
    // open_ is still false here, so the row starts closed; a click runs toggle.
    summary_ = new DisclosureRow(QString::fromStdString(summary), opening, open_, [this] { toggle(); });
    summary_->setObjectName(QStringLiteral("summary"));
    column->addWidget(summary_);
}

std::vector<std::string> WorkspaceInspector::receipt(const PanelModel::WorkspaceLive& live)
{
    // The same receipt lines feed both the summary row and the detail list.
    return Copy::workspaceReceipt({live.opened, live.alreadyOpen, live.hidden, live.addedThisSession, live.failed, live.unavailable});
}

void WorkspaceInspector::toggle()
{
    open_ = !open_;
    summary_->setOpen(open_);
    // The details are dropped on every toggle, so each opening rebuilds them from live_ and
    // nothing is kept between openings.
    WorkspaceViewParts::retire(details_);
    details_ = nullptr;
    if (!open_) return;
    details_ = buildDetails();
    // They are appended to the constructor's column, below the summary row.
    layout()->addWidget(details_);
}

QWidget* WorkspaceInspector::buildDetails() const
{
    QWidget* box = nullptr;
    // column sets box to the new container and returns its layout; box is what this method
    // returns.
    auto* column = WorkspaceViewParts::column(box, 2, "details");
    column->setContentsMargins(4, 0, 0, 0);
    const auto names = [](const std::vector<std::string>& list) { return Copy::joined(list, ", "); };
    if (!live_.planned.empty()) column->addWidget(group(Copy::workspacePlanned, names(live_.planned)));
    if (!live_.addedThisSession.empty()) column->addWidget(group(Copy::workspaceAddedToday, names(live_.addedThisSession)));
    if (!live_.restricted.empty()) column->addWidget(group(Copy::workspaceNotForThisWork, names(live_.restricted)));
    // Counts need at least one and lists need an entry before a group shows; an empty live_ gives
    // only the receipt lines.
    if (live_.ownedWindows >= 1) column->addWidget(group(Copy::workspaceOpenedByUs, Copy::workspaceWindows(live_.ownedWindows)));
    if (!live_.hidden.empty()) column->addWidget(group(Copy::workspaceHidden, Copy::workspaceApps(static_cast<int>(live_.hidden.size()))));
    if (live_.minimizedWindows >= 1) column->addWidget(group(Copy::workspaceMinimized, Copy::workspaceWindows(live_.minimizedWindows)));
    for (const auto& line : receipt(live_)) column->addWidget(text(line, "receiptLine"));
    if (!live_.skipped.empty()) column->addWidget(text(Copy::workspaceLeftOut(live_.skipped), "leftOut"));
    if (live_.degradedReason) column->addWidget(text(*live_.degradedReason, "degraded"));
    // The button needs a callback and something this program opened or hid; otherwise there is
    // nothing to show again.
    if (onRestore_ && (live_.ownedWindows >= 1 || !live_.hidden.empty())) {
        auto* show = new WorkspaceTextButton(QString::fromUtf8(Copy::workspaceShowHidden), {},
            {Color::text2, Type::Weight::medium, QMargins(0, 2, 0, 0)}, onRestore_);
        show->setObjectName(QStringLiteral("showHidden"));
        auto* line = new QHBoxLayout;
        line->addWidget(show);
        line->addStretch(1);
        column->addLayout(line);
    }
    return box;
}
