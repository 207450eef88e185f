/*
 * Places notes down a column. offsets turns the wished tops and the note heights into real tops,
 * keeping each note at least the gap below the one before it. placementAt measures the notes'
 * heights at a given width. setTargets either places the notes at once or records where each note
 * stood and starts the tween, whose steps call moveStep to move the notes toward newly computed
 * places.
 */
#include "onboarding/screens/MarginNotes.h"

#include "kit/KitStyle.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

MarginNotes::Placement MarginNotes::offsets(const std::vector<std::optional<double>>& targets, const std::vector<double>& heights,
                                            double gap)
{
    Placement placement;
    // With no heights there are no notes: the offsets stay empty and the height stays 0.
    if (heights.empty()) return placement;
    const auto usable = [&](std::size_t i) -> std::optional<double> {
        // A target that is missing, empty or NaN, or that lies past the end of the target list,
        // counts as no target.
        if (i >= targets.size() || !targets[i] || std::isnan(*targets[i])) return std::nullopt;
        return targets[i];
    };
    const auto first = usable(0);
    // For example, targets {10, 12, none}, heights {20, 20, 20} and gap 6 give tops 10, 36 and 62,
    // and a height of 82.
    placement.offsets.push_back(first && *first >= 0 ? *first : 0.0);
    for (std::size_t i = 1; i < heights.size(); ++i) {
        const double floor = placement.offsets[i - 1] + heights[i - 1] + gap;
        // A target above the floor wins. A target below the floor, or no target at all, takes the
        // floor, so notes are only ever pushed down.
        placement.offsets.push_back(std::max(usable(i).value_or(floor), floor));
    }
    for (std::size_t i = 0; i < heights.size(); ++i)
        placement.height = std::max(placement.height, placement.offsets[i] + heights[i]);
    return placement;
}

MarginNotes::MarginNotes(double gap, MainQueue& queue, QWidget* parent)
    : QWidget(parent)
    , gap_(gap)
    , move_(queue, kMove, Tween::Curve::easeOut, [this](double progress) { moveStep(progress); })
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void MarginNotes::setNotes(std::vector<QWidget*> notes, std::vector<std::optional<double>> targets)
{
    // Notes that leave the column stay its children, hidden: their owner
    // may bring them back.
    for (auto* note : notes_)
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) note->hide();
    notes_ = std::move(notes);
    for (auto* note : notes_) {
        // Changing a widget's parent hides it, so show must come after setParent.
        note->setParent(this);
        note->show();
    }
    setTargets(std::move(targets));
}

void MarginNotes::setTargets(std::vector<std::optional<double>> targets)
{
    targets_ = std::move(targets);
    updateGeometry();
    // The first placement, a hidden column and reduce motion all skip the animation and place the
    // notes straight away.
    if (!placed_ || !isVisible() || KitStyle::reduceMotion(this)) {
        place();
        return;
    }
    from_.clear();
    for (const auto* note : notes_) {
        const bool wasPlaced = std::find(placedNotes_.begin(), placedNotes_.end(), note) != placedNotes_.end();
        // A note with no earlier position gets -1, which moveStep reads as "start at the target".
        from_.push_back(wasPlaced ? note->y() : -1);
    }
    move_.start();
}

MarginNotes::Placement MarginNotes::placementAt(int width) const
{
    std::vector<double> heights;
    heights.reserve(notes_.size());
    for (const auto* note : notes_)
        heights.push_back(note->hasHeightForWidth() ? note->heightForWidth(width) : note->sizeHint().height());
    return offsets(targets_, heights, gap_);
}

// The height is rounded up so that a fractional bottom is not cut off.
int MarginNotes::heightForWidth(int width) const { return static_cast<int>(std::ceil(placementAt(width).height)); }

QSize MarginNotes::sizeHint() const
{
    int width = 0;
    for (const auto* note : notes_) width = std::max(width, note->sizeHint().width());
    return {width, heightForWidth(width)};
}

void MarginNotes::resizeEvent(QResizeEvent* event)
{
    // A new width reflows the notes: they go to their places at once. A new
    // height alone (the column following its notes) leaves a move running.
    if (event->size().width() != event->oldSize().width() || !move_.running()) move_.finish();
}

void MarginNotes::place()
{
    from_.clear();
    // With from_ empty every note counts as new, so this places all of them at once.
    moveStep(1);
}

void MarginNotes::moveStep(double progress)
{
    const auto placement = placementAt(width());
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        auto* note = notes_[i];
        const int height = note->hasHeightForWidth() ? note->heightForWidth(width()) : note->sizeHint().height();
        const double to = placement.offsets[i];
        // A note that was not placed before arrives at its place at once.
        const double from = i < from_.size() && from_[i] >= 0 ? from_[i] : to;
        // Each note fills the column's width. Its top moves in a straight line from start to
        // target, and the tween's curve supplies the easing. For example, from 40 to 80 at
        // progress 0.5 gives 60.
        note->setGeometry(0, static_cast<int>(std::lround(from + (to - from) * progress)), width(), height);
    }
    placed_ = true;
    // Recording which notes now have a position lets the next setTargets move them from where they
    // stand.
    placedNotes_ = notes_;
}
