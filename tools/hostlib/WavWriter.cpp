/*
 * Writes interleaved stereo floats to a WAV file through libsndfile as 32-bit float or 16-bit PCM,
 * with clipping enabled, and returns false with a message when opening, writing or closing fails.
 */
#include "tools/hostlib/WavWriter.h"

#include <sndfile.h>

namespace zarn::host {

bool writeWav(const std::string& path, const std::vector<float>& interleavedStereo, int sampleRate,
              WavFormat format, std::string& error)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (format == WavFormat::kFloat32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);

    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        error = sf_strerror(nullptr);
        return false;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // A trailing odd sample is dropped: 5 samples make 2 frames.
    const sf_count_t frames = static_cast<sf_count_t>(interleavedStereo.size() / 2);
    const sf_count_t written = sf_writef_float(file, interleavedStereo.data(), frames);
    if (written != frames)
        error = sf_strerror(file);
    const bool closed = sf_close(file) == 0;
    if (closed && written == frames)
        return true;
    // Covers a close failure after a full write, which sets no message above.
    if (error.empty())
        error = "could not finish writing the file";
    return false;
}

} // namespace zarn::host
