/*
 * Builds the dark block plate as one centred column widget, which is thrown away and made again
 * whenever the width gives a different Metrics or the time line appears or disappears. resizeEvent
 * works out the metrics from the width, rebuilds on a change, then centres column_ using its fixed
 * width and its height for that width. rebuild reads values_ and refills the raw pointers
 * remaining_, back_ and hold_, which point into the current column and are deleted with it.
 * Return, Enter and the back button all reach back(), which calls onBack from a copy.
 */
#include "interventions/BlockView.h"

#include "interventions/HoldButton.h"
#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"

#include <QPainter>
#include <QShortcut>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>

using Palette::Color;
using Type::Role;

namespace {

constexpr double kWideFrom = 1800;
// The column's content is this share of the view's width, kept between kColumnMin and kColumnMax.
constexpr double kColumnShare = 0.34;
constexpr double kColumnMin = 520;
constexpr double kColumnMax = 840;
// Padding on every side of the content, so the column widget is 2 × 48 = 96 points wider than
// metrics().column.
constexpr int kMargin = 48;
// The line limit handed to KitStyle::wrap for the commitment.
constexpr int kCommitmentLines = 3;

// The program's white wordmark, drawn from its own artwork; none when the
// resource is missing, and the header then starts with its first line.
class Wordmark final : public QWidget {
public:
    // The width keeps the artwork's proportions at the given height: 200 × 40 artwork at height 18
    // gives 200 × 18 / 40 = 90 wide. Artwork with no height gives width 0.
    Wordmark(double height, QWidget* parent)
        : QWidget(parent)
        , renderer_(QStringLiteral(":/brand/zelkor-wordmark.svg"))
    {
        setObjectName(QStringLiteral("wordmark"));
        setAccessibleName(QStringLiteral("Zelkor"));
        const QSizeF art = renderer_.defaultSize();
        const int h = static_cast<int>(height);
        setFixedSize(art.height() > 0 ? static_cast<int>(art.width() * height / art.height()) : 0, h);
    }
    bool valid() const { return renderer_.isValid(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The artwork is stretched over the widget's fixed rect and drawn at 0.72 opacity.
        painter.setOpacity(0.72);
        renderer_.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer renderer_;
};

// Makes a word-wrapping label, then applies the role again through setRole, which also takes the
// optional weight and tracking that the constructor does not.
KitLabel* line(QWidget* parent, const QString& text, Role role, Color ink, std::optional<Type::Weight> weight = std::nullopt,
               std::optional<double> tracking = std::nullopt)
{
    auto* label = new KitLabel(text, role, ink, parent);
    label->setRole(role, weight, tracking);
    label->setWordWrap(true);
    return label;
}

// Adds a nested box with no margins to the column and returns it. Each group keeps its own
// spacing, and the column's 24 sits between groups.
QVBoxLayout* group(QVBoxLayout* column, int spacing)
{
    auto* box = new QVBoxLayout;
    box->setSpacing(spacing);
    box->setContentsMargins(0, 0, 0, 0);
    column->addLayout(box);
    return box;
}

} // namespace

BlockView::Metrics BlockView::metrics(double width)
{
    // At 1200 points wide: not wide, and the column is 1200 × 0.34 = 408, raised to 520. At 3000:
    // wide, and 1020 is cut to 840.
    return {width >= kWideFrom, std::clamp(width * kColumnShare, kColumnMin, kColumnMax)};
}

// metrics_ starts with column -1, which metrics() can never return because of the 520 floor. The
// first resize therefore always differs and builds the column.
BlockView::BlockView(Values values, MainQueue& queue, QWidget* parent)
    : QWidget(parent)
    , values_(std::move(values))
    , queue_(queue)
    , metrics_{false, -1} // the first size builds the column
{
    setObjectName(QStringLiteral("blockView"));
    setProperty("onSessionPlate", true); // dark, with the kit's on-plate colours
    // Window context lets the keys fire whichever child has focus. With no auto-repeat, a held key
    // calls back() only once.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this] { back(); });
    }
}

void BlockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a change of wide or column width rebuilds; any other resize just places the column
    // again.
    const Metrics next = metrics(width());
    if (next != metrics_) {
        metrics_ = next;
        rebuild();
    }
    if (column_) {
        // rebuild fixes the column's width, so its maximum width is that width.
        const int w = column_->maximumWidth(); // fixed to the column's width
        const int h = column_->hasHeightForWidth() ? column_->heightForWidth(w) : column_->sizeHint().height();
        // Centred both ways, but the top is held at 0 when the column is taller than the view. For
        // example, a 1000-wide view and a 616-wide column give x = 192.
        column_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
    }
}

