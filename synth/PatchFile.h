#pragma once
// The .zrn patch file: plain text, no header, the 103 sound-defining control values in a
// fixed order, one per line with CR LF line ends. Integers are written in decimal, doubles
// in general notation with six significant digits. A reader takes any white space as a
// separator, so LF-only files and several values on a line read the same.
//
// Users keep and exchange these files, so the order below and the written forms are fixed.
// Both directions use the classic "C" locale: a host that changed the global locale must
// not turn "0.5" into "0,5".
//
// Nothing here knows the engine or a thread; the engine's patch operations
// (PatchRequests.cpp) add the label, the audio lock and the update.

#include "catalogue/SynthControls.h"

#include <string>
#include <string_view>

namespace zarn {
struct SynthControlBinding;
} // namespace zarn

namespace zarn::patchfile {

constexpr int kValueCount = 103;
constexpr char kExtension[] = ".zrn";

// The variable of the value on line index + 1 (0 <= index < kValueCount).
const zarn::SynthControlBinding& binding(int index);

// The whole file for these control values: 103 lines, each ended by CR LF.
std::string format(const zarn::CSynthControls& controls);

// A UTF-8 byte-order mark that an editor may put at the start of the text; a reader skips it.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

struct ReadResult
{
    int count = 0;      // values stored, from the first one on
    int unreadable = 0; // position (from 1) of the first value that does not read; 0: none
};

// Reads values in file order into `into`. A text that ends early (an older, shorter file)
// stores the values it holds; content after the last value is ignored. Each value is one
// white-space-separated token that must read whole in its slot's form (for doubles, a
// finite number): a token that does not (a decimal comma, a NUL byte, "nan", a fraction in
// an integer slot) refuses the whole text, count 0 and nothing stored, so a damaged file
// never changes half a sound. A negative number in an unsigned slot is stored as 0; values
// are not held to their controls' ranges here (clampToRanges does that).
ReadResult read(std::string_view text, zarn::CSynthControls& into);

// Holds each of the first `count` patch values inside its control's range, by the rule a
// host state is read with: what a load stores is what the engine plays, the editor and
// the host show, and a saved project reopens with.
void clampToRanges(zarn::CSynthControls& controls, int count = kValueCount);

// Copies the first `count` patch values from `from` to `to`; no other control changes.
void copyValues(const zarn::CSynthControls& from, zarn::CSynthControls& to, int count = kValueCount);

// The largest file a load reads; a patch is about a kilobyte.
constexpr long kMaxFileBytes = 1024 * 1024;

// Reads the regular file at `path` as read() does, then clamps what was read. Opens
// without waiting (a FIFO never blocks the caller) and refuses anything but a regular file
// of at most kMaxFileBytes, a file read() refuses and one that holds no value at all (empty
// or white space only); then false, count 0, nothing stored, and `refusal` (when given)
// says why in a few words. False as well when it cannot be opened.
bool readFile(const std::string& path, zarn::CSynthControls& into, int& count,
              const char** refusal = nullptr);

// Writes `text` to `path` through a temporary file in the same folder that is renamed over
// the target only when it was written and synced completely, so a failed save never
// destroys the file that was there. A path that is a symbolic link writes the file it leads
// to, and the link stays; links are followed as far as the kernel follows them (40 in one
// path). False on any failure (a loop of links too), with the errno of the call that failed
// in `error` when given; the target is then untouched and no temporary file is left. A
// text larger than the process's file-size limit fails with EFBIG before a byte is
// written: the host is never sent SIGXFSZ, and its signal handling stays as it was.
bool writeFileAtomically(const std::string& path, const std::string& text, int* error = nullptr);

// ---- path rules ('/' separates folders) ----

// The position just past the last '/', or npos when the path holds none.
size_t nameStart(const std::string& path);

// The patch name shown for a path: the file name after the last '/', less its last four
// characters when it contains a dot (".zrn" and any other four-character tail alike).
// A dotted name shorter than four characters is shown whole.
std::string displayName(const std::string& path);

// The path a save writes: ".zrn" appended when the file name has no dot. Dots in folder
// names ("~/.config/...", "/home/john.doe/...") do not count.
std::string savePath(const std::string& path);

} // namespace zarn::patchfile
