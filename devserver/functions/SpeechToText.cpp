/*
 * Turns a base64 WAV recording into text. handle checks the body synchronously and answers 400 for
 * bad audio before it answers 503 for a missing model. The decoding itself is deferred to a
 * one-thread pool that owns the decoder, loaded lazily. The deferred callback carries the samples
 * by move and calls the server's answer function from the worker thread.
 */
#include "functions/SpeechToText.h"

#include "JsonRead.h"
#include "http/ApiError.h"
#include "platform/SphinxDecoder.h"
#include "platform/WavHeader.h"

#include <QByteArray>
#include <QThreadPool>
#include <cstring>
#include <vector>

namespace {

std::optional<std::string> sttFromBase64(const std::string& text)
{
    // Malformed base64 aborts the decoding and leaves no bytes, so the request fails as bad audio.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded.toStdString();
}

bool sttModelPresent(const std::filesystem::path& folder)
{
    std::error_code error;
    // Only the language-model file is checked; an error from the file system counts as no model.
    return std::filesystem::is_regular_file(folder / "en-us" / "en-us.lm.bin", error);
}

} // namespace

SpeechToText::SpeechToText(std::filesystem::path modelFolder) : modelFolder_(std::move(modelFolder)), worker_(std::make_unique<QThreadPool>())
{
    worker_->setMaxThreadCount(1); // one decoder, one utterance at a time
}

SpeechToText::~SpeechToText() { worker_->waitForDone(); }

ApiResponse SpeechToText::handle(const Caller&, const ApiRequest& request)
{
    const Json body = JsonRead::parseOutside(request.body);
    if (!body.is_object()) throw ApiError::function(400, "bad_request", "The body must be a JSON object.");
    const auto audio = JsonRead::string(body, "audio");
    if (!audio) throw ApiError::badField("audio");
    const auto bytes = sttFromBase64(*audio);
    std::size_t dataOffset = 0;
    const auto header = bytes ? WavHeader::parse(*bytes, &dataOffset) : std::nullopt;
    if (!header || header->sampleRate != 16000 || header->channels != 1 || header->bitsPerSample != 16)
        throw ApiError::function(400, "bad_audio", "The audio must be a WAV file of 16 kHz, mono, 16-bit PCM.");
    if (!sttModelPresent(modelFolder_)) throw ApiError::function(503, "stt_unavailable", "Speech to text is not available on this server.");

    // An odd byte count drops the last byte, so 5 data bytes give 2 samples.
    std::vector<std::int16_t> samples(header->dataBytes / 2);
    std::memcpy(samples.data(), bytes->data() + dataOffset, samples.size() * sizeof(std::int16_t));
    ApiResponse response;
    response.deferred = [this, samples = std::move(samples)](std::function<void(ApiResponse)> answer) mutable {
        worker_->start([this, samples = std::move(samples), answer = std::move(answer)] {
            // The load is attempted once; after a failed load every later request answers 503
            // without trying again.
            if (!loadTried_) decoder_ = SphinxDecoder::load(modelFolder_);
            loadTried_ = true;
            if (!decoder_) return answer(ApiResponse::json(503, Json{{"error", "stt_unavailable"}, {"message", "Speech to text is not available on this server."}}));
            answer(ApiResponse::json(200, Json{{"text", decoder_->decode(samples.data(), samples.size())}}));
        });
    };
    return response;
}
