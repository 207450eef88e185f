#pragma once

#include <QWidget>
#include <functional>

class PillButton;

// One other way to start in the start sheet: a secondary pill 132 points
// wide and, under it, what that way does, wrapping. Main thread.
class ModeRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPillWidth = 132;

    ModeRow(const QString& title, const QString& why, std::function<void()> tap, QWidget* parent = nullptr);

    PillButton* pill() const { return pill_; }

private:
    PillButton* pill_;
};
