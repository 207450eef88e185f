#pragma once

// The modifier key whose double tap summons the coach.
enum class SummonGesture { control, option, leftOption, rightOption, rightCommand };
