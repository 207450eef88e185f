#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The words a recogniser should expect: names from the user's own
// commitment titles (words with an inner capital, or capitalised after the
// first word), then a fixed list of work tools, without stop words or
// repeats. Pure.
namespace SpeechVocab {

const std::vector<std::string>& tools();
std::vector<std::string> contextualStrings(const std::vector<std::string>& titles, std::size_t max);

} // namespace SpeechVocab
