#pragma once

#include "kit/AvatarPicker.h"

#include <QImage>

// A picker that answers at once with the picture a test chose (none when
// the test stands for a cancelled dialog), and counts the times it opened.
class FakeAvatarPicker final : public AvatarPicker {
public:
    std::optional<QImage> answer;
    int opened = 0;

    void pick(QWidget*, Done done) override
    {
        ++opened;
        if (done) done(answer);
    }
};
