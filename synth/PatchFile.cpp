#include "synth/PatchFile.h"

#include "catalogue/SynthCatalogue.h"
#include "framework/ControlRange.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <locale>
#include <sstream>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace zarn::patchfile {
namespace {

using V = zarn::CSynthControls;

// File order. Each entry names the variable and, through its pointer type, its written form.
constexpr zarn::SynthControlBinding kValues[kValueCount] = {
    zarn::bindControl(&V::osc1TypeEnum),
    zarn::bindControl(&V::osc2TypeEnum),
    zarn::bindControl(&V::osc3TypeEnum),
    zarn::bindControl(&V::osc1Oct),
    zarn::bindControl(&V::osc2Oct),
    zarn::bindControl(&V::osc3Oct),
    zarn::bindControl(&V::osc1Cents),
    zarn::bindControl(&V::osc2Cents),
    zarn::bindControl(&V::osc3Cents),
    zarn::bindControl(&V::osc1Semi),
    zarn::bindControl(&V::osc2Semi),
    zarn::bindControl(&V::osc3Semi),
    zarn::bindControl(&V::osc1WaveEnum),
    zarn::bindControl(&V::osc2WaveEnum),
    zarn::bindControl(&V::osc3WaveEnum),
    zarn::bindControl(&V::osc1ModAmount),
    zarn::bindControl(&V::osc2ModAmount),
    zarn::bindControl(&V::osc3ModAmount),
    zarn::bindControl(&V::osc1VoldB),
    zarn::bindControl(&V::osc2VoldB),
    zarn::bindControl(&V::osc3VoldB),
    zarn::bindControl(&V::osc1CarRatioEnum),
    zarn::bindControl(&V::osc2CarRatioEnum),
    zarn::bindControl(&V::osc3CarRatioEnum),
    zarn::bindControl(&V::osc1ModRatioEnum),
    zarn::bindControl(&V::osc2ModRatioEnum),
    zarn::bindControl(&V::osc3ModRatioEnum),
    zarn::bindControl(&V::osc1OperationEnum),
    zarn::bindControl(&V::osc2OperationEnum),
    zarn::bindControl(&V::osc3OperationEnum),
    zarn::bindControl(&V::fil1TypeEnum),
    zarn::bindControl(&V::fil2TypeEnum),
    zarn::bindControl(&V::osc1Fil1Enum),
    zarn::bindControl(&V::osc2Fil1Enum),
    zarn::bindControl(&V::osc3Fil1Enum),
    zarn::bindControl(&V::osc1Fil2Enum),
    zarn::bindControl(&V::osc2Fil2Enum),
    zarn::bindControl(&V::osc3Fil2Enum),
    zarn::bindControl(&V::fil1Fil2Enum),
    zarn::bindControl(&V::fil1AmpEnum),
    zarn::bindControl(&V::fil2AmpEnum),
    zarn::bindControl(&V::fil1CutoffControl),
    zarn::bindControl(&V::fil2CutoffControl),
    zarn::bindControl(&V::fil1Res),
    zarn::bindControl(&V::fil2Res),
    zarn::bindControl(&V::fil1EnvAmount),
    zarn::bindControl(&V::fil2EnvAmount),
    zarn::bindControl(&V::fil1DrivedB),
    zarn::bindControl(&V::fil2DrivedB),
    zarn::bindControl(&V::ampEnvAtt),
    zarn::bindControl(&V::ampEnvDec),
    zarn::bindControl(&V::ampEnvSus),
    zarn::bindControl(&V::ampEnvRel),
    zarn::bindControl(&V::filEnvAtt),
    zarn::bindControl(&V::filEnvDec),
    zarn::bindControl(&V::filEnvSus),
    zarn::bindControl(&V::filEnvRel),
    zarn::bindControl(&V::mod1SourceEnum),
    zarn::bindControl(&V::mod2SourceEnum),
    zarn::bindControl(&V::mod3SourceEnum),
    zarn::bindControl(&V::mod4SourceEnum),
    zarn::bindControl(&V::mod5SourceEnum),
    zarn::bindControl(&V::mod1DestEnum),
    zarn::bindControl(&V::mod2DestEnum),
    zarn::bindControl(&V::mod3DestEnum),
    zarn::bindControl(&V::mod4DestEnum),
    zarn::bindControl(&V::mod5DestEnum),
    zarn::bindControl(&V::mod1Amount),
    zarn::bindControl(&V::mod2Amount),
    zarn::bindControl(&V::mod3Amount),
    zarn::bindControl(&V::mod4Amount),
    zarn::bindControl(&V::mod5Amount),
    zarn::bindControl(&V::xModControl),
    zarn::bindControl(&V::yModControl),
    zarn::bindControl(&V::portamento),
    zarn::bindControl(&V::ampPan),
    zarn::bindControl(&V::ampGaindB),
    zarn::bindControl(&V::velocityToGaindB),
    zarn::bindControl(&V::chorusOnEnum),
    zarn::bindControl(&V::chorusRate),
    zarn::bindControl(&V::chorusAmount),
    zarn::bindControl(&V::chorusDryWet),
    zarn::bindControl(&V::delayOnEnum),
    zarn::bindControl(&V::delaySyncEnum),
    zarn::bindControl(&V::delayTime),
    zarn::bindControl(&V::delayFeedback),
    zarn::bindControl(&V::delayHPCutoff),
    zarn::bindControl(&V::delayDryWet),
    zarn::bindControl(&V::LFO1ResetEnum),
    zarn::bindControl(&V::LFO2ResetEnum),
    zarn::bindControl(&V::LFO1SyncEnum),
    zarn::bindControl(&V::LFO2SyncEnum),
    zarn::bindControl(&V::LFO1WaveEnum),
    zarn::bindControl(&V::LFO2WaveEnum),
    zarn::bindControl(&V::LFO1RateControl),
    zarn::bindControl(&V::LFO2RateControl),
    zarn::bindControl(&V::LFO1RateSyncedControl),
    zarn::bindControl(&V::LFO2RateSyncedControl),
    zarn::bindControl(&V::masterVoldB),
    zarn::bindControl(&V::osc1ModBipolAmount),
    zarn::bindControl(&V::osc2ModBipolAmount),
    zarn::bindControl(&V::osc3ModBipolAmount),
    zarn::bindControl(&V::delayTimeSyncedControl),
};

// One value of the form T into a temporary; stored only when it parsed whole and finite.
// A negative number in an unsigned slot lies below every range and reads as 0, where the
// stream would wrap it to the top.
template <typename T>
bool readOne(std::istream& in, T& target)
{
    if constexpr (std::is_unsigned_v<T>)
    {
        if ((in >> std::ws).peek() == '-')
        {
            long long negative = 0;
            if (!(in >> negative))
                return false;
            target = negative < 0 ? T{0} : static_cast<T>(negative);
            return true;
        }
    }
    T value{};
    if (!(in >> value))
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return false;
    target = value;
    return true;
}

// The catalogue row of a patch value: its range is the control's.
const zarn::SynthControlRow* rowOf(const zarn::SynthControlBinding& value)
{
    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
    {
        const zarn::SynthControlBinding& b = row.binding;
        if ((value.uintMember != nullptr && b.uintMember == value.uintMember) ||
            (value.intMember != nullptr && b.intMember == value.intMember) ||
            (value.doubleMember != nullptr && b.doubleMember == value.doubleMember))
            return &row;
    }
    return nullptr;
}

// Reads the whole of a regular file of at most kMaxFileBytes into `text`, without waiting:
// a FIFO opens at once and is refused, as are folders and devices. Null when it was read,
// else why not.
const char* readRegularFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return "cannot be opened";
    struct stat info;
    const char* refusal = nullptr;
    if (::fstat(fd, &info) != 0)
        refusal = "cannot be opened";
    else if (!S_ISREG(info.st_mode))
        refusal = "is not a regular file";
    else if (info.st_size > kMaxFileBytes)
        refusal = "is larger than 1 MB";
    if (refusal == nullptr)
    {
        // One byte more than the limit shows a file that grew after fstat.
        text.resize(static_cast<size_t>(kMaxFileBytes) + 1);
        size_t done = 0;
        while (done < text.size())
        {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                refusal = "cannot be read";
                break;
            }
            if (got == 0)
                break;
            done += static_cast<size_t>(got);
        }
        text.resize(done);
        if (refusal == nullptr && done > static_cast<size_t>(kMaxFileBytes))
            refusal = "is larger than 1 MB";
    }
    ::close(fd);
    return refusal;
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

