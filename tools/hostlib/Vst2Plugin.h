#pragma once
// A minimal VST 2.4 host: loads a module's VSTPluginMain with a host callback
// and drives the effect record it returns.
#include <memory>
#include <string>
#include <vector>

#include "vst2/Vst2Abi.h"

namespace zarn::host {

class Vst2Plugin
{
public:
    struct Options
    {
        intptr_t hostVersion = 2400; // 0 asks the module to refuse
        double tempo = 120.0;
    };

    // `path` is the module's .so or a bundle folder.
    static std::unique_ptr<Vst2Plugin> load(const std::string& path, const Options& options,
                                            std::string& error);
    ~Vst2Plugin();
    Vst2Plugin(const Vst2Plugin&) = delete;
    Vst2Plugin& operator=(const Vst2Plugin&) = delete;

    vst2::AEffect* effect() const { return fx; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    std::string text(int32_t opcode, int32_t index = 0); // a string opcode into a roomy buffer

    // Sample rate, block size and resume.
    void start(float sampleRate, int32_t blockSize);
    void stop();
    // Sends the short messages of `midi` (status, data1, data2 at frame offsets) for the next buffer.
    void sendMidi(const std::vector<vst2::VstMidiEvent>& midi);
    void processReplacing(float* left, float* right, int32_t frames);

    static vst2::VstMidiEvent midiEvent(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2);

    // Host-side counters the tests read.
    int updateDisplayCalls = 0;
    int automateCalls = 0;
    int timeRequests = 0;

private:
    Vst2Plugin() = default;
    static intptr_t callback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);

    void* handle = nullptr;
    vst2::AEffect* fx = nullptr;
    Options options;
    bool running = false;
    vst2::VstTimeInfo timeInfo{};
};

} // namespace zarn::host
