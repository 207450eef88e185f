#include "start_closeout/CloseOutView.h"

#include "kit/KitStyle.h"
#include "start_closeout/CloseOutFrame.h"
#include "start_closeout/CloseOutModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The bottom bar: a hairline over the phase's answer, on the background.
class CloseOutBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KitStyle::color(Palette::Color::bg, this));
        painter.fillRect(QRect(0, 0, width(), 1), KitStyle::color(Palette::Color::hair, this));
    }
};

// The scrolling content's page, on the background of the window it ends up
// in (resolved at paint time, so a look set later still holds).
class CloseOutPage final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KitStyle::color(Palette::Color::bg, this));
    }
};

} // namespace

CloseOutView::CloseOutView(std::shared_ptr<CloseOutModel> model, bool detailOpen, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), hooks_(std::move(hooks)), showRecapDetail_(detailOpen), presentation_(model_->presentation)
{
    setObjectName(QStringLiteral("closeOutView"));
    setAccessibleName(QStringLiteral("Close Out"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("closeOutScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    frame->addWidget(scroll_);
    bar_ = new CloseOutBar;
    auto* barColumn = new QVBoxLayout(bar_);
    barColumn->setContentsMargins(24, 5, 24, 16); // 1 of hairline, 4 above the answer
    barColumn->setSpacing(6);
    frame->addWidget(bar_);
    modelChanged_ = model_->changed().subscribe([this] { rebuildSoon(); });
    rebuild();
}

void CloseOutView::rebuildSoon()
{
    // A change may come from inside a click on a widget this rebuild
    // replaces; old widgets go with deleteLater, so rebuilding now is safe.
    rebuild();
}

WallTime CloseOutView::now() const { return hooks_.now ? hooks_.now() : std::chrono::system_clock::now(); }

void CloseOutView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (builtFactor_ != KitStyle::textFactor(this)) rebuild();
    setFocus(Qt::OtherFocusReason); // the outcome list takes the keys at once
}

int CloseOutView::scrollHeight() const { return scroll_->height(); }

void CloseOutView::rebuild()
{
    const double factor = KitStyle::textFactor(this);
    builtFactor_ = factor;
    if (model_->presentation != presentation_) {
        presentation_ = model_->presentation;
        showRecapDetail_ = false; // a new close-out starts with the detail closed
    }
    const int width = CloseOutFrame::width(factor);
    setFixedWidth(width);

    if (content_) {
        // Taken out first: setWidget would delete it at once, under the
        // click that may have started this rebuild.
        scroll_->takeWidget();
        content_->hide();
        content_->deleteLater();
    }
    content_ = new CloseOutPage;
    content_->setObjectName(QStringLiteral("closeOutContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 24, 24, 12);
    column->setSpacing(16);
    if (model_->phase == CloseOutModel::Phase::recap) addRecap(column);
    else addPicker(column);
    column->addStretch(1);
    scroll_->setWidget(content_);

    if (answer_) {
        answer_->hide();
        answer_->deleteLater();
    }
    answer_ = new QWidget;
    auto* answer = new QVBoxLayout(answer_);
    answer->setContentsMargins(0, 0, 0, 0);
    answer->setSpacing(6);
    if (model_->phase == CloseOutModel::Phase::recap) addRecapAnswer(answer);
    else addPickAnswer(answer);
    bar_->layout()->addWidget(answer_);
    answer_->show(); // at once, not on the layout's next turn

    // The area shrinks to short content and stops at the cap for long.
    const int inner = width;
    const int measured = content_->layout()->hasHeightForWidth() ? content_->layout()->totalHeightForWidth(inner) : content_->sizeHint().height();
    const auto visible = hooks_.visibleHeight ? hooks_.visibleHeight() : std::nullopt;
    const int cap = CloseOutFrame::scrollCap(factor, visible);
    scroll_->setFixedHeight(measured > 1 ? std::min(cap, measured) : cap);
    scroll_->setVerticalScrollBarPolicy(measured > cap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (isVisible()) KitStyle::refreshTree(this);
    adjustSize();
}

void CloseOutView::keyPressEvent(QKeyEvent* event)
{
    const auto phase = model_->phase;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (phase == CloseOutModel::Phase::pick) model_->moveCursor(event->key() == Qt::Key_Up ? -1 : +1);
        if (phase != CloseOutModel::Phase::recap) return event->accept(); // the list's keys, also while saving
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (phase == CloseOutModel::Phase::pick && model_->recordCursor()) return event->accept();
        if (phase == CloseOutModel::Phase::recap && !model_->nextOne) {
            model_->close();
            return event->accept();
        }
        break;
    case Qt::Key_Escape: return event->accept(); // the close-out offers no Escape
    default: break;
    }
    QWidget::keyPressEvent(event);
}