const zarn::SynthControlBinding& binding(int index)
{
    return kValues[index];
}

std::string format(const zarn::CSynthControls& controls)
{
    std::ostringstream out;
    out.imbue(std::locale::classic()); // default state otherwise: precision 6, general
    for (const zarn::SynthControlBinding& value : kValues)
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

int read(std::istream& in, zarn::CSynthControls& into)
{
    in.imbue(std::locale::classic());
    int count = 0;
    for (const zarn::SynthControlBinding& value : kValues)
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

void copyValues(const zarn::CSynthControls& from, zarn::CSynthControls& to, int count)
{
    for (int i = 0; i < count && i < kValueCount; ++i)
    {
        const zarn::SynthControlBinding& value = kValues[i];
        if (value.uintMember != nullptr)
            to.*value.uintMember = from.*value.uintMember;
        else if (value.intMember != nullptr)
            to.*value.intMember = from.*value.intMember;
        else
            to.*value.doubleMember = from.*value.doubleMember;
    }
}

void clampToRanges(zarn::CSynthControls& controls, int count)
{
    for (int i = 0; i < count && i < kValueCount; ++i)
    {
        const zarn::SynthControlBinding& value = kValues[i];
        const zarn::SynthControlRow* row = rowOf(value);
        if (row == nullptr)
            continue;
        // The descriptors' float bounds, as a host state is held to them.
        const double min = static_cast<float>(row->minimum);
        const double max = static_cast<float>(row->maximum);
        if (value.uintMember != nullptr)
            controls.*value.uintMember = zarn::clampUintToRange(controls.*value.uintMember, min, max);
        else if (value.intMember != nullptr)
            controls.*value.intMember = zarn::clampIntToRange(controls.*value.intMember, min, max);
        else
            controls.*value.doubleMember = zarn::clampToRange(controls.*value.doubleMember, min, max);
    }
}

bool readFile(const std::string& path, zarn::CSynthControls& into, int& count, const char** refusal)
{
    count = 0;
    std::string text;
    const char* why = readRegularFile(path, text);
    if (refusal != nullptr)
        *refusal = why;
    if (why != nullptr)
        return false;
    std::istringstream in(text);
    count = read(in, into);
    clampToRanges(into, count);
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

} // namespace zarn::patchfile
