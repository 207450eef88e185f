#pragma once

// Counts of what one coach turn changed in today's brain dump.
struct DayDumpEdit {
    int merged = 0;
    int dropped = 0;
    int added = 0;
    int picked = 0;
    int unpicked = 0;
};
