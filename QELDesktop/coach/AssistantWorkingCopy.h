#pragma once

#include "coach/AssistantWorkingFacts.h"

#include <string>
#include <vector>

// The text catalogue's lines about what the assistant is working from,
// beside the facts they read (the catalogue itself, `kit/Copy.h`, takes
// plain values only). Pure.
namespace Copy {

std::vector<std::string> assistantWorkingLines(const AssistantWorkingFacts& facts);

} // namespace Copy
