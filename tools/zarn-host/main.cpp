// zarn-host: an offline host. Loads a plug-in bundle as a DAW does, plays the
// built-in demo phrase or a MIDI file through it and writes a WAV file.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/hostlib/DemoPhrase.h"
#include "tools/hostlib/MidiFileReader.h"
#include "tools/hostlib/PluginInstance.h"
#include "tools/hostlib/PluginModule.h"
#include "tools/hostlib/Renderer.h"
#include "tools/hostlib/WavWriter.h"

using namespace zarn::host;

namespace {

// One parsed --param: the parameter ID and a normalized value that parseParam has already checked
// to lie in 0..1.
struct ParamSetting
{
    Steinberg::Vst::ParamID id = 0;
    double value = 0.0;
};

// "ID=VALUE": ID in decimal or as a four-character tag such as prst.
bool parseParam(const std::string& text, ParamSetting& out)
{
    const size_t eq = text.find('=');
    // A missing '=' fails here, and so does an empty key such as "=0.5", because eq == 0.
    if (eq == std::string::npos || eq == 0)
        return false;
    const std::string key = text.substr(0, eq);
    const std::string value = text.substr(eq + 1);
    char* end = nullptr;
    // strtoul reads the key as decimal. If it consumes every character, the key is a numeric ID,
    // so "12=0.5" gives ID 12.
    const unsigned long id = std::strtoul(key.c_str(), &end, 10);
    if (*end == '\0')
        out.id = static_cast<Steinberg::Vst::ParamID>(id);
    else if (key.size() == 4)
        out.id = (uint32_t(uint8_t(key[0])) << 24) | (uint32_t(uint8_t(key[1])) << 16) |
                 (uint32_t(uint8_t(key[2])) << 8) | uint32_t(uint8_t(key[3]));
    else
        return false;
    out.value = std::strtod(value.c_str(), &end);
    // The value must be non-empty, fully consumed and inside [0, 1]. So "0.5x", "" and "1.5" all
    // fail, and a parsed NaN fails too because both comparisons are false.
    return !value.empty() && *end == '\0' && out.value >= 0.0 && out.value <= 1.0;
}

// Copies UTF-16 code units up to the first zero. Each unit at or above 0x80 becomes '?', so the
// result is plain ASCII.
std::string toUtf8(const Steinberg::char16* text)
{
    std::string s;
    for (; *text; ++text)
        s += *text < 0x80 ? static_cast<char>(*text) : '?';
    return s;
}

// Prints one row per parameter the controller reports: ID, title, current value as display text,
// and units. Indices whose info query fails are skipped without a row.
void listParameters(PluginInstance& instance)
{
    auto* controller = instance.controller();
    const int32_t count = controller->getParameterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != Steinberg::kResultOk)
            continue;
        Steinberg::String128 text{};
        // Turns the current normalized value into the controller's own display string for that
        // parameter.
        controller->getParamStringByValue(info.id, controller->getParamNormalized(info.id), text);
        std::printf("%10u  %-28s %s %s\n", info.id, toUtf8(info.title).c_str(), toUtf8(text).c_str(),
                    toUtf8(info.units).c_str());
    }
}

// Reads the whole file into bytes. Returns false if the file cannot be opened or a read error
// occurs.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // Checks bad() rather than good(), because reading to the end sets eofbit and may set failbit,
    // and both are normal here.
    return !in.bad();
}

// Returns true only if the stream is still good after the write. If the open fails, the stream is
// already failed, the write does nothing and false is returned.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

