#pragma once

#include <QWidget>
#include <functional>
#include <optional>

// What the stuck control's one-time hint says: a title, the body (naming
// the session's minutes when known) and a "Got it" pill that runs `done`.
// 300 points wide, padded 12. Display and one button; main thread.
class StuckHintContent final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr const char* kTitle = "If the next step stops being clear";

    StuckHintContent(std::optional<int> minutes, std::function<void()> done, QWidget* parent = nullptr);
};
