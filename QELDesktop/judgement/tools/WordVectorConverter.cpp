/*
 * Streams a large word-vector JSON file through a SAX reader that keeps only the first `limit`
 * vocabulary words and their vectors, then centres them and removes their dominant principal
 * directions. The Reader tracks nesting depth and the current top-level key to tell the "words"
 * array, the "dimensions" number and the "vectors" object apart. The component buffer is sized
 * when "vectors" opens, so "dimensions" and "words" must already have been read by then. read
 * drives the parse and copies the filled vectors out; removeCommonDirections then works in place
 * on that result.
 */
#include "WordVectorConverter.h"

#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace WordVectorConverter {

namespace {

// Keeps only what it needs while nlohmann's reader walks the file.
class Reader final : public nlohmann::json_sax<nlohmann::json> {
public:
    Reader(std::size_t limit, std::string& error) : limit_(limit), error_(error) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t value) override { return number(static_cast<double>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(static_cast<double>(value)); }
    bool number_float(number_float_t value, const string_t&) override { return number(value); }
    bool binary(binary_t&) override { return true; }

    bool string(string_t& value) override
    {
        // Only strings directly inside the top-level "words" array count; a repeated word keeps
        // its first index, and words past `limit` are ignored.
        if (depth_ == 2 && inWords_ && words_.size() < limit_ && !index_.contains(value)) {
            index_.emplace(value, static_cast<std::uint32_t>(words_.size()));
            words_.push_back(value);
        }
        return true;
    }

    bool start_object(std::size_t) override
    {
        ++depth_;
        if (depth_ == 2 && topKey_ == "vectors") {
            if (dimensions_ == 0) {
                error_ = "\"dimensions\" must come before \"vectors\"";
                return false;
            }
            inVectors_ = true;
            // Sized once, one zeroed row of `dimensions` floats per vocabulary word, indexed like
            // words_.
            components_.assign(words_.size() * dimensions_, 0.0f);
            filled_.assign(words_.size(), false);
        }
        return true;
    }

    bool end_object() override
    {
        if (depth_ == 2) inVectors_ = false;
        --depth_;
        return true;
    }

    bool key(string_t& value) override
    {
        if (depth_ == 1) topKey_ = value;
        if (depth_ == 2 && inVectors_) {
            const auto found = index_.find(value);
            // A key outside the vocabulary, or one whose vector is already filled, gets -1 so its
            // numbers are skipped; the first occurrence of a word wins.
            current_ = (found != index_.end() && !filled_[found->second]) ? static_cast<std::int64_t>(found->second) : -1;
            component_ = 0;
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        ++depth_;
        if (depth_ == 2 && topKey_ == "words") inWords_ = true;
        return true;
    }

    bool end_array() override
    {
        if (depth_ == 2) inWords_ = false;
        // A vector counts only when it had at least `dimensions` numbers; trailing extra numbers
        // are counted by number() but not stored.
        if (depth_ == 3 && inVectors_ && current_ >= 0 && component_ >= dimensions_) {
            filled_[static_cast<std::size_t>(current_)] = true;
            // The vectors follow the vocabulary's order, so the wanted ones
            // come first: stop once they are all in.
            if (++filledCount_ == words_.size()) {
                finished_ = true;
                // Returning false stops the SAX parse early; finished_ lets read tell this
                // deliberate stop from a failure.
                return false;
            }
        }
        --depth_;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        error_ = "malformed JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

    bool finished() const { return finished_; }

    void collect(Vectors& out) const
    {
        out.dimensions = dimensions_;
        out.words.clear();
        out.components.clear();
        for (std::size_t i = 0; i < words_.size(); ++i) {
            // Words whose vector never arrived are dropped, so out.words can be shorter than the
            // vocabulary while its rows stay aligned with out.components. The bounds test covers a
            // file where "vectors" never opened and filled_ is empty.
            if (i >= filled_.size() || !filled_[i]) continue;
            out.words.push_back(words_[i]);
            out.components.insert(out.components.end(), components_.begin() + static_cast<std::ptrdiff_t>(i * dimensions_),
                components_.begin() + static_cast<std::ptrdiff_t>((i + 1) * dimensions_));
        }
    }

private:
    bool number(double value)
    {
        // Only a top-level "dimensions" from 1 to 4096 is taken; any other value leaves
        // dimensions_ at 0, which makes the opening of "vectors" or the check in read fail.
        if (depth_ == 1 && topKey_ == "dimensions" && value >= 1 && value <= 4096) dimensions_ = static_cast<std::uint32_t>(value);
        if (depth_ == 3 && inVectors_ && current_ >= 0) {
            if (component_ < dimensions_)
                components_[static_cast<std::size_t>(current_) * dimensions_ + component_] = static_cast<float>(value);
            ++component_;
        }
        return true;
    }

    std::size_t limit_;
    std::string& error_;
    std::size_t depth_ = 0;
    std::string topKey_;
    bool inWords_ = false;
    bool inVectors_ = false;
    std::uint32_t dimensions_ = 0;
    std::vector<std::string> words_;
    std::unordered_map<std::string, std::uint32_t> index_;
    std::vector<float> components_;
    std::vector<bool> filled_;
    std::size_t filledCount_ = 0;
    std::int64_t current_ = -1;
    std::uint32_t component_ = 0;
    bool finished_ = false;
};

} // namespace

bool read(std::istream& json, std::size_t limit, Vectors& out, std::string& error)
{
    Reader reader(limit, error);
    // sax_parse returns false both on a real error and when the reader stopped on purpose after
    // the last wanted vector.
    const bool whole = nlohmann::json::sax_parse(json, &reader);
    if (!whole && !reader.finished()) {
        if (error.empty()) error = "the vectors could not be read";
        return false;
    }
    reader.collect(out);
    if (out.dimensions == 0) {
        error = "no \"dimensions\"";
        return false;
    }
    return true;
}

} // namespace WordVectorConverter

namespace WordVectorConverter {

namespace {

// The principal direction of the symmetric matrix `covariance` (n by n), by
// power iteration; the directions in `found` are projected out first.
std::vector<double> dominantDirection(const std::vector<double>& covariance, std::size_t n,
    const std::vector<std::vector<double>>& found)
{
    std::vector<double> v(n), next(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = 1.0 + 0.01 * double(i); // any start not orthogonal to the answer
    // Removes the part along each earlier direction, then scales to unit length, so every iterate
    // stays orthogonal to `found` and cannot converge back onto one of them.
    const auto deflate = [&](std::vector<double>& x) {
        for (const auto& u : found) {
            double dot = 0;
            for (std::size_t i = 0; i < n; ++i) dot += x[i] * u[i];
            for (std::size_t i = 0; i < n; ++i) x[i] -= dot * u[i];
        }
        double norm = 0;
        for (double a : x) norm += a * a;
        norm = std::sqrt(norm);
        if (norm > 0)
            for (double& a : x) a /= norm;
    };
    deflate(v);
    // A fixed 2000 multiply-and-normalise steps, with no convergence test.
    for (int iteration = 0; iteration < 2000; ++iteration) {
        for (std::size_t i = 0; i < n; ++i) {
            double sum = 0;
            for (std::size_t j = 0; j < n; ++j) sum += covariance[i * n + j] * v[j];
            next[i] = sum;
        }
        deflate(next);
        v.swap(next);
    }
    return v;
}

} // namespace

void removeCommonDirections(Vectors& vectors, unsigned directions)
{
    const std::size_t n = vectors.dimensions;
    if (n == 0 || vectors.words.empty()) return;
    // The number of rows actually present, which after read equals words.size().
    const std::size_t count = vectors.components.size() / n;

    std::vector<double> mean(n, 0.0);
    for (std::size_t w = 0; w < count; ++w)
        for (std::size_t i = 0; i < n; ++i) mean[i] += vectors.components[w * n + i];
    for (double& m : mean) m /= double(count);
    for (std::size_t w = 0; w < count; ++w)
        for (std::size_t i = 0; i < n; ++i) vectors.components[w * n + i] -= static_cast<float>(mean[i]);

    // An unnormalised scatter matrix: dividing by the count would only scale it, leaving its
    // eigenvectors the same. Only the upper triangle is summed, then mirrored below.
    std::vector<double> covariance(n * n, 0.0);
    for (std::size_t w = 0; w < count; ++w) {
        const float* v = &vectors.components[w * n];
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i; j < n; ++j) covariance[i * n + j] += double(v[i]) * v[j];
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) covariance[i * n + j] = covariance[j * n + i];

    std::vector<std::vector<double>> found;
    // Each new direction is found with the earlier ones deflated, giving successive orthonormal
    // principal directions, never more than n of them.
    for (unsigned d = 0; d < directions && d < n; ++d) found.push_back(dominantDirection(covariance, n, found));
    // Example with directions 2: each centred v becomes v − (v·u1)u1 − (v·u2)u2; as u1 and u2 are
    // orthogonal, removing them one after the other equals removing both at once.
    for (std::size_t w = 0; w < count; ++w) {
        float* v = &vectors.components[w * n];
        for (const auto& u : found) {
            double dot = 0;
            for (std::size_t i = 0; i < n; ++i) dot += double(v[i]) * u[i];
            for (std::size_t i = 0; i < n; ++i) v[i] -= static_cast<float>(dot * u[i]);
        }
    }
}

} // namespace WordVectorConverter
