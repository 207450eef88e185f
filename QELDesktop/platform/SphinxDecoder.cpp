/*
 * Wraps a PocketSphinx configuration and decoder, which Handles owns and frees decoder first. load
 * checks that the three model files exist before building either handle, and returns null on any
 * failure. inUtterance_ records whether an utterance is open: feed opens one when needed,
 * endUtterance closes it, and the destructor closes one left open.
 */
#include "platform/SphinxDecoder.h"

#include <pocketsphinx.h>

struct SphinxDecoder::Handles {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* decoder = nullptr;
    ~Handles()
    {
        if (decoder) ps_free(decoder);
        if (config) cmd_ln_free_r(config);
    }
};

std::filesystem::path SphinxDecoder::defaultModelFolder() { return ZELKOR_SPHINX_MODELDIR; }

std::unique_ptr<SphinxDecoder> SphinxDecoder::load(const std::filesystem::path& modelFolder)
{
    const auto hmm = modelFolder / "en-us" / "en-us";
    const auto lm = modelFolder / "en-us" / "en-us.lm.bin";
    const auto dict = modelFolder / "en-us" / "cmudict-en-us.dict";
    std::error_code error;
    if (!std::filesystem::is_directory(hmm, error) || !std::filesystem::is_regular_file(lm, error) ||
        !std::filesystem::is_regular_file(dict, error))
        return nullptr;
    auto handles = std::make_unique<Handles>();
    // The library's own log says what it hears: sent nowhere.
    handles->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str(), "-logfn", "/dev/null",
        "-samprate", "16000", nullptr);
    // An early return frees whatever Handles already holds through its destructor.
    if (!handles->config) return nullptr;
    handles->decoder = ps_init(handles->config);
    if (!handles->decoder) return nullptr;
    return std::unique_ptr<SphinxDecoder>(new SphinxDecoder(std::move(handles)));
}

SphinxDecoder::SphinxDecoder(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

SphinxDecoder::~SphinxDecoder()
{
    if (inUtterance_) ps_end_utt(handles_->decoder);
}

void SphinxDecoder::beginUtterance()
{
    // An utterance still open is ended before the next one starts, so its audio is not carried
    // into the new one.
    if (inUtterance_) ps_end_utt(handles_->decoder);
    ps_start_utt(handles_->decoder);
    inUtterance_ = true;
}

std::string SphinxDecoder::hypothesis()
{
    std::int32_t score = 0;
    const char* text = ps_get_hyp(handles_->decoder, &score);
    // A null hypothesis, when nothing has been recognised yet, reads as empty text.
    return text ? std::string(text) : std::string();
}

std::string SphinxDecoder::feed(const std::int16_t* samples, std::size_t count)
{
    if (!inUtterance_) beginUtterance();
    ps_process_raw(handles_->decoder, samples, count, FALSE, FALSE);
    return hypothesis();
}

std::string SphinxDecoder::endUtterance()
{
    // Without an open utterance there is nothing to finish, so the result is empty.
    if (!inUtterance_) return {};
    ps_end_utt(handles_->decoder);
    inUtterance_ = false;
    return hypothesis();
}

std::string SphinxDecoder::decode(const std::int16_t* samples, std::size_t count)
{
    beginUtterance();
    // The last argument marks these samples as the entire utterance, unlike the chunks that feed
    // passes while streaming.
    ps_process_raw(handles_->decoder, samples, count, FALSE, TRUE);
    return endUtterance();
}
