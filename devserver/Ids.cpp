/*
 * Makes row ids from a random UUID folded to lower case, so each id has one spelling; checking the
 * form defers to the UUID helper.
 */
#include "Ids.h"

#include "platform/Uuid.h"

#include <algorithm>
#include <cctype>

namespace Ids {

std::string make()
{
    std::string id = Uuid::random();
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return id;
}

bool isWellFormed(const std::string& text) { return Uuid::isValid(text); }

} // namespace Ids
