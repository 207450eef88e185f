#pragma once

#include <string>

namespace Ids {
// A new row id: a random UUID in lower case, which never needs escaping in a
// query and holds none of & , ( ) # + or a blank.
std::string make();
// Whether `text` could be such an id (36 characters of the UUID form).
bool isWellFormed(const std::string& text);
} // namespace Ids
