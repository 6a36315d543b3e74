#pragma once
#include <string>
#include <vector>

namespace zarn::host {

enum class WavFormat
{
    kFloat32,
    kPcm16
};

// Writes interleaved stereo frames as a WAV file. PCM output clips at full scale
// instead of wrapping. Returns false (with a reason in `error`) on failure.
bool writeWav(const std::string& path, const std::vector<float>& interleavedStereo, int sampleRate,
              WavFormat format, std::string& error);

} // namespace zarn::host
