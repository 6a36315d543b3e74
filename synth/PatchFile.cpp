#include "synth/PatchFile.h"

#include "catalogue/SynthCatalogue.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <locale>
#include <sstream>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace patchfile {
namespace {

using V = CSynthControls;

// File order. Each entry names the variable and, through its pointer type, its written form.
constexpr SynthControlBinding kValues[kValueCount] = {
    bindControl(&V::osc1TypeEnum),
    bindControl(&V::osc2TypeEnum),
    bindControl(&V::osc3TypeEnum),
    bindControl(&V::osc1Oct),
    bindControl(&V::osc2Oct),
    bindControl(&V::osc3Oct),
    bindControl(&V::osc1Cents),
    bindControl(&V::osc2Cents),
    bindControl(&V::osc3Cents),
    bindControl(&V::osc1Semi),
    bindControl(&V::osc2Semi),
    bindControl(&V::osc3Semi),
    bindControl(&V::osc1WaveEnum),
    bindControl(&V::osc2WaveEnum),
    bindControl(&V::osc3WaveEnum),
    bindControl(&V::osc1ModAmount),
    bindControl(&V::osc2ModAmount),
    bindControl(&V::osc3ModAmount),
    bindControl(&V::osc1VoldB),
    bindControl(&V::osc2VoldB),
    bindControl(&V::osc3VoldB),
    bindControl(&V::osc1CarRatioEnum),
    bindControl(&V::osc2CarRatioEnum),
    bindControl(&V::osc3CarRatioEnum),
    bindControl(&V::osc1ModRatioEnum),
    bindControl(&V::osc2ModRatioEnum),
    bindControl(&V::osc3ModRatioEnum),
    bindControl(&V::osc1OperationEnum),
    bindControl(&V::osc2OperationEnum),
    bindControl(&V::osc3OperationEnum),
    bindControl(&V::fil1TypeEnum),
    bindControl(&V::fil2TypeEnum),
    bindControl(&V::osc1Fil1Enum),
    bindControl(&V::osc2Fil1Enum),
    bindControl(&V::osc3Fil1Enum),
    bindControl(&V::osc1Fil2Enum),
    bindControl(&V::osc2Fil2Enum),
    bindControl(&V::osc3Fil2Enum),
    bindControl(&V::fil1Fil2Enum),
    bindControl(&V::fil1AmpEnum),
    bindControl(&V::fil2AmpEnum),
    bindControl(&V::fil1CutoffControl),
    bindControl(&V::fil2CutoffControl),
    bindControl(&V::fil1Res),
    bindControl(&V::fil2Res),
    bindControl(&V::fil1EnvAmount),
    bindControl(&V::fil2EnvAmount),
    bindControl(&V::fil1DrivedB),
    bindControl(&V::fil2DrivedB),
    bindControl(&V::ampEnvAtt),
    bindControl(&V::ampEnvDec),
    bindControl(&V::ampEnvSus),
    bindControl(&V::ampEnvRel),
    bindControl(&V::filEnvAtt),
    bindControl(&V::filEnvDec),
    bindControl(&V::filEnvSus),
    bindControl(&V::filEnvRel),
    bindControl(&V::mod1SourceEnum),
    bindControl(&V::mod2SourceEnum),
    bindControl(&V::mod3SourceEnum),
    bindControl(&V::mod4SourceEnum),
    bindControl(&V::mod5SourceEnum),
    bindControl(&V::mod1DestEnum),
    bindControl(&V::mod2DestEnum),
    bindControl(&V::mod3DestEnum),
    bindControl(&V::mod4DestEnum),
    bindControl(&V::mod5DestEnum),
    bindControl(&V::mod1Amount),
    bindControl(&V::mod2Amount),
    bindControl(&V::mod3Amount),
    bindControl(&V::mod4Amount),
    bindControl(&V::mod5Amount),
    bindControl(&V::xModControl),
    bindControl(&V::yModControl),
    bindControl(&V::portamento),
    bindControl(&V::ampPan),
    bindControl(&V::ampGaindB),
    bindControl(&V::velocityToGaindB),
    bindControl(&V::chorusOnEnum),
    bindControl(&V::chorusRate),
    bindControl(&V::chorusAmount),
    bindControl(&V::chorusDryWet),
    bindControl(&V::delayOnEnum),
    bindControl(&V::delaySyncEnum),
    bindControl(&V::delayTime),
    bindControl(&V::delayFeedback),
    bindControl(&V::delayHPCutoff),
    bindControl(&V::delayDryWet),
    bindControl(&V::LFO1ResetEnum),
    bindControl(&V::LFO2ResetEnum),
    bindControl(&V::LFO1SyncEnum),
    bindControl(&V::LFO2SyncEnum),
    bindControl(&V::LFO1WaveEnum),
    bindControl(&V::LFO2WaveEnum),
    bindControl(&V::LFO1RateControl),
    bindControl(&V::LFO2RateControl),
    bindControl(&V::LFO1RateSyncedControl),
    bindControl(&V::LFO2RateSyncedControl),
    bindControl(&V::masterVoldB),
    bindControl(&V::osc1ModBipolAmount),
    bindControl(&V::osc2ModBipolAmount),
    bindControl(&V::osc3ModBipolAmount),
    bindControl(&V::delayTimeSyncedControl),
};

// One value of the form T into a temporary; stored only when it parsed whole and finite.
template <typename T>
bool readOne(std::istream& in, T& target)
{
    T value{};
    if (!(in >> value))
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return false;
    target = value;
    return true;
}

std::string folderOf(const std::string& path)
{
    const size_t start = nameStart(path);
    if (start == std::string::npos)
        return ".";
    return start == 1 ? std::string("/") : path.substr(0, start - 1);
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

} // namespace

const SynthControlBinding& binding(int index)
{
    return kValues[index];
}

std::string format(const CSynthControls& controls)
{
    std::ostringstream out;
    out.imbue(std::locale::classic()); // default state otherwise: precision 6, general
    for (const SynthControlBinding& value : kValues)
    {
        if (value.uintMember != nullptr)
            out << controls.*value.uintMember;
        else if (value.intMember != nullptr)
            out << controls.*value.intMember;
        else
            out << controls.*value.doubleMember;
        out << "\r\n";
    }
    return out.str();
}

int read(std::istream& in, CSynthControls& into)
{
    in.imbue(std::locale::classic());
    int count = 0;
    for (const SynthControlBinding& value : kValues)
    {
        bool stored = false;
        if (value.uintMember != nullptr)
            stored = readOne(in, into.*value.uintMember);
        else if (value.intMember != nullptr)
            stored = readOne(in, into.*value.intMember);
        else
            stored = readOne(in, into.*value.doubleMember);
        if (!stored)
            break;
        ++count;
    }
    return count;
}

void copyValues(const CSynthControls& from, CSynthControls& to, int count)
{
    for (int i = 0; i < count && i < kValueCount; ++i)
    {
        const SynthControlBinding& value = kValues[i];
        if (value.uintMember != nullptr)
            to.*value.uintMember = from.*value.uintMember;
        else if (value.intMember != nullptr)
            to.*value.intMember = from.*value.intMember;
        else
            to.*value.doubleMember = from.*value.doubleMember;
    }
}

bool readFile(const std::string& path, CSynthControls& into, int& count)
{
    count = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    count = read(in, into);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& text)
{
    const std::string folder = folderOf(path);
    // A short hidden name: a long target name plus a suffix could exceed the name limit.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary =
            folder + "/.zarn-save-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // Replacing a file keeps its permission bits.
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);

    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

size_t nameStart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string::npos : slash + 1;
}

std::string displayName(const std::string& path)
{
    const size_t start = nameStart(path);
    std::string name = start == std::string::npos ? path : path.substr(start);
    if (name.find('.') != std::string::npos && name.size() >= 4)
        name.resize(name.size() - 4);
    return name;
}

std::string savePath(const std::string& path)
{
    const size_t start = nameStart(path);
    const size_t nameFrom = start == std::string::npos ? 0 : start;
    if (path.find('.', nameFrom) == std::string::npos)
        return path + kExtension;
    return path;
}

} // namespace patchfile
