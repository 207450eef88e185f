#include "judgement/LiveWordEmbedding.h"

#include "platform/Log.h"

#include <cmath>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

LiveWordEmbedding::LiveWordEmbedding(fs::path table) : path_(std::move(table)) {}

LiveWordEmbedding::~LiveWordEmbedding()
{
    if (mapping_) ::munmap(mapping_, mappedSize_);
}

bool LiveWordEmbedding::available() const
{
    return table() != nullptr;
}

std::span<const float> LiveWordEmbedding::vector(std::string_view word) const
{
    const auto* loaded = table();
    return loaded ? loaded->vector(word) : std::span<const float>{};
}

std::optional<std::uint32_t> LiveWordEmbedding::frequencyRank(std::string_view word) const
{
    const auto* loaded = table();
    return loaded ? loaded->rank(word) : std::nullopt;
}

double LiveWordEmbedding::distance(std::span<const float> a, std::span<const float> b) const
{
    const double cosine = 1 - cosineDistance(a, b); // NaN stays NaN
    return 1 - cosine * std::abs(cosine);
}

const WordVectorTable* LiveWordEmbedding::table() const
{
    std::call_once(loaded_, [this] {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // An empty path means findTable() already said where it looked.
            if (!path_.empty()) Log::line("relevance", "no word vectors at " + path_.string());
            return;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > 0) {
            void* mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                mapping_ = mapped;
                mappedSize_ = static_cast<std::size_t>(info.st_size);
            }
        }
        ::close(fd); // the mapping stays valid without the descriptor
        if (!mapping_) return;
        table_ = WordVectorTable::open({static_cast<const std::byte*>(mapping_), mappedSize_});
        if (!table_) Log::line("relevance", "damaged word vectors, or a table of an older format, at " + path_.string());
    });
    return table_ ? &*table_ : nullptr;
}

std::optional<fs::path> LiveWordEmbedding::findTable()
{
    std::error_code ec;
    const auto executable = fs::read_symlink("/proc/self/exe", ec);
    fs::path beside;
    if (!ec) {
        beside = executable.parent_path() / kTableName;
        if (fs::is_regular_file(beside, ec)) return beside;
    }
    const fs::path installed = fs::path(ZELKOR_INSTALLED_DATA_DIR) / kTableName;
    if (fs::is_regular_file(installed, ec)) return installed;
    Log::line("relevance", "no word vectors at " + installed.string()
        + (beside.empty() ? std::string() : " nor at " + beside.string()));
    return std::nullopt;
}
