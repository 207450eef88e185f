#pragma once

#include "kit/Tween.h"

#include <QWidget>
#include <optional>
#include <vector>

// A column of notes, each placed at its wished top but never closer than
// `gap` below the note before it: notes are pushed down, never up. The
// notes are its children in order; note i wishes `targets[i]`. New targets
// for notes already placed move them there with an ease-out of 0.14 s on
// the main queue (at once under reduce motion); a new width places them at
// once. Main thread; the motion's timer is a member and ends with it.
class MarginNotes final : public QWidget {
    Q_OBJECT
public:
    struct Placement {
        std::vector<double> offsets;
        double height = 0; // the lowest note's bottom
    };

    // The first note sits at its target when there is one and it is not
    // negative (else at 0); each later one at the larger of its target
    // (or, without one, the floor) and the floor: the previous note's
    // bottom plus `gap`.
    static Placement offsets(const std::vector<std::optional<double>>& targets, const std::vector<double>& heights, double gap);

    static constexpr Seconds kMove{0.14};

    MarginNotes(double gap, MainQueue& queue, QWidget* parent = nullptr);

    // The notes, which become its children, and their wished tops; notes
    // left out are hidden, not deleted.
    void setNotes(std::vector<QWidget*> notes, std::vector<std::optional<double>> targets);
    void setTargets(std::vector<std::optional<double>> targets);
    const std::vector<QWidget*>& notes() const { return notes_; }
    bool moving() const { return move_.running(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Placement placementAt(int width) const;
    void place();
    // Each note `progress` of the way from where it stood to its place.
    void moveStep(double progress);

    double gap_;
    std::vector<QWidget*> notes_;
    std::vector<std::optional<double>> targets_;
    std::vector<int> from_; // each note's top when the move began; -1: none
    std::vector<QWidget*> placedNotes_;
    bool placed_ = false;
    Tween move_;
};
