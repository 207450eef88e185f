#pragma once

#include <QWidget>
#include <optional>
#include <vector>

// A column of notes, each placed at its wished top but never closer than
// `gap` below the note before it: notes are pushed down, never up. The
// notes are its children in order; note i wishes `targets[i]`. Main thread.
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

    explicit MarginNotes(double gap, QWidget* parent = nullptr);

    // The notes, which become its children, and their wished tops; notes
    // left out are hidden, not deleted.
    void setNotes(std::vector<QWidget*> notes, std::vector<std::optional<double>> targets);
    void setTargets(std::vector<std::optional<double>> targets);
    const std::vector<QWidget*>& notes() const { return notes_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Placement placementAt(int width) const;
    void place();

    double gap_;
    std::vector<QWidget*> notes_;
    std::vector<std::optional<double>> targets_;
};
