/*
 * Each ask gets a number one higher than the last, and its handler keeps an answer only if its
 * number is still the newest.
 */
#include "shaping/views/WorkspacePickerFetch.h"

WorkspacePickerFetch::Answer WorkspacePickerFetch::ask(const std::string& draftId, std::function<void()> arrived)
{
    draft_ = draftId;
    // Pre-increment, so the first ask is number 1. A generation_ above 0 therefore means some ask
    // was made.
    const auto generation = ++generation_;
    catalog_.clear();
    tab_.reset();
    return [this, generation, arrived = std::move(arrived)](std::vector<CatalogApp> catalog, std::optional<WorkspaceTabRef> tab) {
        if (generation != generation_) return; // an answer for an older draft
        catalog_ = std::move(catalog);
        tab_ = std::move(tab);
        if (arrived) arrived();
    };
}
