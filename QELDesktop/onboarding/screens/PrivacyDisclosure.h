#pragma once

#include <QWidget>
#include <functional>

class DisclosureRow;
class QWidget;

// The onboarding's privacy footer: "Private by design", folded; open, the
// summary and a link to the privacy page, opened through `openPrivacy`.
// Main thread.
class PrivacyDisclosure final : public QWidget {
    Q_OBJECT
public:
    static const char* summary();

    explicit PrivacyDisclosure(std::function<void()> openPrivacy, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open);

private:
    bool open_ = false;
    DisclosureRow* row_;
    QWidget* body_;
};
