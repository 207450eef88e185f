/*
 * Hosts a single content widget in a translucent, margin-free column and tells the owner when that
 * widget's fitting size changes. Each layout request that reaches event() sets pending_ and queues
 * one check() behind it. check() clears the flag, compares sizeHint() with the current size and
 * calls onFittingChange when width or height differs. setContent swaps the child and posts a
 * layout request, so the new child is always measured.
 */
#include "coach_panel/CardHostingView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

CardHostingView::CardHostingView(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // No constraint: the owner sets this view's size from the reported fitting size, and the
    // layout must not force its own minimum.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (content_) layout->addWidget(content_);
}

void CardHostingView::setContent(QWidget* content)
{
    if (content == content_) return;
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        // Deferred deletion lets a call still running inside the old content return before the
        // widget is freed.
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        layout()->addWidget(content_);
        content_->show();
    }
    // Posted rather than sent, so the new child is measured through event() on a later turn of the
    // loop.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool CardHostingView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && onFittingChange && !pending_) {
        pending_ = true;
        // The QPointer makes a check still queued when the view is destroyed do nothing.
        QMetaObject::invokeMethod(this, [self = QPointer<CardHostingView>(this)] {
            if (self) self->check();
        }, Qt::QueuedConnection);
    }
    return handled;
}

void CardHostingView::check()
{
    // Cleared first, so a layout request raised by the owner's resize can queue the next check.
    pending_ = false;
    const QSize fitting = sizeHint();
    const bool taller = std::abs(fitting.height() - height()) > 0.5;
    const bool wider = std::abs(fitting.width() - width()) > 0.5;
    if ((taller || wider) && onFittingChange) onFittingChange(fitting);
}
