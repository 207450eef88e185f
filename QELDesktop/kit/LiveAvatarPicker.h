#pragma once

#include "kit/AvatarPicker.h"

// The desktop's open-file dialog, window-modal to `parent` and shown
// without a nested event loop; image files only, one at a time.
class LiveAvatarPicker final : public AvatarPicker {
public:
    void pick(QWidget* parent, Done done) override;
};
