#pragma once

#include "kit/Palette.h"

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

// A commitment's status as a small label: a symbol and a word in the
// status's colour, on a 13 % tint of it when solid. A status word without
// a tag (or any word not in the table, compared exactly) draws nothing and
// takes no space. Never cut or wrapped. Main thread.
class StatusTag final : public QWidget {
    Q_OBJECT
public:
    struct Meta {
        std::string label;
        Palette::Color color;
        std::string icon;
        bool operator==(const Meta&) const = default;
    };

    static std::optional<Meta> meta(std::string_view status);

    StatusTag(std::string status, bool solid, QWidget* parent = nullptr);

    const std::optional<Meta>& shown() const { return meta_; }
    bool solid() const { return solid_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Meta> meta_;
    bool solid_;
};