void BlockView::setRemaining(const QString& remaining)
{
    // Going from empty to text, or back, changes the status group, so that case rebuilds.
    // Otherwise only the label's text changes, and the HoldButton and any hold under way stay put.
    if (remaining == values_.remaining) return;
    const bool sameShape = remaining.isEmpty() == values_.remaining.isEmpty();
    values_.remaining = remaining;
    // values_ already holds the new words, so a later first build uses them.
    if (!column_) return; // the first size builds it with these words
    if (!sameShape || !remaining_) return rebuild();
    remaining_->setText(remaining);
}

void BlockView::rebuild()
{
    // Deleting the column deletes every label and button in it, so remaining_, back_ and hold_
    // point at nothing until they are set again below.
    delete column_;
    const bool wide = metrics_.wide;
    const int columnWidth = static_cast<int>(metrics_.column);
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("blockColumn"));
    // The content width plus both margins: for example 520 + 96 = 616.
    column_->setFixedWidth(columnWidth + 2 * kMargin);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(24);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* header = group(column, 8);
    auto* mark = new Wordmark(wide ? 18 : 15, column_);
    // When the artwork does not load, the mark is deleted and never added.
    if (mark->valid()) {
        header->addWidget(mark);
        header->addSpacing(4);
    } else {
        delete mark;
    }
    header->addWidget(line(column_, QStringLiteral("Session running"), wide ? Role::lead : Role::body, Color::live,
                           Type::Weight::semibold));
    auto* commitment = line(column_, QString(), wide ? Role::displayTitle : Role::pageTitle, Color::onSessionInk,
                            std::nullopt, wide ? -0.5 : -0.3);
    commitment->setObjectName(QStringLiteral("blockCommitment"));
    // Wrapping is off and the text arrives already split into lines at the content width, at most
    // kCommitmentLines of them. The label's height follows those newlines.
    commitment->setWordWrap(false);
    commitment->setText(KitStyle::wrap(values_.commitment, commitment->font(), columnWidth, kCommitmentLines).join('\n'));
    header->addWidget(commitment);

    if (values_.firstMove) {
        auto* first = group(column, 4);
        first->addWidget(line(column_, QStringLiteral("First move"), wide ? Role::lead : Role::body, Color::onSessionInk2,
                              Type::Weight::medium));
        first->addWidget(line(column_, *values_.firstMove, wide ? Role::screenTitle : Role::lead, Color::onSessionInk));
    }

    // The status group keeps its place even when both lines are empty.
    auto* status = group(column, 4);
    // Cleared first, so setRemaining cannot write into the deleted label when the new column has
    // no time line.
    remaining_ = nullptr;
    if (!values_.remaining.isEmpty()) {
        auto* remaining = line(column_, values_.remaining, wide ? Role::lead : Role::body, Color::live, Type::Weight::semibold);
        remaining->setObjectName(QStringLiteral("blockRemaining"));
        status->addWidget(remaining);
        remaining_ = remaining;
    }
    if (!values_.message.isEmpty()) {
        status->addWidget(line(column_, values_.message, wide ? Role::lead : Role::body, Color::onSessionInk2));
    }
    if (status->isEmpty()) {
        auto* keeper = new QWidget(column_); // an empty group still takes its place between the others
        keeper->setFixedHeight(0);
        status->addWidget(keeper);
    }

    auto* buttons = group(column, 8);
    buttons->setContentsMargins(0, 8, 0, 0);
    back_ = new PillButton(QStringLiteral("Back to work"), PillButton::Style::primary, [this] { back(); }, column_);
    back_->setFocusPolicy(Qt::NoFocus); // Return answers through the shortcut; Space does nothing
    buttons->addWidget(back_);
    // The caption comes from Copy::blockHold for the hold length, and the hold lasts
    // values_.overrideHold seconds.
    hold_ = new HoldButton(QString::fromStdString(Copy::blockHold(values_.overrideHold)), QStringLiteral("Keep holding…"),
                           values_.overrideHold, Color::drift, [this] {
                               auto act = values_.onOverride; // the answer may take the plate away
                               if (act) act();
                           },
                           queue_, column_);
    buttons->addWidget(hold_);

    if (!values_.witness.isEmpty()) {
        column->addWidget(line(column_, values_.witness + QStringLiteral(" finds out how this goes."),
                               wide ? Role::body : Role::callout, Color::witnessInk));
    }
    // Sizes the new column to its layout's hint before it is shown.
    column_->adjustSize();
    column_->show();
}

void BlockView::back()
{
    auto act = values_.onBack; // the answer may take the plate away
    if (act) act();
}

void BlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole view is filled with the session ink; the column itself paints nothing here.
    painter.fillRect(rect(), KitStyle::color(Color::sessionInk, this));
}