double toDb(double level)
{
    // Converts an amplitude to decibels, so 0.5 gives about -6.0 dB. Zero or negative levels give
    // -infinity, which printf shows as -inf.
    return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Renders MIDI through a VST 3 instrument into a WAV file."};
    const char* home = std::getenv("HOME");
    // The default bundle path is under HOME. If HOME is unset, it falls back to the current
    // directory.
    std::string pluginPath = std::string(home ? home : ".") + "/.vst3/Zarn.vst3";
    std::string outputPath = "zarn-demo.wav";
    std::string midiPath, loadStatePath, saveStatePath, format = "float";
    std::vector<std::string> paramTexts;
    double sampleRate = 44100.0, tempo = 120.0, tailSeconds = 2.0;
    int blockSize = 256;
    bool list = false;

    app.add_option("-p,--plugin", pluginPath, "Plug-in bundle (.vst3 folder) or its .so")
        ->capture_default_str();
    app.add_option("-o,--output", outputPath, "WAV file to write")->capture_default_str();
    app.add_option("-m,--midi", midiPath, "Standard MIDI File to play instead of the demo phrase")
        ->check(CLI::ExistingFile);
    app.add_option("--param", paramTexts, "Set a parameter before playing: ID=normalized (0..1); repeatable");
    app.add_option("-t,--tempo", tempo, "Host tempo in BPM")
        ->check(CLI::Range(1.0, 999.0))
        ->capture_default_str();
    app.add_option("-r,--sample-rate", sampleRate, "Sample rate in Hz")
        ->check(CLI::Range(8000.0, 384000.0))
        ->capture_default_str();
    app.add_option("-b,--block-size", blockSize, "Frames per process call")
        ->check(CLI::Range(1, 8192))
        ->capture_default_str();
    app.add_option("--tail", tailSeconds, "Seconds rendered after the last note")
        ->check(CLI::Range(0.0, 600.0))
        ->capture_default_str();
    app.add_option("-f,--format", format, "Sample format of the WAV file")
        ->check(CLI::IsMember({"float", "pcm16"}))
        ->capture_default_str();
    app.add_option("--load-state", loadStatePath, "Load a saved host state before playing")
        ->check(CLI::ExistingFile);
    app.add_option("--save-state", saveStatePath, "Save the host state after playing");
    app.add_flag("--list-params", list, "List the parameters with their IDs and current values, then exit");
    // On a parse error or a help request, this macro returns from main.
    CLI11_PARSE(app, argc, argv);

    std::vector<ParamSetting> params;
    // Every --param is checked before the plug-in is loaded. Bad syntax exits with 2; runtime
    // failures below exit with 1.
    for (const std::string& text : paramTexts)
    {
        ParamSetting p;
        if (!parseParam(text, p))
        {
            std::fprintf(stderr, "zarn-host: bad --param '%s' (want ID=VALUE with VALUE in 0..1)\n",
                         text.c_str());
            return 2;
        }
        params.push_back(p);
    }

    std::string error;
    auto module = PluginModule::load(pluginPath, error);
    if (!module)
    {
        std::fprintf(stderr, "zarn-host: %s\n", error.c_str());
        return 1;
    }
    const ClassInfo* cls = module->audioProcessorClass();
    if (!cls)
    {
        std::fprintf(stderr, "zarn-host: the module offers no audio processor class\n");
        return 1;
    }
    auto instance = PluginInstance::create(*module, *cls, error);
    if (!instance)
    {
        std::fprintf(stderr, "zarn-host: %s\n", error.c_str());
        return 1;
    }
    // Listing happens before any state load or activation, so it shows the values of the newly
    // created instance.
    if (list)
    {
        listParameters(*instance);
        return 0;
    }

    // The saved state is loaded before activation, while the --param values are applied after it.
    // So command-line parameters override the loaded state.
    if (!loadStatePath.empty())
    {
        std::vector<uint8_t> state;
        if (!readFile(loadStatePath, state) || !instance->loadState(state))
        {
            std::fprintf(stderr, "zarn-host: cannot load the state in %s\n", loadStatePath.c_str());
            return 1;
        }
    }
    if (!instance->activate(sampleRate, blockSize, error))
    {
        std::fprintf(stderr, "zarn-host: %s\n", error.c_str());
        return 1;
    }
    for (const ParamSetting& p : params)
        instance->setParameter(p.id, p.value);

    MidiSchedule schedule;
    if (midiPath.empty())
    {
        // Only the demo phrase uses the tempo to place its notes. A MIDI file is timed from the
        // sample rate alone, though the tempo still reaches the renderer through the options.
        schedule = demoPhrase(sampleRate, tempo);
    }
    else if (auto fromFile = readMidiFile(midiPath, sampleRate))
    {
        schedule = std::move(*fromFile);
    }
    else
    {
        std::fprintf(stderr, "zarn-host: cannot read the MIDI file %s\n", midiPath.c_str());
        return 1;
    }

    RenderOptions options;
    options.blockSize = blockSize;
    options.tempo = tempo;
    // Converts tail seconds to frames: 2.0 s at 44100 Hz gives 88200 frames.
    options.tailFrames = static_cast<int64_t>(std::llround(tailSeconds * sampleRate));
    const std::vector<float> audio = render(*instance, schedule, options);
    // The processor is deactivated before any state is saved.
    instance->deactivate();

    // The state is saved after rendering, so it reflects the loaded state plus the --param
    // overrides.
    if (!saveStatePath.empty())
    {
        std::vector<uint8_t> state;
        if (!instance->saveState(state) || !writeFile(saveStatePath, state))
        {
            std::fprintf(stderr, "zarn-host: cannot save the state to %s\n", saveStatePath.c_str());
            return 1;
        }
    }

    const WavFormat wavFormat = format == "pcm16" ? WavFormat::kPcm16 : WavFormat::kFloat32;
    // The WAV writer takes an integer rate, so 44100.0 is rounded to 44100.
    if (!writeWav(outputPath, audio, static_cast<int>(std::lround(sampleRate)), wavFormat, error))
    {
        std::fprintf(stderr, "zarn-host: cannot write %s: %s\n", outputPath.c_str(), error.c_str());
        return 1;
    }
    const LevelStats stats = measure(audio);
    // Divides the sample count by two to get frames, treating the audio as two interleaved
    // channels.
    std::printf("zarn-host: %s: %zu frames, peak %.4f (%.1f dBFS), RMS %.4f (%.1f dBFS)%s\n",
                outputPath.c_str(), audio.size() / 2, stats.peak, toDb(stats.peak), stats.rms,
                toDb(stats.rms), stats.finite ? "" : ", NON-FINITE SAMPLES");
    // Any non-finite sample makes the exit status 1, even though the WAV file has already been
    // written.
    return stats.finite ? 0 : 1;
}
