/*
 * Builds one dump item as a checkable button whose visible content is a child widget laid over it:
 * a checkbox symbol, the text and an optional why line. The button itself paints nothing and hands
 * its sizing to the child. So the row takes exactly the height the wrapped text needs at a given
 * width.
 */
#include "shaping/views/DayDumpRow.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DayDumpRow::DayDumpRow(const DayDumpLook::Row& row, std::function<void()> toggle, QWidget* parent)
    : QAbstractButton(parent)
    , row_(row)
{
    setObjectName("dumpRow");
    setCheckable(true);
    // Set before the toggled connection, so the initial state does not call the model's toggle.
    setChecked(row.picked);
    setAccessibleName(QString::fromStdString(row.text));
    setCursor(Qt::PointingHandCursor);
    // Toggled, not clicked: assistive tools toggle a check box without a click.
    connect(this, &QAbstractButton::toggled, this, [toggle = std::move(toggle)] {
        if (toggle) toggle();
    });
    body_ = new QWidget(this);
    // Clicks pass through the content to the button underneath, so the whole row toggles.
    body_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(body_);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    auto* box = new QLabel(body_);
    box->setObjectName("checkbox");
    // The symbol is fixed at construction; the pane shows a changed tick by building a new row.
    box->setPixmap(QPixmap::fromImage(Symbol::image(row.picked ? "checkmark.square.fill" : "square", KitStyle::scaled(15, this),
        KitStyle::color(row.picked ? Palette::Color::accentInk : Palette::Color::text3, this))));
    line->addWidget(box, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* text = new KitLabel(QString::fromStdString(row.text), Type::Role::callout, Palette::Color::text, body_);
    text->setBaseSize(13, Type::Weight::regular);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    words->addWidget(text);
    if (row.why) {
        auto* why = new KitLabel(QString::fromStdString(*row.why), Type::Role::callout, Palette::Color::text3, body_);
        why->setObjectName("why");
        why->setBaseSize(12, Type::Weight::regular);
        why->setTextFormat(Qt::PlainText);
        why->setWordWrap(true);
        words->addWidget(why);
    }
    line->addLayout(words, 1);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(body_);
}

QSize DayDumpRow::sizeHint() const
{
    return body_->sizeHint();
}

int DayDumpRow::heightForWidth(int width) const
{
    return body_->layout()->heightForWidth(width);
}

void DayDumpRow::paintEvent(QPaintEvent*)
{
}
