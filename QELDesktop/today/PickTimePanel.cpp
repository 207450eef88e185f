/*
 * Builds the panel that offers a start time and hands the chosen WallTime to the owner's callback.
 * The constructor computes the fixed choices once with offer. Each offered time becomes a row
 * whose click passes that time to choose_. The "Choose a time…" row exists only when a range
 * exists; on click it is swapped in place for a time editor and an "Ask me then" button. setBusy
 * and setError let the owner show saving and failure after choose_ runs.
 */
#include "today/PickTimePanel.h"

#include "commitments/Scheduler.h"
#include "kit/Hovering.h"
#include "kit/KitLabel.h"
#include "kit/LocaleFormats.h"
#include "kit/PillButton.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// One offered time: the title, the clock text at the right, the accent
// plate under the pointer.
class PickTimeOptionRow final : public Hovering<QAbstractButton> {
public:
    // The time may be empty, as for the "Choose a time…" row. The accessible name is then the
    // title alone, else "title, time".
    PickTimeOptionRow(const QString& title, const QString& time, std::function<void()> tap, QWidget* parent)
        : Hovering<QAbstractButton>(parent)
        , time_(time)
    {
        setText(title);
        setAccessibleName(time.isEmpty() ? title : title + ", " + time);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    }
    // The width is the title and time text with 8 px before, between and after them. The height is
    // the line height plus 12, matching the 6 px vertical inset the paint uses.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(KitStyle::font(KitStyle::scaled(13, this), Type::Weight::regular));
        return {8 + metrics.horizontalAdvance(text()) + 8 + metrics.horizontalAdvance(time_) + 8, metrics.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The soft accent plate is drawn only while hovered and enabled, so a busy, disabled panel
        // shows no hover.
        if (hovering() && isEnabled()) painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 6), KitStyle::color(Palette::Color::accentSoft, this));
        QFont font = KitStyle::font(KitStyle::scaled(13, this), Type::Weight::regular);
        painter.setFont(font);
        const QRect inner = rect().adjusted(8, 6, -8, -6);
        painter.setPen(KitStyle::color(Palette::Color::text, this));
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text());
        if (time_.isEmpty()) return;
        painter.setPen(KitStyle::color(Palette::Color::text3, this));
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, time_);
    }

private:
    QString time_;
};

} // namespace

PickTimePanel::Offer PickTimePanel::offer(WallTime now, ZoneDay::Zone zone)
{
    Offer offer;
    offer.inAnHour = PickTime::inAnHour(now, zone);
    offer.laterToday = PickTime::laterToday(now, zone);
    // Both range bounds come from the same range, so rangeTo is set exactly when rangeFrom is;
    // openPicker relies on that.
    if (const auto range = PickTime::chooseRange(now, zone)) {
        offer.rangeFrom = range->from;
        offer.rangeTo = range->to;
    }
    return offer;
}

PickTimePanel::PickTimePanel(WallTime now, ZoneDay::Zone zone, const LocaleFormats& locale, std::function<void(WallTime)> choose, QWidget* parent)
    : QWidget(parent)
    , now_(now)
    , zone_(zone)
    , locale_(locale)
    , choose_(std::move(choose))
    , offer_(offer(now, zone))
{
    setObjectName("pickTimePanel");
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(new KitLabel(tr("When will you start?"), Type::Role::headline, Palette::Color::text, this));
    options_ = new QVBoxLayout;
    options_->setSpacing(4);
    // A missing time adds no row, so an empty offer shows only the heading, the footnote and the
    // hidden error line.
    const auto add = [&](const QString& title, std::optional<WallTime> time) {
        if (!time) return;
        // Each row captures its own time by value, so a later click sends the time offered when
        // the panel was built.
        options_->addWidget(new PickTimeOptionRow(title, clockText(*time), [this, at = *time] { choose_(at); }, this));
    };
    add(tr("In an hour"), offer_.inAnHour);
    add(tr("Later today"), offer_.laterToday);
    if (offer_.rangeFrom) {
        chooseRow_ = new PickTimeOptionRow(QStringLiteral("Choose a time\u2026"), QString(), [this] { openPicker(); }, this);
        options_->addWidget(chooseRow_);
    }
    column->addLayout(options_);
    auto* footnote = new KitLabel(tr("Zelkor asks you once, at that time."), Type::Role::callout, Palette::Color::text3, this);
    footnote->setWordWrap(true);
    column->addWidget(footnote);
    auto* error = new KitLabel(QString(), Type::Role::callout, Palette::Color::dangerInk, this);
    error->setObjectName("pickTimeError");
    error->setWordWrap(true);
    error->hide();
    errorLine_ = error;
    column->addWidget(error);
}

// minutesOf gives minutes since midnight in the panel's zone. For example, 870 becomes hour 14,
// minute 30 for the locale's short format.
QString PickTimePanel::clockText(WallTime time) const
{
    const int minutes = ZoneDay::minutesOf(time, zone_);
    return QString::fromStdString(locale_.shortTime(minutes / 60, minutes % 60));
}

void PickTimePanel::openPicker()
{
    // Opens at most once: a second call while choosing, or a panel without a range, does nothing.
    if (choosing_ || !offer_.rangeFrom) return;
    choosing_ = true;
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    picker_ = new QTimeEdit(row);
    picker_->setDisplayFormat("HH:mm");
    picker_->setAccessibleName(QStringLiteral("Choose a time\u2026"));
    picker_->setFont(KitStyle::font(KitStyle::scaled(13, this), Type::Weight::regular));
    const auto clockOf = [this](WallTime t) {
        const int minutes = ZoneDay::minutesOf(t, zone_);
        return QTime(minutes / 60, minutes % 60);
    };
    // The editor is limited to the offered range and starts at its beginning.
    picker_->setTimeRange(clockOf(*offer_.rangeFrom), clockOf(*offer_.rangeTo));
    picker_->setTime(clockOf(*offer_.rangeFrom));
    line->addWidget(picker_);
    auto* ask = new PillButton(tr("Ask me then"), PillButton::Style::primary, [this] { choose_(custom()); }, row);
    ask->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(ask);
    line->addStretch(1);
    // The index is taken before removal so the picker row lands where the "Choose a time…" row
    // was. deleteLater keeps that row alive until the click that called this returns.
    const int at = options_->indexOf(chooseRow_);
    options_->removeWidget(chooseRow_);
    chooseRow_->deleteLater();
    chooseRow_ = nullptr;
    options_->insertWidget(at, row);
}

WallTime PickTimePanel::custom() const
{
    // Before the picker opens, the value falls back to the range start, or to now without a range.
    if (!picker_) return offer_.rangeFrom.value_or(now_);
    const QTime time = picker_->time();
    // The picked clock time is set on the day of now_ in the panel's zone. For example, 16:45
    // gives 1005 minutes.
    return ZoneDay::at(now_, time.hour() * 60 + time.minute(), zone_);
}

void PickTimePanel::setBusy(bool busy)
{
    // Disabling blocks clicks on every child; the opacity effect only dims.
    setEnabled(!busy);
    if (!busy) {
        // Removing the effect restores full opacity. Qt deletes an effect that setGraphicsEffect
        // replaces, so repeated busy calls do not stack effects.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.6);
    setGraphicsEffect(dim);
}

void PickTimePanel::setError(const std::optional<std::string>& error)
{
    auto* line = static_cast<KitLabel*>(errorLine_);
    line->setText(error ? QString::fromStdString(*error) : QString());
    line->setVisible(error.has_value());
    // adjustSize lets the panel grow or shrink as the error line appears or goes.
    adjustSize();
}
