/*
 * A fixed main-window toolbar built once from an Actions bundle: an optional sidebar toggle, a
 * spacer, and a search field that setSearchVisible adds and removes. The field passes each user
 * edit to the search action as a std::string. searchShown_, field_ and fieldAction_ always change
 * together.
 */
#include "app/ZelkorToolbar.h"

#include "kit/Symbol.h"

#include <QAction>
#include <QLineEdit>
#include <QUuid>

ZelkorToolbar::ZelkorToolbar(Actions actions, QWidget* parent) : QToolBar(parent), actions_(std::move(actions))
{
    // A name of its own per toolbar: no layout is kept between runs.
    setObjectName("ZelkorMainToolbar." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Only a given toggle action gets a button, and the slot checks the action again before
    // calling it.
    if (actions_.toggleSidebar) {
        auto* toggle = addAction(QIcon(QPixmap::fromImage(Symbol::image("sidebar.leading", 16, palette().color(QPalette::ButtonText)))), tr("Toggle Sidebar"));
        toggle->setObjectName("zelkor.toggleSidebar");
        connect(toggle, &QAction::triggered, this, [this] {
            if (actions_.toggleSidebar) actions_.toggleSidebar();
        });
    }
    // The expanding spacer takes up the free width, so a search field added later sits at the
    // trailing end.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
}

void ZelkorToolbar::setSearchVisible(bool visible)
{
    // A repeated call with the same value does nothing, so a field that is already showing keeps
    // its text.
    if (visible == searchShown_) return;
    searchShown_ = visible;
    if (!visible) {
        if (fieldAction_) removeAction(fieldAction_);
        delete field_;
        field_ = nullptr;
        fieldAction_ = nullptr;
        return;
    }
    field_ = new QLineEdit(this);
    field_->setObjectName(kSearchName);
    field_->setPlaceholderText(tr("Search history"));
    field_->setToolTip(tr("Search history"));
    field_->setClearButtonEnabled(true);
    field_->setMaximumWidth(260);
    // textEdited fires on user edits only, not on setText.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (actions_.search) actions_.search(text.toStdString());
    });
    fieldAction_ = addWidget(field_);
}

void ZelkorToolbar::focusSearch()
{
    if (field_) field_->setFocus(Qt::ShortcutFocusReason);
}
