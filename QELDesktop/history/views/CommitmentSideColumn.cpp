/*
 * Holds at most one CommitmentDetail, for the opened commitment id. It replaces the detail when
 * the id changes and drops it when nothing is open, and the column shows only while an id is set.
 * The detail's close and edit presses go to the callbacks given at construction.
 */
#include "history/views/CommitmentSideColumn.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QVBoxLayout>

CommitmentSideColumn::CommitmentSideColumn(CommitmentDetail::Deps deps, std::function<void()> onClose, std::function<void(const std::string&)> onEdit,
    QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(deps))
    , onClose_(std::move(onClose))
    , onEdit_(std::move(onEdit))
{
    setObjectName("commitmentInspector");
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0);
    // Starts hidden until setOpened receives an id.
    hide();
}

QSize CommitmentSideColumn::sizeHint() const
{
    return QSize(kIdealWidth, QWidget::sizeHint().height());
}

void CommitmentSideColumn::setOpened(const std::optional<std::string>& id)
{
    // A detail for another id, or any detail once the id is cleared, is hidden and left to
    // deleteLater, which destroys it on the event loop rather than at once.
    if (detail_ && (!id || detail_->commitmentId() != *id)) {
        detail_->hide();
        detail_->deleteLater();
        detail_ = nullptr;
    }
    setVisible(id.has_value());
    // A detail already built for the same id is kept, not rebuilt.
    if (!id || detail_) return;
    // The id and both callbacks are copied so each lambda carries its own values.
    const std::string opened = *id;
    auto close = onClose_;
    auto edit = onEdit_;
    detail_ = new CommitmentDetail(deps_, opened, tr("Close"), [close] { if (close) close(); }, [edit, opened] { if (edit) edit(opened); }, this);
    layout()->addWidget(detail_);
}

void CommitmentSideColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(Palette::Color::bgAlt, this));
    painter.fillRect(QRect(0, 0, 1, height()), KitStyle::color(Palette::Color::line, this));
}
