#pragma once

#include "kit/KitStyle.h"

#include <QEnterEvent>
#include <QFocusEvent>

// The hover flag and keyboard-focus flag the kit's controls keep: the
// pointer's enter and leave set `hovering` (at once, no animation) and a
// focus that arrives from the keyboard shows a focus ring. Both repaint.
template <typename Base>
class Hovering : public Base {
public:
    using Base::Base;

    bool hovering() const { return hovering_; }

protected:
    // Whether to draw the focus ring now.
    bool showsFocusRing() const { return keyboardFocus_ && this->hasFocus(); }

    void enterEvent(QEnterEvent* event) override
    {
        hovering_ = true;
        this->update();
        Base::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        hovering_ = false;
        this->update();
        Base::leaveEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        keyboardFocus_ = KitStyle::byKeyboard(event->reason());
        Base::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        keyboardFocus_ = false;
        Base::focusOutEvent(event);
    }

private:
    bool hovering_ = false;
    bool keyboardFocus_ = false;
};
