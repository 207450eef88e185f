#pragma once

#include "kit/DisplayOptions.h"

// Display options a test sets; each setter announces a change, as the
// desktop would, only when the value really changed.
class FakeDisplayOptions final : public DisplayOptions {
public:
    bool prefersDark() const override { return dark_; }
    bool increaseContrast() const override { return contrast_; }
    bool reduceMotion() const override { return motion_; }
    bool reduceTransparency() const override { return transparency_; }

    void setPrefersDark(bool on) { set(dark_, on); }
    void setIncreaseContrast(bool on) { set(contrast_, on); }
    void setReduceMotion(bool on) { set(motion_, on); }
    void setReduceTransparency(bool on) { set(transparency_, on); }

private:
    void set(bool& field, bool on)
    {
        if (field == on) return;
        field = on;
        announceChange();
    }

    bool dark_ = false;
    bool contrast_ = false;
    bool motion_ = false;
    bool transparency_ = false;
};
