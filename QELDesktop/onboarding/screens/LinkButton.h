#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>

// A text button drawn as a link: the `headline` role in `Palette.accent`,
// underlined while the pointer hovers; a click runs `action`; inert and
// dimmed while disabled. Main thread.
class LinkButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    LinkButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont linkFont() const;
};
