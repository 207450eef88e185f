#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <QVariantAnimation>
#include <functional>
#include <optional>

// The row that opens and closes a section below it: a chevron that turns
// a quarter when open, the title, and while closed an optional one-line
// summary. The whole row is one button that runs `toggle`; the caller owns
// `open` and sets it back with `setOpen`. The turn eases out over 0.14 s,
// or happens at once with reduce motion on. Assistive technology reads a
// button named by the title, described as "Expanded" or "Collapsed".
class DisclosureRow final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    DisclosureRow(const QString& title, std::optional<QString> summary, bool open, std::function<void()> toggle,
                  QWidget* parent = nullptr);

    bool open() const { return open_; }
    void setOpen(bool open);
    // Whether the summary is drawn: present, not empty, and the row closed.
    bool showsSummary() const;
    // The chevron's turn, 0 (closed) to 1 (a quarter turn, open).
    double turn() const { return turn_; }
    QColor hoverFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont summaryFont() const;
    double contentHeight(int width) const;
    double summaryWidth(int width) const;

    std::optional<QString> summary_;
    bool open_;
    std::function<void()> toggle_;
    double turn_;
    QVariantAnimation animation_;
};
