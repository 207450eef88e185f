#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

// What the coach was given for its turn, folded under a disclosure row:
// one short sentence per fact while open. Given no sentences it is hidden
// and takes no room. `toggle` opens or closes it; the owner keeps the state.
class AssistantWorkingPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "What your coach was given";

    AssistantWorkingPanel(const std::vector<std::string>& lines, bool expanded, std::function<void()> toggle, QWidget* parent = nullptr);
};
