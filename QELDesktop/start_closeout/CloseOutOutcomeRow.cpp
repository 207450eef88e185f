/*
 * Builds one outcome row as a checkable button with a plate laid over its whole area: the plate
 * holds the icon, label, optional minimum and optional badge, and follows the button's geometry on
 * resize. Every child ignores the mouse, so the button itself takes every click, and the button
 * paints nothing of its own.
 */
#include "start_closeout/CloseOutOutcomeRow.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"
#include "session/SessionUI.h"
#include "start_closeout/CloseOutPlate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The row's icon, drawn at paint time so it takes the size and look of the
// window it ends up in.
class CloseOutRowMark final : public QWidget {
public:
    // Keeps only the symbol name and palette colour; the image is built on each paint at the
    // scaled size and the widget's device pixel ratio.
    CloseOutRowMark(std::string icon, Palette::Color ink) : icon_(std::move(icon)), ink_(ink) {}
    QSize sizeHint() const override
    {
        const int side = KitStyle::scaled(15, this);
        // Width never drops under 20 whatever the scale, so the label column starts at the same
        // place on each row; height follows the scaled 15.
        return {std::max(20, side), side};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int side = KitStyle::scaled(15, this);
        const QImage image = Symbol::image(icon_, side, KitStyle::color(ink_, this), Type::Weight::semibold, devicePixelRatioF());
        QPainter painter(this);
        // Centred in whatever space the layout gives the mark.
        painter.drawImage(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), image);
    }

private:
    std::string icon_;
    Palette::Color ink_;
};

} // namespace

CloseOutOutcomeRow::CloseOutOutcomeRow(const std::string& key, const std::string& icon, bool selected, bool suggested,
    const std::optional<std::string>& minimum, std::function<void()> click, QWidget* parent)
    : QAbstractButton(parent)
{
    const auto meta = SessionUI::outcomeMeta(key);
    // One object name per key, e.g. "outcome_blocked".
    setObjectName(QString::fromStdString("outcome_" + key));
    setText(QString::fromStdString(meta.label));
    setAccessibleName(QString::fromStdString(meta.label));
    setCheckable(true);
    // The connection below is made after this, so the initial check does not fire `click`.
    setChecked(selected);
    setFocusPolicy(Qt::NoFocus); // the list's keys belong to the close-out view
    setCursor(Qt::PointingHandCursor);
    // Every click toggles the check, and assistive technology's one action
    // on a checkable button is that toggle: both record the outcome.
    connect(this, &QAbstractButton::toggled, this, [click = std::move(click)] {
        if (click) click();
    });

    // Selected rows get the soft accent fill and accent outline; the others the card fill and hair
    // outline.
    plate_ = new CloseOutPlate(10, selected ? Palette::Color::accentSoft : Palette::Color::card, selected ? Palette::Color::accent : Palette::Color::hair, this);
    // The plate lies over the button; without this it would take the clicks itself.
    plate_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(plate_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    row->addWidget(new CloseOutRowMark(icon, meta.color));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* label = new KitLabel(QString::fromStdString(meta.label), Type::Role::headline, Palette::Color::text);
    texts->addWidget(label);
    // The minimum shows only under the meaningful-progress row, and only when the session has one.
    if (key == "meaningful_progress" && minimum) {
        auto* below = new KitLabel(QString::fromStdString(*minimum), Type::Role::body, Palette::Color::text3);
        below->setBaseSize(12, Type::Weight::regular);
        below->setWordWrap(true);
        texts->addWidget(below);
    }
    row->addLayout(texts, 1);

    if (suggested) {
        auto* badgePlate = new CloseOutPlate(4, Palette::Color::accentSoft, Palette::Color::accentSoft);
        auto* badgeBox = new QHBoxLayout(badgePlate);
        badgeBox->setContentsMargins(6, 2, 6, 2);
        auto* badge = new KitLabel(QStringLiteral("Zelkor’s read"), Type::Role::body, Palette::Color::accent);
        badge->setBaseSize(12, Type::Weight::semibold);
        badge->setObjectName(QStringLiteral("readBadge"));
        badgeBox->addWidget(badge);
        row->addWidget(badgePlate, 0, Qt::AlignVCenter);
    }
    // Runs after every child exists, including the badge plate the layout has reparented, so no
    // child keeps a click from the button.
    for (auto* child : plate_->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize CloseOutOutcomeRow::sizeHint() const { return plate_->sizeHint(); }

int CloseOutOutcomeRow::heightForWidth(int width) const
{
    // Asks the plate's layout for its height at this width, so a wrapped minimum grows the row;
    // with no answer, the plate's preferred height.
    const int height = plate_->layout()->hasHeightForWidth() ? plate_->layout()->totalHeightForWidth(width) : -1;
    return height > 0 ? height : plate_->sizeHint().height();
}

void CloseOutOutcomeRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Keeps the plate covering the whole button at every size.
    plate_->setGeometry(rect());
}

// Draws nothing; the plate child draws the row.
void CloseOutOutcomeRow::paintEvent(QPaintEvent*) {}
