#pragma once

#include <nlohmann/json.hpp>

// JSON as the local backend reads and writes it. Objects keep the order their
// keys arrived in, so stored documents and selected rows go out as they came.
using Json = nlohmann::ordered_json;
