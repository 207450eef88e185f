/*
 * Builds the sidebar column and keeps its section list in step with the panel model. fillRows
 * turns PanelModel::nav(defaults) into list items and fixes the list's height. render, run on
 * every model change, moves the highlight through selectSection, decides whether the list takes
 * focus back, and updates the Today badge, starting or cancelling its one-second tick. The
 * selecting_ flag marks the view's own selection moves, so only the user's choices write the
 * section back. The footer is a separate SidebarFooter subscribed to the same model.
 */
#include "panel/SidebarView.h"

#include "coach_panel/LockupGlyph.h"
#include "kit/KitStyle.h"
#include "panel/SidebarFooter.h"
#include "panel/SidebarRowDelegate.h"
#include "platform/MainQueue.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

struct SidebarSectionLook {
    const char* title;
    const char* symbol;
};

// Maps a section to its title and symbol name; a value outside the listed cases falls back to
// Today.
SidebarSectionLook sidebarLookOf(PanelModel::Section section)
{
    switch (section) {
    case PanelModel::Section::today: return {"Today", "sun.max"};
    case PanelModel::Section::dump: return {"Brain dump", "tray.full"};
    case PanelModel::Section::history: return {"History", "clock.arrow.circlepath"};
    case PanelModel::Section::insights: return {"Insights", "chart.bar"};
    case PanelModel::Section::settings: return {"Settings", "gearshape"};
    }
    return {"Today", "sun.max"};
}

// Space above and below the rows inside the list's fixed height.
constexpr int kSidebarListPad = 8;
// Least height the middle room, or the widget that replaces it, keeps.
constexpr int kSidebarMinMiddle = 8;

} // namespace

// With a pitch of 32 and four sections: 32 × 4 + 16 = 144.
int SidebarView::listHeight(double factor, int sections) { return SidebarRowDelegate::pitch(factor) * sections + 2 * kSidebarListPad; }

