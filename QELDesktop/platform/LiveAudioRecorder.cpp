#include "platform/LiveAudioRecorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <vector>

// Takes what the source writes and hands on 16 kHz mono 16-bit samples.
class LiveAudioSink final : public QIODevice {
public:
    LiveAudioSink(QAudioFormat format, AudioRecorder::Samples onSamples) : format_(format), onSamples_(std::move(onSamples))
    {
        step_ = static_cast<double>(format_.sampleRate()) / AudioRecorder::kSampleRate;
    }

protected:
    qint64 readData(char*, qint64) override { return 0; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const int frameBytes = format_.bytesPerFrame();
        if (frameBytes <= 0) return size;
        pending_.append(data, static_cast<qsizetype>(size));
        const qsizetype frames = pending_.size() / frameBytes;
        out_.clear();
        for (qsizetype i = 0; i < frames; ++i) {
            const float v = format_.normalizedSampleValue(pending_.constData() + i * frameBytes); // first channel
            // Linear resampling: emit every output sample whose time falls
            // between the previous input sample and this one.
            while (position_ <= 1.0) {
                const float s = static_cast<float>(last_ + (v - last_) * position_);
                out_.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0F, 1.0F) * 32767.0F)));
                position_ += step_;
            }
            position_ -= 1.0;
            last_ = v;
        }
        pending_.remove(0, frames * frameBytes);
        if (!out_.empty()) onSamples_(out_.data(), out_.size());
        return size;
    }

private:
    QAudioFormat format_;
    AudioRecorder::Samples onSamples_;
    QByteArray pending_;
    std::vector<std::int16_t> out_;
    double step_ = 1.0, position_ = 0.0;
    float last_ = 0.0F;
};

LiveAudioRecorder::LiveAudioRecorder() = default;
LiveAudioRecorder::~LiveAudioRecorder() { stop(); }

bool LiveAudioRecorder::start(Samples onSamples)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    sink_ = std::make_unique<LiveAudioSink>(format, std::move(onSamples));
    sink_->open(QIODevice::WriteOnly);
    source_ = std::make_unique<QAudioSource>(device, format);
    source_->start(sink_.get());
    if (source_->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void LiveAudioRecorder::stop()
{
    if (source_) source_->stop();
    source_.reset();
    sink_.reset();
}
