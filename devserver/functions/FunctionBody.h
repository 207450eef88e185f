#pragma once

#include "JsonRead.h"
#include "http/ApiError.h"

#include <string>

// Reading the body of a function call, refusing what does not fit.
namespace FunctionBody {

// Ids are short opaque strings; anything empty or longer than 200
// characters is refused before it reaches a lookup.
inline std::string requireId(const Json& body, const std::string& key)
{
    auto value = JsonRead::string(body, key);
    if (!value || value->empty() || value->size() > 200) throw ApiError::badField(key);
    return *value;
}

} // namespace FunctionBody
