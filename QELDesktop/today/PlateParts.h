#pragma once

#include "kit/Palette.h"
#include "kit/Type.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class KitLabel;
class QVBoxLayout;

// Small pieces the live session plate and its cards share: plain-text
// labels, the on-plate hairline, a symbol, the cards' head, and the plain
// text button of the details' context line. Main thread.
namespace PlateParts {

// Outside text: always plain, never rich text.
KitLabel* label(const std::string& text, Type::Role role, Palette::Color ink, QWidget* parent = nullptr, bool wrap = true);
KitLabel* sized(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent = nullptr, bool wrap = true);
QWidget* hair(QWidget* parent = nullptr);
QWidget* symbol(const char* name, double points, Palette::Color ink, QWidget* parent = nullptr);
// The head every plate card starts with: a hairline, the title and, for
// cards that have one, the body line. Added to `column`.
void cardHead(QVBoxLayout* column, const std::string& title, double titlePoints, const std::optional<std::string>& body, QWidget* parent);

} // namespace PlateParts

// A line of text and a trailing symbol that runs `tap`: the details'
// context line. Assistive technology reads a button named by the text.
class PlateTextButton final : public QAbstractButton {
    Q_OBJECT
public:
    PlateTextButton(const QString& text, const char* symbol, std::function<void()> tap, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    int symbolPoints() const;

    const char* symbol_;
};
