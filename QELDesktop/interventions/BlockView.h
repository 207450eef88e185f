#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class MainQueue;
class HoldButton;
class PillButton;
class QLabel;
class QVBoxLayout;

// The full-screen plate of a block: dark and calm, the session's work in
// large type, what is going on, and two ways out, "Back to work" (also
// Return) and a held override. It keeps no state beyond the hold button's
// and calls each callback once per press. Sizes follow the width it is
// given: at 1800 points or more it takes its wide sizes. Main thread.
class BlockView final : public QWidget {
    Q_OBJECT
public:
    struct Values {
        QString commitment;
        std::optional<QString> firstMove;
        QString remaining; // shown when not empty
        QString message; // shown when not empty
        QString witness; // shown when not empty
        double overrideHold = 5;
        std::function<void()> onBack;
        std::function<void()> onOverride;
    };

    // The plate column for a view `width` points wide.
    struct Metrics {
        bool wide = false;
        double column = 0; // width of the column's content
        bool operator==(const Metrics&) const = default;
    };
    static Metrics metrics(double width);

    BlockView(Values values, MainQueue& queue, QWidget* parent = nullptr);

    Metrics current() const { return metrics_; }
    // The time line changed: its label takes the new words in place, so a
    // hold under way goes on. A line that comes or goes builds the column
    // again.
    void setRemaining(const QString& remaining);
    HoldButton* holdButton() const { return hold_; }
    PillButton* backButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void back();

    Values values_;
    MainQueue& queue_;
    Metrics metrics_;
    QWidget* column_ = nullptr;
    QLabel* remaining_ = nullptr; // the time line's label, when there is one
    HoldButton* hold_ = nullptr;
    PillButton* back_ = nullptr;
};
