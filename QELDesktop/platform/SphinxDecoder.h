#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// English speech to text with PocketSphinx, from 16 kHz mono 16-bit
// samples. Loading reads the acoustic model, the language model and the
// dictionary once; one decoder recognises one utterance at a time, from one
// thread at a time. No Qt: the local backend links it too. It adds no
// punctuation and takes no hints of expected words.
class SphinxDecoder {
public:
    // The model folder PocketSphinx was installed with.
    static std::filesystem::path defaultModelFolder();
    // None without a complete English model in `modelFolder`.
    static std::unique_ptr<SphinxDecoder> load(const std::filesystem::path& modelFolder);
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    void beginUtterance();
    // The text so far (lower case, words separated by one space).
    std::string feed(const std::int16_t* samples, std::size_t count);
    // The final text of the utterance.
    std::string endUtterance();
    // A whole recording at once.
    std::string decode(const std::int16_t* samples, std::size_t count);

private:
    struct Handles;
    explicit SphinxDecoder(std::unique_ptr<Handles> handles);
    std::string hypothesis();

    std::unique_ptr<Handles> handles_;
    bool inUtterance_ = false;
};
