#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>

// The "Not this one" cross that drops one proposal: a small xmark in the
// faint text colour, in the danger ink under the pointer. A click runs
// `drop`.
class DropProposalButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr const char* kLabel = "Not this one";

    explicit DropProposalButton(std::function<void()> drop, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
