#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>
#include <optional>

// One of the next-one choices: a title and an optional detail, centred on
// a rounded tile that brightens under the pointer. One accessible element
// named by its texts; a click runs `tap`. Main thread.
class CloseOutChoiceTile final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    CloseOutChoiceTile(const QString& title, std::optional<QString> detail, std::function<void()> tap, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> detail_;
};
