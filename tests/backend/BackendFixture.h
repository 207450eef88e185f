#pragma once

#include "FakeHttpTransport.h"
#include "TestMainQueue.h"
#include "backend/SupabaseClient.h"
#include "platform/PercentEncoding.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// A client on a fake transport and virtual time.
class BackendTest : public ::testing::Test {
protected:
    static constexpr const char* kBase = "https://backend.test";
    static constexpr const char* kKey = "pk_test";

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeHttpTransport http{queue};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{kBase, kKey}, http, queue, queue.clock());

    const HttpRequest& sent(std::size_t index = 0) const { return http.requests().at(index); }
    // The path and query of a request, without the base URL.
    static std::string pathOf(const HttpRequest& request) { return request.url.substr(std::string(kBase).size()); }
    static nlohmann::json bodyOf(const HttpRequest& request) { return nlohmann::json::parse(request.body); }
};

// A request's query read the way the server reads it: pieces split on "&",
// each split at its first "=", both sides percent-decoded.
struct ServerQuery {
    std::vector<std::pair<std::string, std::string>> pieces;

    static ServerQuery of(const std::string& url)
    {
        ServerQuery query;
        const auto mark = url.find('?');
        if (mark == std::string::npos) return query;
        std::string rest = url.substr(mark + 1);
        size_t start = 0;
        while (start <= rest.size()) {
            const auto amp = rest.find('&', start);
            const std::string piece = rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            const auto eq = piece.find('=');
            query.pieces.emplace_back(PercentEncoding::decode(piece.substr(0, eq)).value_or("<bad>"),
                eq == std::string::npos ? "" : PercentEncoding::decode(piece.substr(eq + 1)).value_or("<bad>"));
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
        return query;
    }

    std::vector<std::string> valuesOf(const std::string& key) const
    {
        std::vector<std::string> out;
        for (const auto& [k, v] : pieces) {
            if (k == key) out.push_back(v);
        }
        return out;
    }
};
