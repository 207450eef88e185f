/*
 * Draws the settings pane from a SettingsLook::Groups description and reports each user action to
 * Handlers by row id. render compares the description with the last one. On a change, render
 * builds a fresh content widget of SettingsGroups through buildRow, which branches on the row kind
 * and uses buildButton and buildSegments. Each built control is recorded in parts_ under keys such
 * as "row/button", for part() and setButtonEnabled. Decoded QR images are kept by text in qrCodes_
 * across renders, and setButtonEnabled keeps shown_ in step with what is drawn.
 */
#include "settings/views/SettingsGroupsView.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/KitSwitch.h"
#include "kit/PillButton.h"
#include "kit/Symbol.h"
#include "kit/ToggleRow.h"
#include "settings/views/PaneField.h"
#include "settings/views/QRCodeView.h"
#include "settings/views/SettingsBlocks.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using Palette::Color;
using SettingsLook::Button;
using SettingsLook::Row;

namespace {

constexpr double kDisabledOpacity = 0.45;

QString settingsText(const std::string& text) { return QString::fromStdString(text); }

// buildButton builds link buttons itself and never passes link here; for link the switch still
// falls through to secondary.
PillButton::Style pillStyle(Button::Style style)
{
    switch (style) {
    case Button::Style::primary: return PillButton::Style::primary;
    case Button::Style::secondary: return PillButton::Style::secondary;
    case Button::Style::ghost: return PillButton::Style::ghost;
    case Button::Style::danger: return PillButton::Style::danger;
    case Button::Style::link: break;
    }
    return PillButton::Style::secondary;
}

// Disabling installs a new opacity effect, and Qt deletes any effect already installed, so
// repeated calls do not stack. Enabling removes the effect.
void settingsDim(QWidget* widget, bool enabled)
{
    widget->setEnabled(enabled);
    if (enabled) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(kDisabledOpacity);
    widget->setGraphicsEffect(effect);
}

QLabel* settingsSymbol(std::string_view name, Type::Role role, Color ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The point size comes from the role's type step, scaled. With a null parent the ratio is 1.0.
    const int points = KitStyle::scaled(Type::size(Type::step(role)), parent);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap pixmap = QPixmap::fromImage(Symbol::image(name, points, KitStyle::color(ink, parent), Type::Weight::regular, ratio));
    // The pixmap is rendered at ratio times the size and tagged with that ratio, so it shows at
    // its logical size and stays sharp on high-density screens.
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// The pairing code area: the code and its countdown, the connected line,
// or a sentence.
QWidget* settingsCodeArea(const SettingsLook::CodeArea& area, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName("pair/codeArea");
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    using Kind = SettingsLook::CodeArea::Kind;
    // Each kind reads its own fields: connected and instruction use area.text, and live uses
    // area.code and area.text.
    switch (area.kind) {
    case Kind::connected: {
        layout->addWidget(settingsSymbol("checkmark.circle.fill", Type::Role::body, Color::accent, box));
        auto* words = new KitLabel(settingsText(area.text), Type::Role::headline, Color::text, box);
        words->setObjectName("pair/connected");
        layout->addWidget(words);
        break;
    }
    case Kind::live: {
        auto* code = new KitLabel(settingsText(area.code), Type::Role::screenTitle, Color::text, box);
        QFont font = code->font();
        font.setBold(true);
        // Four pixels go between the code's characters.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        code->setFont(font);
        code->setObjectName("pair/code");
        code->setAccessibleName(settingsText(area.code));
        layout->addWidget(code, 0, Qt::AlignBaseline);
        auto* words = new KitLabel(settingsText(area.text), Type::Role::callout, Color::text3, box);
        words->setObjectName("pair/countdown");
        words->setWordWrap(true);
        // The countdown takes the spare width and wraps, baseline-aligned with the large code.
        layout->addWidget(words, 1, Qt::AlignBaseline);
        break;
    }
    case Kind::instruction: {
        auto* words = new KitLabel(settingsText(area.text), Type::Role::callout, Color::text2, box);
        words->setObjectName("pair/instruction");
        words->setWordWrap(true);
        layout->addWidget(words, 1);
        break;
    }
    }
    return box;
}

// One choice of a segmented picker, drawn in the look it is shown in.
class SettingsSegment final : public QPushButton {
public:
    SettingsSegment(const QString& title, bool first, bool last, QWidget* parent)
        : QPushButton(title, parent)
        , first_(first)
        , last_(last)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The hint is the text's advance plus 16, by the line height plus 8; a 40 by 15 title
        // gives 56 by 23.
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        const double r = 6;
        shape.addRoundedRect(box, r, r);
        // Square the inner corners.
        QPainterPath square;
        // A middle segment gets both halves squared, so only the first segment's left corners and
        // the last one's right corners stay round; a lone segment, first and last, stays fully
        // round.
        if (!first_) square.addRect(QRectF(box.left(), box.top(), box.width() / 2, box.height()));
        if (!last_) square.addRect(QRectF(box.center().x(), box.top(), box.width() / 2, box.height()));
        shape = shape.united(square);
        // A checked segment is filled and outlined in accent with its text in bg; an unchecked one
        // is outlined in line over a transparent fill.
        painter.setPen(QPen(KitStyle::color(isChecked() ? Color::accent : Color::line, this), 1));
        painter.setBrush(isChecked() ? KitStyle::color(Color::accent, this) : QColor(Qt::transparent));
        painter.drawPath(shape);
        painter.setPen(KitStyle::color(isChecked() ? Color::bg : Color::text, this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool first_;
    bool last_;
};

} // namespace

SettingsGroupsView::SettingsGroupsView(Handlers handlers, QWidget* parent)
    : QWidget(parent)
    , handlers_(std::move(handlers))
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QWidget* SettingsGroupsView::part(const std::string& key) const
{
    const auto it = parts_.find(key);
    // parts_ holds QPointers, so a control that has since been destroyed also yields null.
    return it == parts_.end() ? nullptr : it->second.data();
}

void SettingsGroupsView::setButtonEnabled(const std::string& rowId, const std::string& buttonId, bool enabled)
{
    // The key matches the one buildButton stores, "rowId/buttonId".
    if (auto* button = part(rowId + "/" + buttonId)) settingsDim(button, enabled);
    // The stored description is updated too, so a later render carrying the same enabled state
    // compares equal and keeps the widgets instead of rebuilding.
    for (auto& group : shown_)
        for (auto& row : group.rows)
            if (row.id == rowId)
                for (auto& button : row.buttons)
                    if (button.id == buttonId) button.enabled = enabled;
}

void SettingsGroupsView::render(const SettingsLook::Groups& groups)
{
    // drawn_ makes the first render build even when groups is empty and so equals the initial
    // shown_.
    if (drawn_ && groups == shown_) return;
    drawn_ = true;
    shown_ = groups;
    if (content_) {
        // The click that asked for this may still be running in it.
        content_->hide();
        // Unparenting takes the old content out of column_ at once, so only the new content is
        // laid out. deleteLater frees the old content only once control returns to the event loop.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    // parts_ is cleared so that part() never returns controls of the detached old content, whose
    // QPointers stay set until it is deleted.
    parts_.clear();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (const auto& group : groups) {
        auto* drawn = new SettingsGroup(settingsText(group.title), group.tint, content);
        for (const auto& row : group.rows)
            if (auto* made = buildRow(row, drawn)) drawn->addTile(made);
        column->addWidget(drawn);
    }
    column_->addWidget(content);
    content->show(); // at once, not on the next turn of the loop
    content_ = content;
}

QWidget* SettingsGroupsView::buildButton(const std::string& rowId, const Button& button, QWidget* parent)
{
    const std::string buttonId = button.id;
    // The lambda captures copies of the ids, so the callback does not depend on the description
    // that render was given.
    auto press = [this, rowId, buttonId] {
        if (handlers_.pressed) handlers_.pressed(rowId, buttonId);
    };
    QWidget* made = nullptr;
    if (button.style == Button::Style::link) {
        auto* link = new QPushButton(settingsText(button.title), parent);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(KitStyle::systemFont(11, Type::Weight::semibold, parent));
        // A link is a flat button styled as bare accent-coloured text, with no border or padding.
        link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(KitStyle::color(Color::accent, parent).name()));
        connect(link, &QPushButton::clicked, this, press);
        made = link;
    } else {
        auto* pill = new PillButton(settingsText(button.title), pillStyle(button.style), press, parent);
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        made = pill;
    }
    // The object name and the parts_ key are both "rowId/buttonId".
    made->setObjectName(QString::fromStdString(rowId + "/" + buttonId));
    made->setAccessibleName(settingsText(button.title));
    // A new widget is already enabled, so only the disabled case needs settingsDim.
    if (!button.enabled) settingsDim(made, false);
    parts_[rowId + "/" + buttonId] = made;
    return made;
}

QWidget* SettingsGroupsView::buildSegments(const std::string& rowId, const SettingsLook::Picker& picker, QWidget* parent)
{
    auto* segments = new QWidget(parent);
    segments->setObjectName(QString::fromStdString(rowId + "/picker"));
    // The picker's width is scaled and shared equally among the segments, each added with stretch
    // 1.
    segments->setFixedWidth(KitStyle::scaled(picker.width, this));
    auto* across = new QHBoxLayout(segments);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);
    for (std::size_t i = 0; i < picker.labels.size(); ++i) {
        const int index = static_cast<int>(i);
        auto* segment = new SettingsSegment(settingsText(picker.labels[i]), i == 0, i + 1 == picker.labels.size(), segments);
        // Only the segment whose index equals picker.selected is checked; a selected value outside
        // the labels' range checks none.
        segment->setChecked(index == picker.selected);
        segment->setAccessibleName(settingsText(picker.labels[i]));
        segment->setFont(KitStyle::systemFont(12, Type::Weight::medium, this));
        connect(segment, &QPushButton::clicked, this, [this, rowId, index] {
            if (handlers_.picked) handlers_.picked(rowId, index);
        });
        // Segments are stored as "rowId/choice0", "rowId/choice1" and so on.
        parts_[rowId + "/choice" + std::to_string(index)] = segment;
        across->addWidget(segment, 1);
    }
    parts_[rowId + "/picker"] = segments;
    return segments;
}

QWidget* SettingsGroupsView::buildRow(const Row& row, QWidget* parent)
{
    const std::string id = row.id;
    switch (row.kind) {
    case Row::Kind::toggle: {
        auto* toggle = new ToggleRow(settingsText(row.title), row.detail ? std::optional<QString>(settingsText(*row.detail)) : std::nullopt,
            std::nullopt, row.on, [this, id](bool on) {
                if (handlers_.toggled) handlers_.toggled(id, on);
                // The switch shows the description, whatever the handler did
                // with the click; a new description has drawn it already.
                auto* drawn = qobject_cast<ToggleRow*>(part(id + "/row"));
                if (!drawn) return;
                // After the handler returns, the switch is set from the stored description. For
                // example, if the description says off and the handler leaves it unchanged, the
                // clicked switch goes back to off.
                for (const auto& group : shown_)
                    for (const auto& shownRow : group.rows)
                        if (shownRow.id == id) drawn->setOn(shownRow.on);
            },
            parent);
        toggle->toggle()->setAccessibleName(settingsText(row.title));
        // Only the switch is dimmed, not the row's title.
        if (!row.enabled) settingsDim(toggle->toggle(), false);
        parts_[id + "/toggle"] = toggle->toggle();
        // The row itself is kept under "/row" so the toggle callback can find it after a
        // re-render.
        parts_[id + "/row"] = toggle;
        return toggle;
    }
    case Row::Kind::warning: {
        auto* line = new QWidget(parent);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(6);
        auto* words = SettingsText::footnote(settingsText(row.title), row.tint, line);
        // With buttons, the warning text keeps one line at its own width, the buttons follow right
        // after it, and the trailing stretch takes the slack. Without buttons, the text wraps
        // across the whole line.
        if (!row.buttons.empty()) {
            words->setWordWrap(false);
            words->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        }
        layout->addWidget(words);
        for (const auto& button : row.buttons) layout->addWidget(buildButton(id, button, line));
        if (!row.buttons.empty()) layout->addStretch(1);
        return line;
    }
    case Row::Kind::block: {
        auto* block = new SettingsBlockRow(settingsText(row.title), row.footnote ? std::optional<QString>(settingsText(*row.footnote)) : std::nullopt,
            row.tint, parent);
        // A row with QR text returns from this branch: its lines and buttons are laid out beside
        // the code, and codeArea, fieldPlaceholder and error are not drawn.
        if (row.qrText) {
            // The code beside its words and buttons, aligned to the top.
            auto* beside = new QWidget(block);
            auto* across = new QHBoxLayout(beside);
            across->setContentsMargins(0, 0, 0, 0);
            across->setSpacing(16);
            // The cache is keyed by the text and never shrinks, and qrEncodings_ counts only
            // misses. Three renders of the same text encode it once.
            auto known = qrCodes_.find(*row.qrText);
            if (known == qrCodes_.end()) {
                ++qrEncodings_;
                known = qrCodes_.emplace(*row.qrText, QRCodeView::encode(*row.qrText)).first;
            }
            // The code is scaled to 132, so the widget is that size plus 16 for the card's inset.
            auto* code = new QRCodeView(known->second, KitStyle::scaled(132, block), beside);
            code->setObjectName(QString::fromStdString(id + "/qr"));
            parts_[id + "/qr"] = code;
            across->addWidget(code, 0, Qt::AlignTop);
            auto* stack = new QVBoxLayout;
            stack->setSpacing(8);
            // Lines beside a QR code use text3; the plain block below uses text2.
            for (const auto& text : row.lines) stack->addWidget(SettingsText::footnote(settingsText(text), Color::text3, beside));
            for (const auto& button : row.buttons) stack->addWidget(buildButton(id, button, beside), 0, Qt::AlignLeft);
            stack->addStretch(1);
            across->addLayout(stack, 1);
            block->addContent(beside);
            return block;
        }
        // Without a QR code, the block stacks its lines, then one line of controls, then the error
        // if there is one.
        for (const auto& text : row.lines) {
            auto* line = SettingsText::footnote(settingsText(text), Color::text2, block);
            block->addContent(line);
        }
        auto* controls = new QWidget(block);
        auto* layout = new QHBoxLayout(controls);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        if (row.codeArea) {
            // With a code area, the spacing grows to 12 and the area takes the spare width; the
            // added 12 plus the spacing leaves 24 before the field or buttons.
            layout->setSpacing(12);
            layout->addWidget(settingsCodeArea(*row.codeArea, controls), 1);
            layout->addSpacing(12);
        }
        if (row.fieldPlaceholder) {
            auto* field = new PaneField(settingsText(*row.fieldPlaceholder), [this, id](const QString& text) {
                if (handlers_.edited) handlers_.edited(id, text);
            },
                [this, id] {
                    if (handlers_.submitted) handlers_.submitted(id);
                },
                controls);
            field->setObjectName(QString::fromStdString(id + "/field"));
            field->setAccessibleName(settingsText(*row.fieldPlaceholder));
            if (handlers_.fieldText) {
                field->blockSignals(true); // drawn afresh, not edited
                // The field is rebuilt on every render, so fieldText is how typed text survives a
                // redraw.
                field->setText(handlers_.fieldText(id));
                field->blockSignals(false);
            }
            parts_[id + "/field"] = field;
            layout->addWidget(field, 1);
        }
        // Buttons come after the code area and the field, at their own sizes.
        for (const auto& button : row.buttons) layout->addWidget(buildButton(id, button, controls));
        block->addContent(controls);
        if (row.error) {
            auto* error = SettingsText::footnote(settingsText(*row.error), Color::dangerInk, block);
            // The error's object name, "rowId/error", is set here, but the error is not stored in
            // parts_.
            error->setObjectName(QString::fromStdString(id + "/error"));
            block->addContent(error);
        }
        return block;
    }
    case Row::Kind::plain: break;
    }

    QWidget* control = nullptr;
    // A locked row shows only the lock symbol; its value, buttons and picker are not drawn.
    if (row.locked) {
        control = settingsSymbol("lock", Type::Role::callout, Color::text4, parent);
    } else if (row.value || !row.buttons.empty() || row.picker) {
        // The container is created without a parent; SettingsRow reparents the control to itself.
        control = new QWidget;
        auto* layout = new QHBoxLayout(control);
        layout->setContentsMargins(0, 0, 0, 0);
        // The spacing is 12 when the row has a picker or a value, and 8 when it has only buttons.
        layout->setSpacing(row.picker ? 12 : (row.value ? 12 : 8));
        if (row.value) layout->addWidget(SettingsText::value(settingsText(row.value->text), row.value->tint, control));
        if (row.picker && row.picker->segmented) {
            layout->addWidget(buildSegments(id, *row.picker, control));
        } else if (row.picker) {
            auto* menu = new QComboBox(control);
            for (std::size_t i = 0; i < row.picker->labels.size(); ++i)
                menu->addItem(settingsText(row.picker->labels[i]), settingsText(row.picker->rawValues[i]));
            menu->setCurrentIndex(row.picker->selected);
            menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            menu->setAccessibleName(settingsText(row.title));
            // activated fires only on a user's choice, not on the setCurrentIndex above, so
            // drawing the row never reports a pick.
            connect(menu, &QComboBox::activated, this, [this, id](int index) {
                if (handlers_.picked) handlers_.picked(id, index);
            });
            parts_[id + "/picker"] = menu;
            layout->addWidget(menu);
        }
        for (const auto& button : row.buttons) layout->addWidget(buildButton(id, button, control));
    }
    auto* made = new SettingsRow(settingsText(row.title), row.footnote ? std::optional<QString>(settingsText(*row.footnote)) : std::nullopt, row.tint,
        control, parent, row.footnoteTint);
    // A plain row's object name is its bare id, without a suffix.
    made->setObjectName(QString::fromStdString(id));
    return made;
}
