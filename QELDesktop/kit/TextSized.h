#pragma once

#include "kit/Palette.h"
#include "platform/Signal.h"

#include <QWidget>
#include <functional>

class Appearance;
class TextScale;

// The root of every hosted window and floating card. It carries the text
// size and the look down to the kit's widgets below it, rebuilds its
// content from `build` when the text size changes (so every font is made
// afresh; state kept in the content's widgets starts over, models kept
// outside keep theirs), and repaints everything below it when the look
// changes. Main thread; both subscriptions end with the widget.
class TextSized final : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*()>;

    TextSized(TextScale& scale, Appearance& appearance, Build build, QWidget* parent = nullptr);
    ~TextSized() override;

    double factor() const;
    Palette::Look look() const;
    bool reduceMotion() const;
    QWidget* content() const { return content_; }

    // The nearest root above `widget`, or none.
    static const TextSized* of(const QWidget* widget);

private:
    void rebuild();
    void applyLook();

    TextScale& scale_;
    Appearance& appearance_;
    Build build_;
    QWidget* content_ = nullptr;
    Subscription scaleSubscription_;
    Subscription lookSubscription_;
};
