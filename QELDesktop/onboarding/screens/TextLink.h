#pragma once

#include <QWidget>
#include <functional>

class LinkButton;

// A quiet prompt followed by a link that runs `action` ("Already use
// Zelkor?" "Sign in"). Main thread.
class TextLink final : public QWidget {
    Q_OBJECT
public:
    TextLink(const QString& prompt, const QString& link, std::function<void()> action, QWidget* parent = nullptr);

    LinkButton* link() const { return link_; }

private:
    LinkButton* link_;
};
