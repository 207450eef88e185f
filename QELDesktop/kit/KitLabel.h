#pragma once

#include "kit/Palette.h"
#include "kit/Type.h"

#include <QLabel>
#include <optional>

// A label of the kit: plain text (never rich text or HTML) in a type role
// or a base size, in a palette colour, resolved for its place in the window
// and taken afresh when the look or text size changes.
class KitLabel final : public QLabel {
    Q_OBJECT
public:
    KitLabel(const QString& text, Type::Role role, Palette::Color ink, QWidget* parent = nullptr);

    // Sizes in points before the text-size factor, for texts the kit sets
    // in the system face rather than a role.
    void setBaseSize(double points, Type::Weight weight);
    void setRole(Type::Role role, std::optional<Type::Weight> weight = std::nullopt,
                 std::optional<double> tracking = std::nullopt);
    void setInk(Palette::Color ink, double opacity = 1.0);
    Palette::Color ink() const { return ink_; }

    // Applies the font and colour for the label's current place.
    void restyle();

protected:
    bool event(QEvent* event) override;

private:
    Type::Role role_;
    std::optional<Type::Weight> weight_;
    std::optional<double> tracking_;
    std::optional<double> basePoints_;
    Palette::Color ink_;
    double opacity_ = 1.0;
};