SidebarView::SidebarView(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock, double factor, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , defaults_(defaults)
    , queue_(queue)
    , clock_(clock)
    , factor_(factor)
{
    setObjectName("sidebar");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName("sidebarHeader");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 12);
    headerRow->setSpacing(8);
    // The glyph's size follows the same text factor as the rows.
    auto* glyph = new LockupGlyph(Type::scaled(kHeaderGlyph, factor_), header);
    glyph->setObjectName("lockupGlyph");
    headerRow->addWidget(glyph, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    column->addWidget(header);

    list_ = new QListView(this);
    list_->setObjectName("sections");
    list_->setAccessibleName(tr("Sections"));
    rows_ = new QStandardItemModel(list_);
    list_->setModel(rows_);
    list_->setItemDelegate(new SidebarRowDelegate(factor_, list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform sizes hold because every row is one pitch high.
    list_->setUniformItemSizes(true);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setContentsMargins(0, kSidebarListPad, 0, kSidebarListPad);
    // No background of its own: the column's surface shows through.
    QPalette clear = list_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    list_->viewport()->setAutoFillBackground(false);
    column->addWidget(list_);
    // Holds the place between the list and the footer until setMiddle swaps in a widget; it takes
    // any spare height.
    middleRoom_ = new QSpacerItem(0, kSidebarMinMiddle, QSizePolicy::Minimum, QSizePolicy::Expanding);
    column->addSpacerItem(middleRoom_);
    // Kept for setMiddle, which needs the spacer's index in this layout.
    column_ = column;

    footer_ = new SidebarFooter(model_, this);
    column->addWidget(footer_);

    // The rows exist before the handler is connected and before render first selects one.
    fillRows();
    // A row the user selects writes the section; the view's own moves of
    // the current row (focus arriving, a section that is not listed) do not.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& selected) {
        // The flag drops selections made by selectSection; an empty selection (cleared) writes
        // nothing.
        if (selecting_ || selected.indexes().isEmpty()) return;
        const auto section = static_cast<PanelModel::Section>(selected.indexes().first().data(SidebarRowDelegate::sectionRole).toInt());
        model_.setSection(section);
    });
    // Seeded from the model so the first render neither takes an old composer request for a new
    // one nor treats the starting section as a change.
    seenComposerRequest_ = model_.composerFocusRequest();
    lastSection_ = model_.section();
    changed_ = model_.changed.subscribe([this] { render(); });
    render();
}

void SidebarView::setMiddle(QWidget* widget)
{
    // Only the first call with a widget acts; after it middleRoom_ is null and later calls are
    // ignored.
    if (!widget || !middleRoom_) return;
    // The index is read before removal so the widget lands in the same slot, between the list and
    // the footer.
    const int at = column_->indexOf(middleRoom_);
    column_->removeItem(middleRoom_);
    // removeItem only detaches the spacer, so it is freed here.
    delete middleRoom_;
    middleRoom_ = nullptr;
    widget->setParent(this);
    widget->setMinimumHeight(kSidebarMinMiddle);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Stretch 1 gives the widget the height the fixed list and the footer leave.
    column_->insertWidget(at, widget, 1);
}

void SidebarView::fillRows()
{
    // listed_ keeps nav's order, so row i shows listed_[i]; selectSection relies on that.
    listed_ = PanelModel::nav(defaults_);
    rows_->clear();
    for (const auto section : listed_) {
        const auto look = sidebarLookOf(section);
        auto* item = new QStandardItem(QString::fromLatin1(look.title));
        item->setData(QString::fromLatin1(look.symbol), SidebarRowDelegate::symbolRole);
        item->setData(static_cast<int>(section), SidebarRowDelegate::sectionRole);
        item->setData(QString::fromLatin1(look.title), Qt::AccessibleTextRole);
        item->setEditable(false);
        rows_->appendRow(item);
    }
    // Fixed to exactly the rows plus pads, which is why the list never scrolls.
    list_->setFixedHeight(listHeight(factor_, static_cast<int>(listed_.size())));
}

void SidebarView::selectSection()
{
    const auto section = model_.section();
    // Finds the row for the model's section; it stays -1 when that section is not listed.
    int row = -1;
    for (std::size_t i = 0; i < listed_.size(); ++i)
        if (listed_[i] == section) row = static_cast<int>(i);
    // Raised around every selection change below so the handler ignores them.
    selecting_ = true;
    auto* selection = list_->selectionModel();
    if (row < 0) {
        // A section the list does not hold: no row is highlighted. The
        // current row stays, so focus arriving does not select one.
        selection->clearSelection();
        if (!selection->currentIndex().isValid() && rows_->rowCount() > 0)
            selection->setCurrentIndex(rows_->index(0, 0), QItemSelectionModel::NoUpdate);
    } else if (selection->currentIndex().row() != row || !selection->isSelected(rows_->index(row, 0))) {
        selection->setCurrentIndex(rows_->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    selecting_ = false;
}

void SidebarView::render()
{
    selectSection();
    const auto section = model_.section();
    // A new composer request that came with the change leaves the focus to
    // the composer; otherwise the list takes it back after this update. The
    // request may be announced just after the section, before the grab runs.
    const bool composerAsked = model_.composerFocusRequest() != seenComposerRequest_;
    seenComposerRequest_ = model_.composerFocusRequest();
    if (section != lastSection_) {
        lastSection_ = section;
        // A zero-delay call moves focus once this update is over; it is kept in focusGrab_ so a
        // later composer request can cancel it.
        if (!composerAsked) focusGrab_ = queue_.after(Seconds(0), [this] { list_->setFocus(Qt::OtherFocusReason); });
    }
    // Also cancels a grab that an earlier render scheduled and that has not run yet.
    if (composerAsked) focusGrab_.cancel();
    // The badge is worked out from the status and the clock's current time.
    const auto badge = TodayBadge::at(model_.status(), clock_.now());
    showBadge(badge);
    // A badge that does not tick stops the timer; one that ticks starts it only if none is
    // pending, so repeated renders do not restart its period.
    if (!badge.ticks()) {
        tick_.cancel();
    } else if (!tick_.pending()) {
        // The timer is a member: destroying the view cancels it.
        tick_ = queue_.every(kBadgeTick, [this] { tickBadge(); });
    }
}

// Same computation as in render, without touching selection, focus or the timer.
void SidebarView::tickBadge() { showBadge(TodayBadge::at(model_.status(), clock_.now())); }

void SidebarView::showBadge(const TodayBadge& badge)
{
    badge_ = badge;
    for (int row = 0; row < rows_->rowCount(); ++row) {
        auto* item = rows_->item(row);
        // Only the Today row carries the badge.
        if (static_cast<PanelModel::Section>(item->data(SidebarRowDelegate::sectionRole).toInt()) != PanelModel::Section::today) continue;
        const QString text = badge.kind == TodayBadge::Kind::none ? QString() : QString::fromStdString(badge.text);
        // The ink depends on whether the badge is live, over, and whether Today is the current
        // section.
        const auto ink = TodayBadge::ink(badge.live, badge.over, model_.section() == PanelModel::Section::today);
        // One element for assistive tools: the title and the badge together.
        const QString spoken = text.isEmpty() ? item->text() : item->text() + QStringLiteral(", ") + text;
        // Unchanged text and ink skip the write, so a tick that shows the same text causes no
        // relayout or repaint.
        if (item->data(SidebarRowDelegate::badgeRole).toString() == text && item->data(SidebarRowDelegate::badgeInkRole).toInt() == static_cast<int>(ink))
            continue;
        // One change for the three values: the row is laid out and repainted once.
        auto values = rows_->itemData(item->index());
        values[SidebarRowDelegate::badgeRole] = text;
        values[SidebarRowDelegate::badgeInkRole] = static_cast<int>(ink);
        values[Qt::AccessibleTextRole] = spoken;
        rows_->setItemData(item->index(), values);
    }
}

void SidebarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The current request counts as seen, so the next render does not treat it as new.
    seenComposerRequest_ = model_.composerFocusRequest();
    // The list takes focus on show unless the composer has a request waiting.
    if (!model_.composerFocusPending()) list_->setFocus(Qt::OtherFocusReason);
}

void SidebarView::paintEvent(QPaintEvent*)
{
    // The column's own surface, edge to edge: the thin chrome material.
    QPainter painter(this);
    // Fills the whole rectangle; the list's transparent base lets this show through.
    painter.fillRect(rect(), KitStyle::chromeMaterial(this));
}
