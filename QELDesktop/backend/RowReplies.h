#pragma once

#include "platform/StrictJson.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How the backend client's reads turn a reply body (nothing when the
// request failed) into their neutral-on-failure results. For the client's
// own files only.
namespace RowReplies {

// The decoded rows, or an empty list for a failed or undecodable reply.
template <typename Row>
std::function<void(std::optional<std::string>)> list(std::function<void(std::vector<Row>)> completion)
{
    return [completion = std::move(completion)](std::optional<std::string> body) {
        auto rows = body ? StrictJson::rows<Row>(*body) : std::nullopt;
        completion(rows ? std::move(*rows) : std::vector<Row>{});
    };
}

// The decoded rows, or nothing for a failed or undecodable reply.
template <typename Row>
std::function<void(std::optional<std::string>)> maybeList(std::function<void(std::optional<std::vector<Row>>)> completion)
{
    return [completion = std::move(completion)](std::optional<std::string> body) { completion(body ? StrictJson::rows<Row>(*body) : std::nullopt); };
}

// Hands a checked read's rows on as the neutral-on-failure list.
template <typename Row>
std::function<void(std::optional<std::vector<Row>>)> orEmpty(std::function<void(std::vector<Row>)> completion)
{
    return [completion = std::move(completion)](std::optional<std::vector<Row>> rows) { completion(rows ? std::move(*rows) : std::vector<Row>{}); };
}

// The first decoded row, or nothing for a failed, undecodable or empty reply.
template <typename Row>
std::function<void(std::optional<std::string>)> first(std::function<void(std::optional<Row>)> completion)
{
    return [completion = std::move(completion)](std::optional<std::string> body) {
        auto rows = body ? StrictJson::rows<Row>(*body) : std::nullopt;
        if (!rows || rows->empty()) return completion(std::nullopt);
        completion(std::move(rows->front()));
    };
}

// A row of which only the id is read.
struct IdRow {
    std::string id;
};

inline void from_json(const nlohmann::json& j, IdRow& row) { StrictJson::required(j, "id", row.id); }

} // namespace RowReplies
