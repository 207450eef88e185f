/*
 * Checks whether a block is among blocks, by linear search.
 */
#include "coach_panel/BarLayout.h"

#include <algorithm>

bool BarLayout::shows(Block block) const { return std::find(blocks.begin(), blocks.end(), block) != blocks.end(); }
