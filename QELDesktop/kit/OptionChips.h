#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

// The coach's answer chips: one full-width chip per option, in order, in a
// column 6 points apart. A click calls `choose` with exactly that option's
// text; with `disabled` every chip ignores clicks and is drawn at half
// opacity. No options show nothing. `cue` (optional) plays the chip sound
// before `choose` runs.
class OptionChips final : public QWidget {
    Q_OBJECT
public:
    OptionChips(const std::vector<std::string>& options, bool disabled, std::function<void(const std::string&)> choose,
                QWidget* parent = nullptr, std::function<void()> cue = {});
};
