#pragma once

#include "auth/Caller.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"

#include <filesystem>
#include <memory>

class QThreadPool;
class SphinxDecoder;

// The `qel-stt` function: a base64 WAV recording (16 kHz, mono, 16-bit PCM)
// to its words, decoded on a worker thread of its own so the server keeps
// answering meanwhile; one decoder, loaded on first use. Silence gives "".
// Nothing of the audio or the text is stored or logged. Without the speech
// model it answers 503. Destruction waits for the decode in progress.
class SpeechToText {
public:
    explicit SpeechToText(std::filesystem::path modelFolder);
    ~SpeechToText();

    ApiResponse handle(const Caller& caller, const ApiRequest& request);

private:
    std::filesystem::path modelFolder_;
    std::unique_ptr<QThreadPool> worker_;
    std::unique_ptr<SphinxDecoder> decoder_; // the worker's alone
    bool loadTried_ = false;                  // the worker's alone
};
