#pragma once

#include "kit/Hovering.h"
#include "kit/Palette.h"
#include "kit/Type.h"

#include <QAbstractButton>
#include <QMargins>
#include <functional>

// A button drawn as a line of text at 12 points times the text size: its
// label in `ink` and, after it, an optional note in the tertiary colour.
// The whole line, padding included, takes the click; hovering dims the
// label a little. Assistive technology reads the label and the note.
// Main thread.
class WorkspaceTextButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    struct Look {
        Palette::Color ink = Palette::Color::accentInk;
        Type::Weight weight = Type::Weight::regular;
        QMargins padding;
    };

    WorkspaceTextButton(const QString& label, const QString& note, Look look, std::function<void()> tap, QWidget* parent = nullptr);

    QString note() const { return note_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QFont noteFont() const;

    QString note_;
    Look look_;
    std::function<void()> tap_;
};
