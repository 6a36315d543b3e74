#include "synth/PatchFile.h"

#include "catalogue/SynthCatalogue.h"
#include "framework/ControlRange.h"
#include "platform/SizeLimitedWrite.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <locale>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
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

// One value of the form T from one whole token: a token with anything after its number (a
// decimal comma, a NUL byte, a fraction in an integer slot) does not read, nor does a double
// that is not finite or lies outside the double range. from_chars knows no locale. A
// negative number in an unsigned slot lies below every range and reads as 0, where a
// wrap would put it at the top.
template <typename T>
bool parseToken(std::string_view token, T& target)
{
    const char* first = token.data();
    const char* const last = first + token.size();
    if (first != last && *first == '+')
    {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    if constexpr (std::is_unsigned_v<T>)
    {
        if (first != last && *first == '-')
        {
            long long negative = 0;
            const auto [end, error] = std::from_chars(first, last, negative);
            if (error != std::errc{} || end != last)
                return false;
            target = T{0};
            return true;
        }
    }
    T value{};
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last)
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return false;
    target = value;
    return true;
}

// The white space of the classic locale: blank, tab, LF, VT, FF, CR.
bool isSeparator(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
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

// The file a save replaces: `path` itself or, where it is a symbolic link, the file the
// link leads to (through every further link, relative ones from the link's folder), so the
// link stays a link. Empty, with errno set, where the kernel would not resolve the path: a
// loop, or more links than one resolution follows (links in the folders count too).
std::string followLinks(const std::string& path)
{
    constexpr int kMaxLinks = 40; // the kernel's MAXSYMLINKS: the 41st link is ELOOP
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 && errno == ELOOP)
        return {};
    std::string target = path;
    for (int followed = 0;; ++followed)
    {
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        if (followed == kMaxLinks)
        {
            errno = ELOOP;
            return {};
        }
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0)
            return {};
        if (length == 0 || static_cast<size_t>(length) >= link.size())
        { // emptied or lengthened since lstat: changing under us
            errno = EAGAIN;
            return {};
        }
        link.resize(static_cast<size_t>(length));
        if (link.front() != '/')
        {
            const std::string folder = folderOf(target);
            link = (folder == "/" ? folder : folder + "/") + link;
        }
        target = link;
    }
}

// Writes all of `text` to the empty file `fd` under the process's file-size limit without
// ever ending the host with SIGXFSZ, whose default action most hosts keep: 0, or EFBIG when
// the text does not fit, found before a byte is written. The kernel signals only a write
// that starts at or beyond the limit, so writing no more than the limit from offset 0 is
// safe, a text that reaches it exactly included. But the limit is the whole process's, and
// another thread may lower it between the check and the write: the write itself never
// raises the signal either.
int writeWithinSizeLimit(int fd, const std::string& text)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        text.size() > limit.rlim_cur)
        return EFBIG;

    return writeAllWithinSizeLimit(fd, text.data(), text.size());
}

// writeFileAtomically's work: 0 when the file was replaced, else the error of the call
// that failed.
int replaceFile(const std::string& linkOrPath, const std::string& text)
{
    const std::string path = followLinks(linkOrPath);
    if (path.empty())
        return errno != 0 ? errno : ENOENT;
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
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    // Replacing a file keeps its permission bits.
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);

    int error = writeWithinSizeLimit(fd, text);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    return error;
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

ReadResult read(std::string_view text, zarn::CSynthControls& into)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(sizeof kByteOrderMark - 1);
    // Into a copy: a value that does not read refuses the whole text.
    zarn::CSynthControls values = into;
    ReadResult result;
    size_t at = 0;
    for (const zarn::SynthControlBinding& value : kValues)
    {
        while (at < text.size() && isSeparator(text[at]))
            ++at;
        if (at == text.size())
            break; // an older, shorter file: the values it has
        size_t end = at;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        const std::string_view token = text.substr(at, end - at);
        at = end;
        bool stored = false;
        if (value.uintMember != nullptr)
            stored = parseToken(token, values.*value.uintMember);
        else if (value.intMember != nullptr)
            stored = parseToken(token, values.*value.intMember);
        else
            stored = parseToken(token, values.*value.doubleMember);
        if (!stored)
            return {0, result.count + 1};
        ++result.count;
    }
    copyValues(values, into, result.count);
    return result;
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
    ReadResult parsed;
    if (why == nullptr)
    {
        parsed = read(text, into);
        if (parsed.unreadable != 0)
            why = "holds a value that cannot be read";
        else if (parsed.count == 0) // a load of nothing would look done and change nothing
            why = "is empty";
    }
    if (refusal != nullptr)
        *refusal = why;
    if (why != nullptr)
        return false;
    count = parsed.count;
    clampToRanges(into, count);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& text, int* error)
{
    const int failure = replaceFile(path, text);
    if (error != nullptr)
        *error = failure;
    return failure == 0;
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
