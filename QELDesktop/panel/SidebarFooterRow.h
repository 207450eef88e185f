#pragma once

#include "kit/Palette.h"

#include <QAbstractButton>
#include <functional>
#include <string>

// One plain row of the sidebar's footer (update, Help, Settings): a symbol
// and one line of text in the `callout` role, cut at the end when too long,
// padded 16 by 6; the whole padded rectangle takes clicks. No hover look;
// the press dims it. Main thread.
class SidebarFooterRow final : public QAbstractButton {
    Q_OBJECT
public:
    SidebarFooterRow(std::string symbol, const QString& text, std::function<void()> action, QWidget* parent = nullptr);

    void setSymbol(std::string symbol);
    void setInk(Palette::Color ink);
    Palette::Color ink() const { return ink_; }
    const std::string& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    Palette::Color ink_ = Palette::Color::text3;
    std::function<void()> action_;
};
