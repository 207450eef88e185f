#pragma once

#include "kit/Tween.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "shaping/ShapeConversationModel.h"
#include "shaping/views/ShapeConversationLook.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class ComposerField;
class ComposerGlow;
class FixedDigitsLine;
class KitLabel;
class MicButton;
class PillButton;
class QVBoxLayout;

// The conversation surface of shaping: the turn area (the coach's card,
// the working display or the reasoning line) over the composer (field,
// microphone, notes, "Shape it"/"Send" and the owner's escape button). It
// draws `ShapeConversationLook::of` the model and calls the model; it keeps
// no conversation state. The field stays across redraws so typing is never
// interrupted. The seconds of a turn fade in and out over 0.2 s (at once
// under reduce motion). Main thread; it follows the model until destroyed,
// and the fade's timer is a member.
class ShapeConversationView final : public QWidget {
    Q_OBJECT
public:
    struct Escape {
        std::string title;
        std::function<void()> action;
    };
    struct Fields {
        std::optional<Escape> escape;
        std::function<void()> click; // before every submit of the composer text
        ShapeConversationLook::Wait wait = ShapeConversationLook::Wait::inline_;
        std::optional<std::string> firstPlaceholder;
        bool glow = false;
    };

    static constexpr Seconds kSecondsFade{0.2};

    ShapeConversationView(ShapeConversationModel& shape, ShapingMoves& moves, MainQueue& queue, Fields fields, QWidget* parent = nullptr);

    const ShapeConversationLook& shown() const { return shown_; }
    ComposerField* field() const { return field_; }
    // The main button's and Return's submit: `click` first, then the send.
    void submit();
    // An answer chip's text: sent as a chip answer, unless a turn is in flight.
    void choose(const std::string& option);

private:
    void render();
    QWidget* buildTurn();
    void showSeconds(const std::optional<std::string>& seconds);
    void fadeSeconds(double progress);

    ShapeConversationModel& shape_;
    ShapingMoves& moves_;
    MainQueue& queue_;
    Fields fields_;
    ShapeConversationLook shown_;
    bool drawn_ = false;

    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> turn_;
    QPointer<FixedDigitsLine> seconds_;
    QWidget* composer_ = nullptr;
    ComposerField* field_ = nullptr;
    ComposerGlow* glow_ = nullptr;
    MicButton* mic_ = nullptr;
    KitLabel* finishNote_ = nullptr;
    KitLabel* dictation_ = nullptr;
    PillButton* main_ = nullptr;
    PillButton* escape_ = nullptr;
    bool secondsShown_ = false;
    Tween secondsFade_;
    Subscription changed_;
};
