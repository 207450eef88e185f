#pragma once

#include "records/CatalogApp.h"
#include "workspace/launch/WorkspaceTabRef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a draft's workspace picker offers: the installed applications and
// the browser's tab, asked for once per draft. An answer that arrives after
// a newer ask belongs to an older draft and is dropped. Main thread.
class WorkspacePickerFetch {
public:
    using Answer = std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)>;

    // Whether `draftId` was the last draft asked for.
    bool asked(const std::string& draftId) const { return generation_ > 0 && draft_ == draftId; }
    // Forgets the last offer and gives the handler of this ask's answer,
    // which keeps the offer and runs `arrived` only while no newer ask
    // was made. The handler refers to this object: guard it by its owner.
    Answer ask(const std::string& draftId, std::function<void()> arrived);

    const std::vector<CatalogApp>& catalog() const { return catalog_; }
    const std::optional<WorkspaceTabRef>& tab() const { return tab_; }

private:
    std::vector<CatalogApp> catalog_;
    std::optional<WorkspaceTabRef> tab_;
    std::string draft_;
    std::uint64_t generation_ = 0;
};
