/*
 * Builds the readiness mark for a start sheet row. dotFor picks the dot once at construction, and
 * the layout's left margin reserves a strip for it. paintEvent draws the dot in that strip, while
 * an optional KitLabel carries the status words from Copy.
 */
#include "start_closeout/ReadinessMark.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int kMarkDot = 7;
constexpr int kMarkSpacing = 6;
} // namespace

ReadinessMark::ReadinessMark(const WorkspaceResourceState& state, bool fromWork, QWidget* parent)
    : QWidget(parent)
    , dot_(dotFor(state))
{
    setObjectName("readinessMark");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The dot is painted, not laid out, so the left margin leaves 7 + 6 = 13 points for it; with
    // no dot the words start at the edge.
    row->setContentsMargins(dot_ == Dot::none ? 0 : kMarkDot + kMarkSpacing, 0, 0, 0);
    setMinimumSize(dot_ == Dot::none ? 0 : kMarkDot, kMarkDot);
    row->setSpacing(0);
    const bool fixable = WorkspaceReadinesses::fixable(state.readiness);
    const auto words = Copy::workspaceReadyLabel(state.readiness, state.intent, state.destination.has_value(), state.opensInBrowser(), fromWork);
    if (words) {
        // Words for a row that needs a fix take the over ink, matching its dot; all others take
        // the third text colour.
        label_ = new KitLabel(QString::fromStdString(*words), Type::Role::label, fixable ? Palette::Color::overInk : Palette::Color::text3, this);
        label_->setBaseSize(12, Type::Weight::regular);
        row->addWidget(label_);
    }
    setAccessibleName(words ? QString::fromStdString(*words) : QString());
}

ReadinessMark::Dot ReadinessMark::dotFor(const WorkspaceResourceState& state)
{
    // Checked in order. A removed row has no dot even if it would be fixable or open in the
    // browser, and a fixable row is over-tinted before the browser check.
    if (state.readiness == WorkspaceReadiness::removed) return Dot::none;
    if (WorkspaceReadinesses::fixable(state.readiness)) return Dot::over;
    if (state.readiness == WorkspaceReadiness::browser || state.opensInBrowser()) return Dot::browser;
    return Dot::accent;
}

std::optional<QString> ReadinessMark::label() const
{
    if (!label_) return std::nullopt;
    return label_->text();
}

void ReadinessMark::paintEvent(QPaintEvent*)
{
    if (dot_ == Dot::none) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Palette::Color color = Palette::Color::accent;
    if (dot_ == Dot::over) color = Palette::Color::over;
    if (dot_ == Dot::browser) color = Palette::Color::text3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitStyle::color(color, this));
    // Centred vertically: in a mark 17 points high the dot's top sits at (17 - 7) / 2 = 5.
    painter.drawEllipse(QRectF(0, (height() - kMarkDot) / 2.0, kMarkDot, kMarkDot));
}
