#pragma once
// Width and height from a PNG file's header chunk, without decoding the image.

#include <cstdint>
#include <fstream>
#include <string>

namespace zarn::testing {

struct PngSize
{
    int width = -1;
    int height = -1;
};

inline PngSize pngSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return {};
    auto bigEndian = [&](int at) {
        return int(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 |
                   uint32_t(header[at + 2]) << 8 | uint32_t(header[at + 3]));
    };
    return {bigEndian(16), bigEndian(20)};
}

} // namespace zarn::testing
