#pragma once

#include <QImage>
#include <functional>
#include <optional>

class QWidget;

// Lets the user choose a picture file for the profile. `done` runs once on
// the main thread with the picture, or none when the user cancelled or the
// file is not a readable image; it never runs after `parent` is gone.
class AvatarPicker {
public:
    using Done = std::function<void(std::optional<QImage>)>;

    virtual ~AvatarPicker() = default;
    virtual void pick(QWidget* parent, Done done) = 0;
};
