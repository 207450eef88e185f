/*
 * Records dictation into a private WAV file and returns it as base64. start prepares the folder,
 * creates a fresh file, writes a header with placeholder sizes, then starts the recorder. The
 * recorder's callback holds a shared_ptr to the Recording and appends samples to the file, and a
 * timer stops capture at the ceiling. stopRecorder stops the recorder and writes the real sizes
 * into the header. finish then reads the file back, deletes it and encodes it, while cancel only
 * deletes it. capturing_ keeps stopRecorder from acting twice when the timer and finish both reach
 * it.
 */
#include "coach_panel/VoiceInput.h"

#include "platform/Uuid.h"
#include "platform/WavHeader.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The data cap in bytes: ceiling seconds × sample rate × 2 bytes per mono 16-bit sample.
constexpr std::uint32_t kVoiceCeilingBytes =
    static_cast<std::uint32_t>(VoiceInput::kCeiling.count()) * AudioRecorder::kSampleRate * 2;

// Loops over partial writes and retries on EINTR; any other error, or a write of 0 bytes, gives
// false.
bool voiceWriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The folder is the user's alone: made 0700, and refused when it is a link,
// someone else's, or open to others.
bool voicePrivateFolder(const std::filesystem::path& folder)
{
    if (folder.empty()) return false;
    std::error_code ignored;
    // Parents are made with default permissions and errors are ignored; the mkdir and checks below
    // decide the result.
    std::filesystem::create_directories(folder.parent_path(), ignored);
    // An existing folder is accepted here and checked below instead.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails S_ISDIR.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // chmod runs only when group or other bits are set, and the folder is refused if it fails.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

std::string voiceBase64(const std::string& bytes)
{
    // Base64 needs 4 characters per 3 bytes, rounded up, plus the NUL EVP_EncodeBlock writes; 5
    // bytes need 8 + 1. The resize drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

} // namespace

// Shared with the audio thread for as long as the recorder runs; the main
// thread touches it only once the recorder has stopped.
struct VoiceInput::Recording {
    std::filesystem::path path;
    int fd = -1;
    std::uint32_t dataBytes = 0;
    bool failed = false;

    ~Recording()
    {
        if (fd >= 0) ::close(fd);
    }
    void append(const std::int16_t* samples, std::size_t count)
    {
        if (failed) return;
        // Little-endian samples on this machine: written as they are.
        std::size_t bytes = count * sizeof(std::int16_t);
        // The chunk that crosses the ceiling is clipped to fit; after that every chunk becomes 0
        // bytes and is skipped.
        if (dataBytes + bytes > kVoiceCeilingBytes) bytes = kVoiceCeilingBytes - dataBytes;
        if (bytes == 0) return;
        // After a failed write every later append is skipped, and stopRecorder and finish treat
        // the recording as having none.
        if (!voiceWriteAll(fd, reinterpret_cast<const char*>(samples), bytes)) failed = true;
        else dataBytes += static_cast<std::uint32_t>(bytes);
    }
    void remove()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
        ::unlink(path.c_str()); // a failed delete is ignored
    }
};

VoiceInput::VoiceInput(MainQueue& queue, AudioRecorder& recorder, MicrophoneAccess& microphone, std::filesystem::path folder)
    : queue_(queue), recorder_(recorder), microphone_(microphone), folder_(std::move(folder))
{
}

VoiceInput::~VoiceInput() { cancel(); }

// Only names with the prefix and a .wav ending are removed; errors, including a missing folder,
// are kept in `error` and ignored.
void VoiceInput::removeLeftovers(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(kFilePrefix) && name.ends_with(".wav")) std::filesystem::remove(entry.path(), error);
    }
}

bool VoiceInput::start()
{
    cancel(); // a recording still running is thrown away, its file with it
    if (!voicePrivateFolder(folder_)) return false;
    auto recording = std::make_shared<Recording>();
    recording->path = folder_ / (std::string(kFilePrefix) + Uuid::random() + ".wav");
    // O_EXCL with a random name ensures a new file, O_NOFOLLOW refuses a link at that path, and
    // the mode is 0600.
    recording->fd = ::open(recording->path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (recording->fd < 0) return false;
    // The header goes first with placeholder sizes, which stopRecorder overwrites.
    const std::string header = WavHeader{}.bytes();
    if (!voiceWriteAll(recording->fd, header.data(), header.size())) {
        recording->remove();
        return false;
    }
    // The callback keeps its own shared_ptr, so the Recording stays alive while the recorder holds
    // the callback, even after recording_ is reset.
    if (!recorder_.start([recording](const std::int16_t* samples, std::size_t count) { recording->append(samples, count); })) {
        recording->remove();
        return false;
    }
    // recording_ is set only once every step has succeeded; each earlier failure has already
    // deleted the file.
    recording_ = std::move(recording);
    capturing_ = true;
    // The timer stops capture but keeps recording_, so a later finish still returns the audio.
    ceiling_ = queue_.after(kCeiling, [this] { stopRecorder(); });
    return true;
}

void VoiceInput::stopRecorder()
{
    // The timer is cancelled on every call, including when capture has already stopped.
    ceiling_.cancel();
    if (!capturing_) return;
    capturing_ = false;
    recorder_.stop();
    auto& r = *recording_;
    if (r.failed || r.fd < 0) return;
    // The same size rule as any RIFF file: 36 header bytes after the RIFF size field, plus the
    // data.
    const std::string riff = WavHeader::littleEndian32(36 + r.dataBytes), data = WavHeader::littleEndian32(r.dataBytes);
    // pwrite patches the header at fixed offsets; a short write marks the recording failed.
    if (::pwrite(r.fd, riff.data(), riff.size(), WavHeader::kRiffSizeOffset) != static_cast<ssize_t>(riff.size()) ||
        ::pwrite(r.fd, data.data(), data.size(), WavHeader::kDataSizeOffset) != static_cast<ssize_t>(data.size()))
        r.failed = true;
}

std::optional<std::string> VoiceInput::finish()
{
    if (!recording_) return std::nullopt;
    stopRecorder();
    const auto recording = std::move(recording_);
    // recording_ is empty from here on, so recording() reports false whatever the outcome.
    recording_.reset();
    std::optional<std::string> bytes;
    if (!recording->failed && recording->fd >= 0) {
        // Reads the header and data in one pread from offset 0; a short read leaves `bytes` empty.
        const auto size = static_cast<std::size_t>(WavHeader::kSize + recording->dataBytes);
        std::string contents(size, '\0');
        if (::pread(recording->fd, contents.data(), size, 0) == static_cast<ssize_t>(size)) bytes = std::move(contents);
    }
    recording->remove();
    // The 4096-byte floor includes the header, so a very short recording returns none.
    if (!bytes || bytes->size() <= kMinimumBytes) return std::nullopt;
    return voiceBase64(*bytes);
}

void VoiceInput::cancel()
{
    // Does nothing without a recording, which is what makes the destructor's call harmless.
    if (!recording_) return;
    stopRecorder();
    recording_->remove();
    recording_.reset();
}
