#pragma once

#include "account/PendingUploads.h"

// An activity queue that never holds anything.
class FakePendingUploads final : public PendingUploads {
public:
    Batch takeBatch(const std::string&) override { return {}; }
    void settle(const std::string&, const std::set<std::string>&, const std::set<std::string>&, bool) override {}
};
