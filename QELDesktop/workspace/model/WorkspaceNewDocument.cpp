/*
 * Looks a web home up in a four-row table to find the page that starts a new blank item. Matching
 * is exact on the cleaned host.
 */
#include "workspace/model/WorkspaceNewDocument.h"

#include "platform/AsciiText.h"
#include "platform/Utf8Text.h"

#include <array>

namespace WorkspaceNewDocument {

namespace {

constexpr std::array<Row, 4> kTable{{
    {"docs.google.com", "https://docs.new"},
    {"sheets.google.com", "https://sheets.new"},
    {"slides.google.com", "https://slides.new"},
    {"mail.google.com", "https://mail.google.com/mail/u/0/#inbox?compose=new"},
}};

} // namespace

std::span<const Row> table() { return kTable; }

std::optional<std::string> url(std::string_view host)
{
    const std::string lowered = Utf8Text::lowercased(Utf8Text::trimmed(host));
    const std::string_view key = AsciiText::withoutWww(lowered);
    for (const auto& row : kTable)
        if (row.home == key) return std::string(row.page);
    return std::nullopt;
}

} // namespace WorkspaceNewDocument
