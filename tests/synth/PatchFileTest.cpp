#include "synth/PatchFile.h"
#include "FileSizeLimitChild.h"
#include "SynthTestSupport.h"
#include "catalogue/SynthCatalogue.h"

#include "platform/DebugLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void spit(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// An editor side that shows the patch name, as the open editor's label does.
class NameLabel : public zarn::SynthEditorSide
{
public:
    void* handleGuiMessage(GuiMessageRecord&) override { return nullptr; }
    bool showsPatchName() const override { return true; }
    void showPatchName(const char* name) override { shown = name; }
    std::string shown = "PATCH";
};

// A folder of its own per test, removed afterwards.
class PatchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder =
            fs::temp_directory_path() / ("zarn-patch-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// Every patch value set to something unlike its default that prints exactly in six
// significant digits: line n holds n + 40 (unsigned), -(n + 3) (signed) or a double
// built from n with a varying exponent.
zarn::CSynthControls distinctPatch()
{
    zarn::CSynthControls controls;
    for (int i = 0; i < zarn::patchfile::kValueCount; ++i)
    {
        const zarn::SynthControlBinding& b = zarn::patchfile::binding(i);
        if (b.uintMember)
            controls.*b.uintMember = static_cast<uint32_t>(i + 40);
        else if (b.intMember)
            controls.*b.intMember = -(i + 3);
        else
        {
            static const char* exponents[] = {"0", "-7", "-2", "4", "-1"};
            const std::string text =
                (i % 3 == 0 ? "-" : "") + std::to_string(i + 11) + ".25e" + exponents[i % 5];
            controls.*b.doubleMember = std::stod(text);
        }
    }
    controls.osc1TypeEnum = 4294967295u;
    controls.osc1Oct = INT32_MIN;
    controls.osc2Oct = INT32_MAX;
    return controls;
}

void expectPatchValuesEqual(const zarn::CSynthControls& a, const zarn::CSynthControls& b, int from = 0,
                            int to = zarn::patchfile::kValueCount)
{
    for (int i = from; i < to; ++i)
    {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        const zarn::SynthControlBinding& v = zarn::patchfile::binding(i);
        if (v.uintMember)
            EXPECT_EQ(a.*v.uintMember, b.*v.uintMember);
        else if (v.intMember)
            EXPECT_EQ(a.*v.intMember, b.*v.intMember);
        else
            EXPECT_EQ(a.*v.doubleMember, b.*v.doubleMember);
    }
}

// A numpunct that a host in a comma-decimal country might install globally.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

constexpr const char* kFreshPatchLines[zarn::patchfile::kValueCount] = {
    "1", "0", "0", "0", "0",     "0",   "0",   "0",   "0",     "0",   "0",   "0",    "0",    "0", "0",
    "0", "0", "0", "0", "0",     "0",   "0",   "0",   "0",     "0",   "0",   "0",    "0",    "0", "0",
    "1", "0", "1", "1", "1",     "0",   "0",   "0",   "1",     "0",   "1",   "1000", "1000", "0", "0",
    "0", "0", "0", "0", "0.001", "0.6", "0.2", "0.1", "0.001", "0.6", "0.2", "0.1",  "0",    "0", "0",
    "0", "0", "0", "0", "0",     "0",   "0",   "0",   "0",     "0",   "0",   "0",    "0",    "0", "0",
    "0", "0", "0", "0", "1",     "0.5", "0.4", "0",   "0",     "0.5", "0.3", "20",   "0.4",  "0", "0",
    "0", "0", "0", "0", "1",     "1",   "10",  "10",  "-9",    "0.5", "0.5", "0.5",  "6"};

} // namespace

TEST_F(PatchFolder, FreshInstanceWritesTheStartUpPatchByteForByte)
{
    std::string expected;
    for (const char* line : kFreshPatchLines)
        expected += std::string(line) + "\r\n";

    auto synth = zarn::synthtest::makePreparedSynth();
    const fs::path file = folder / "fresh.zrn";
    ASSERT_TRUE(synth->savePatchFile(file.string()));
    EXPECT_EQ(slurp(file), expected);
}

TEST(PatchFormat, DoublesUseSixSignificantDigitsInEveryLocale)
{
    struct Case
    {
        double value;
        const char* written;
    };
    const Case cases[] = {{1000.0, "1000"},        {0.001, "0.001"},   {-9.0, "-9"},
                          {1.0 / 3.0, "0.333333"}, {0.00001, "1e-05"}, {1234567.0, "1.23457e+06"},
                          {123456.0, "123456"},    {0.0001, "0.0001"}, {-2.5e-7, "-2.5e-07"}};

    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::setlocale(LC_ALL, "C.UTF-8");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        zarn::CSynthControls controls;
        controls.osc1Cents = c.value; // line 7
        std::istringstream lines(zarn::patchfile::format(controls));
        std::string line;
        for (int i = 0; i < 7; ++i)
            std::getline(lines, line);
        EXPECT_EQ(line, std::string(c.written) + "\r");

        zarn::CSynthControls readBack;
        EXPECT_EQ(zarn::patchfile::read(zarn::patchfile::format(controls), readBack).count,
                  zarn::patchfile::kValueCount);
        EXPECT_EQ(std::stod(c.written), readBack.osc1Cents);
    }
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

TEST_F(PatchFolder, SaveThenLoadGivesBackEveryValue)
{
    const zarn::CSynthControls saved = distinctPatch();
    auto source = zarn::synthtest::makeSynth();
    static_cast<zarn::CSynthControls&>(*source) = saved;
    const fs::path file = folder / "all.zrn";
    ASSERT_TRUE(source->savePatchFile(file.string()));

    // The text gives back every value as written; a load holds them to their ranges.
    zarn::CSynthControls parsed;
    EXPECT_EQ(zarn::patchfile::read(slurp(file), parsed).count, zarn::patchfile::kValueCount);
    expectPatchValuesEqual(parsed, saved);
    zarn::CSynthControls loaded;
    int count = -1;
    ASSERT_TRUE(zarn::patchfile::readFile(file.string(), loaded, count));
    EXPECT_EQ(count, zarn::patchfile::kValueCount);
    zarn::CSynthControls clamped = saved;
    zarn::patchfile::clampToRanges(clamped);
    expectPatchValuesEqual(loaded, clamped);

    // Through the engine: only the patch values change, the other 27 controls stay.
    auto target = zarn::synthtest::makePreparedSynth();
    target->randEnum = 1;
    target->saveEnum = 1;
    target->loadEnum = 1;
    target->chorusDelay = 0.03;
    target->osc1Mod2Amount = 7;
    target->a = 0.25f;
    // The switches count as seen on, so the update fires nothing.
    target->saveEdgeState = target->loadEdgeState = target->randomEdgeState = true;
    EXPECT_TRUE(target->loadPatchFile(file.string()));
    EXPECT_EQ(target->osc1TypeEnum, 5u) << "the last oscillator type";
    EXPECT_EQ(target->mod5DestEnum, 27u) << "the last destination";
    EXPECT_EQ(target->randEnum, 1u);
    EXPECT_EQ(target->saveEnum, 1u);
    EXPECT_EQ(target->loadEnum, 1u);
    EXPECT_EQ(target->chorusDelay, 0.03);
    EXPECT_EQ(target->osc1Mod2Amount, 7);
    EXPECT_EQ(target->a, 0.25f);
}

namespace {

// The default patch's lines, LF-ended, the first n of them, then `tail`.
std::string firstLines(int n, const std::string& tail = "")
{
    std::istringstream in(zarn::patchfile::format(zarn::CSynthControls{}));
    std::string text;
    std::string line;
    for (int i = 0; i < n && std::getline(in, line); ++i)
        text += line.substr(0, line.size() - 1) + "\n";
    return text + tail;
}

// The default patch with line `line` (from 1) reading `text`.
std::string withLine(int line, const std::string& text)
{
    return firstLines(line - 1, text + "\n") +
           firstLines(zarn::patchfile::kValueCount).substr(firstLines(line).size());
}

// A global C++ locale and a C locale that both write "0,5": a parser that heeds either one
// reads a comma as a decimal point.
class CommaLocale
{
public:
    CommaLocale()
        : previous(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal)))
        , cLocale(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr)
    {}
    ~CommaLocale()
    {
        std::locale::global(previous);
        std::setlocale(LC_ALL, "C");
    }
    const std::locale previous;
    const bool cLocale;
};

} // namespace

TEST(PatchRead, ShortFilesLoadWhatTheyHold)
{
    const zarn::CSynthControls sentinel = distinctPatch();
    const std::string full = zarn::patchfile::format(zarn::CSynthControls{});
    const std::string bom = zarn::patchfile::kByteOrderMark;
    struct Case
    {
        const char* name;
        std::string text;
        int stored;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"blank", " \r\n\t\n", 0},
        {"first 50 lines", firstLines(50), 50},
        {"LF line ends", firstLines(103), 103},
        {"several values on one line", "1 2 3\t-1 0 1 0.5 0.25 -0.125", 9},
        {"content after the last value", full + "garbage 12 x\n", 103},
        {"byte-order mark", bom + full, 103},
        {"byte-order mark, short", bom + firstLines(50), 50},
        {"byte-order mark, blank line", bom + "\r\n" + full, 103},
        {"byte-order mark alone", bom, 0},
    };
    const CommaLocale comma;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zarn::CSynthControls controls = sentinel;
        const zarn::patchfile::ReadResult read = zarn::patchfile::read(c.text, controls);
        EXPECT_EQ(read.count, c.stored);
        EXPECT_EQ(read.unreadable, 0);
        expectPatchValuesEqual(controls, sentinel, c.stored);
    }
}

TEST(PatchRead, AValueThatDoesNotReadRefusesTheWholeFile)
{
    const zarn::CSynthControls sentinel = distinctPatch();
    struct Case
    {
        const char* name;
        std::string text;
        int unreadable; // the line of the first value that does not read
    };
    const Case cases[] = {
        {"decimal comma", withLine(8, "0,5"), 8},
        {"decimal comma on the last double", withLine(102, "0,5"), 102},
        {"NUL byte after a number", withLine(20, std::string("-3\0", 3)), 20},
        {"NUL byte alone", withLine(20, std::string(1, '\0')), 20},
        {"nan", withLine(7, "nan"), 7},
        {"inf", withLine(7, "inf"), 7},
        {"-infinity", withLine(7, "-infinity"), 7},
        {"letters", withLine(10, "abc"), 10},
        {"a word after a short file", firstLines(50, "end\n"), 51},
        {"unsigned above 32 bits", withLine(1, "4294967296"), 1},
        {"signed above 32 bits", withLine(4, "2147483648"), 4},
        {"double too large", withLine(7, "1e999"), 7},
        {"fraction in a signed slot", withLine(6, "2.5"), 6},
        {"exponent in an unsigned slot", withLine(1, "1e3"), 1},
        {"two signs", withLine(4, "+-1"), 4},
        {"exponent without digits", withLine(7, "1e"), 7},
        {"binary", std::string("\x00\x01\xff", 3), 1},
        {"byte-order mark not at the start", " " + std::string(zarn::patchfile::kByteOrderMark) + "1", 1},
    };
    const CommaLocale comma;
    EXPECT_TRUE(comma.cLocale) << "the decimal-comma C locale is missing";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zarn::CSynthControls controls = sentinel;
        const zarn::patchfile::ReadResult read = zarn::patchfile::read(c.text, controls);
        EXPECT_EQ(read.count, 0);
        EXPECT_EQ(read.unreadable, c.unreadable);
        expectPatchValuesEqual(controls, sentinel);
    }
}

TEST(PatchRead, SignsAndNegativesInUnsignedSlots)
{
    // "-1" in an unsigned slot reads as 0, never as the top of the range; a plus sign is
    // allowed, as the stream readers of older builds took it.
    zarn::CSynthControls controls = distinctPatch();
    EXPECT_EQ(zarn::patchfile::read("-1 -0 +7 +2 -2147483648 -35 -3.5e+01 .5 5.", controls).count, 9);
    EXPECT_EQ(controls.osc1TypeEnum, 0u);
    EXPECT_EQ(controls.osc2TypeEnum, 0u);
    EXPECT_EQ(controls.osc3TypeEnum, 7u);
    EXPECT_EQ(controls.osc1Oct, 2);
    EXPECT_EQ(controls.osc2Oct, INT32_MIN);
    EXPECT_EQ(controls.osc3Oct, -35);
    EXPECT_EQ(controls.osc1Cents, -35.0);
    EXPECT_EQ(controls.osc2Cents, 0.5);
    EXPECT_EQ(controls.osc3Cents, 5.0);
}

TEST_F(PatchFolder, FilesThatAreNotPatchesNeverChangeMoreThanTheyParse)
{
    const zarn::CSynthControls sentinel = distinctPatch();
    const std::string good = zarn::patchfile::format(zarn::CSynthControls{});
    std::vector<std::string> texts;
    for (size_t cut = 0; cut <= good.size(); ++cut)
        texts.push_back(good.substr(0, cut));
    std::mt19937 random(1234);
    for (int n = 0; n < 200; ++n)
    {
        std::string bytes(random() % 4096, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        texts.push_back(bytes);
        // Garbage spliced into a good file.
        std::string spliced = good;
        spliced.insert(random() % good.size(), bytes.substr(0, 16));
        texts.push_back(spliced);
    }
    texts.push_back(std::string(10 * 1024 * 1024, '7'));                  // a 10 MB number
    texts.push_back("1 1 1 0 0 0 " + std::string(10 * 1024 * 1024, '3')); // in a double slot
    texts.push_back("1 1 1 0 0 0 0." + std::string(1 << 20, '0') + "1");

    const fs::path file = folder / "junk.zrn";
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE("text " + std::to_string(i));
        spit(file, texts[i]);
        zarn::CSynthControls controls = sentinel;
        int count = -1;
        // Larger files are refused before a byte is parsed; a refused file stores nothing.
        const bool read = zarn::patchfile::readFile(file.string(), controls, count);
        if (texts[i].size() > static_cast<size_t>(zarn::patchfile::kMaxFileBytes))
        {
            ASSERT_FALSE(read);
        }
        ASSERT_GE(count, 0);
        ASSERT_LE(count, zarn::patchfile::kValueCount);
        if (!read)
        {
            ASSERT_EQ(count, 0);
        }
        expectPatchValuesEqual(controls, sentinel, count);
        if (HasFailure())
            break;
    }

    // A folder and a missing file open nothing or read nothing.
    zarn::CSynthControls controls = sentinel;
    int count = -1;
    EXPECT_FALSE(zarn::patchfile::readFile((folder / "missing.zrn").string(), controls, count));
    EXPECT_EQ(count, 0);
    zarn::patchfile::readFile(folder.string(), controls, count);
    EXPECT_EQ(count, 0);
    expectPatchValuesEqual(controls, sentinel);
}

TEST(PatchPaths, NamesAndExtensions)
{
    struct Case
    {
        const char* path;
        const char* shown;
        const char* saved;
    };
    const Case cases[] = {
        {"/home/ann/pad", "pad", "/home/ann/pad.zrn"},
        {"/home/ann/pad.zrn", "pad", "/home/ann/pad.zrn"},
        {"/home/john.doe/pad", "pad", "/home/john.doe/pad.zrn"},
        {"/home/ann/.config/zarn/pad", "pad", "/home/ann/.config/zarn/pad.zrn"},
        {"/x/abc.txt", "abc", "/x/abc.txt"},
        {"/x/a.zr", "", "/x/a.zr"},
        {"/x/a.b", "a.b", "/x/a.b"},
        {"/x/", "", "/x/.zrn"},
        {"/x/Bässe Übung", "Bässe Übung", "/x/Bässe Übung.zrn"},
        {"relative/pad", "pad", "relative/pad.zrn"},
        {"C:\\patches\\pad", "C:\\patches\\pad", "C:\\patches\\pad.zrn"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(zarn::patchfile::displayName(c.path), c.shown);
        EXPECT_EQ(zarn::patchfile::savePath(c.path), c.saved);
    }
    const std::string longPath = "/" + std::string(200, 'd') + "/" + std::string(200, 'f');
    EXPECT_EQ(zarn::patchfile::savePath(longPath), longPath + ".zrn"); // no 260-character limit
}

TEST_F(PatchFolder, FailedSaveKeepsTheOldFileAndTheLabel)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    auto owned = std::make_unique<NameLabel>();
    NameLabel& label = *owned;
    synth->editorSide = std::move(owned);
    const std::string before = synth->editorState.patchName;

    // The target is a folder: the rename fails after the temporary was written.
    const fs::path blocked = folder / "taken.zrn";
    fs::create_directories(blocked);
    spit(blocked / "inside.txt", "keep");
    EXPECT_FALSE(synth->savePatchFile(blocked.string()));
    EXPECT_EQ(slurp(blocked / "inside.txt"), "keep");
    EXPECT_FALSE(synth->savePatchFile((folder / "missing" / "pad").string()));
    EXPECT_EQ(synth->editorState.patchName, before);
    EXPECT_EQ(label.shown, "PATCH");
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        entries += entry.path() != blocked ? 1 : 0;
    EXPECT_EQ(entries, 0);

    // A good save replaces the old file whole, keeps its permissions and shows the name.
    const fs::path target = folder / "pad.zrn";
    spit(target, "old contents that are longer than nothing at all");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(synth->savePatchFile((folder / "pad").string()));
    EXPECT_EQ(slurp(target), zarn::patchfile::format(*synth));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_STREQ(synth->editorState.patchName, "pad");
    EXPECT_EQ(label.shown, "pad");
}

// A save under a file-size limit, SIGXFSZ at its default action as most hosts leave it: a
// patch larger than the limit fails with EFBIG before a byte is written, and the process
// lives on with its signal state as it was, a SIGXFSZ the host had pending included. A
// patch that exactly reaches the limit saves.
TEST_F(PatchFolder, ASaveOverTheFileSizeLimitFailsAndTheProcessLivesOn)
{
    const std::string patch = zarn::patchfile::format(zarn::CSynthControls{});
    const fs::path target = folder / "kept.zrn";
    struct Case
    {
        const char* name;
        rlim_t limit;
        bool pendingBefore; // blocked and pending on the saving thread when the save starts
        bool saves;
    };
    const Case cases[] = {
        {"one byte short", patch.size() - 1, false, false},
        {"no byte allowed", 0, false, false},
        {"exactly the patch", patch.size(), false, true},
        {"one byte short, SIGXFSZ pending", patch.size() - 1, true, false},
        {"exactly the patch, SIGXFSZ pending", patch.size(), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        spit(target, "old");
        const std::string problems = zarn::synthtest::inChildUnderFileSizeLimit(c.limit, [&] {
            if (c.pendingBefore)
            {
                sigset_t fileSize;
                sigemptyset(&fileSize);
                sigaddset(&fileSize, SIGXFSZ);
                pthread_sigmask(SIG_BLOCK, &fileSize, nullptr);
                raise(SIGXFSZ);
            }
            const auto before = zarn::synthtest::SignalState::now();
            int error = 0;
            const bool saved = zarn::patchfile::writeFileAtomically(target.string(), patch, &error);
            std::string problems = zarn::synthtest::SignalState::now().differenceFrom(before);
            if (saved != c.saves)
                problems += saved ? "saved; " : std::string("failed: ") + std::strerror(error) + "; ";
            else if (!saved && error != EFBIG)
                problems += std::string("failed with ") + std::strerror(error) + "; ";
            return problems;
        });
        EXPECT_EQ(problems, "");
        EXPECT_EQ(slurp(target), c.saves ? patch : "old");
        EXPECT_EQ(zarn::synthtest::temporariesIn(folder), "");
    }
}

// The limit is the whole process's: another thread may lower it between the save's check
// and its write. The kernel's signal is then taken back; the save fails with EFBIG, or it
// saves whole, and the process lives on.
TEST_F(PatchFolder, ALimitLoweredDuringASaveNeverEndsTheProcess)
{
    const std::string patch = zarn::patchfile::format(zarn::CSynthControls{});
    const fs::path target = folder / "kept.zrn";
    spit(target, "old");
    const std::string problems = zarn::synthtest::inChildUnderFileSizeLimit(RLIM_INFINITY, [&] {
        const auto before = zarn::synthtest::SignalState::now();
        std::atomic<bool> done{false};
        std::thread lowering([&] { // a thread of the host that knows nothing of the save
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            rlimit low = limit;
            low.rlim_cur = 64;
            while (!done.load())
            {
                setrlimit(RLIMIT_FSIZE, &low);
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        std::string problems;
        int failed = 0;
        for (int round = 0; round < 2000 && problems.empty(); ++round)
        {
            int error = 0;
            if (!zarn::patchfile::writeFileAtomically(target.string(), patch, &error))
            {
                ++failed;
                if (error != EFBIG)
                    problems += std::string("failed with ") + std::strerror(error) + "; ";
            }
            const std::string kept = slurp(target);
            if (kept != "old" && kept != patch)
                problems += "a part of the patch was left; ";
        }
        done = true;
        lowering.join();
        if (failed == 0)
            problems += "the lowered limit never met a save; ";
        return problems + zarn::synthtest::SignalState::now().differenceFrom(before);
    });
    EXPECT_EQ(problems, "");
    EXPECT_EQ(zarn::synthtest::temporariesIn(folder), "");
}

TEST_F(PatchFolder, LabelRulesWhileTheLabelExists)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    // Without the label a bare name is a file in the current folder.
    EXPECT_TRUE(synth->savePatchFile("bare"));
    EXPECT_TRUE(fs::exists(folder / "bare.zrn"));

    // With the label a path without a folder does nothing: no file, no refresh.
    synth->editorSide = std::make_unique<NameLabel>();
    synth->guiRefreshRequested.store(0);
    EXPECT_FALSE(synth->savePatchFile("other"));
    EXPECT_FALSE(synth->loadPatchFile("bare.zrn"));
    EXPECT_FALSE(fs::exists(folder / "other.zrn"));
    EXPECT_EQ(synth->guiRefreshRequested.load(), 0);
    fs::current_path(previous);

    // A load of a missing file changes nothing but still refreshes; the label stays.
    const std::string before = synth->editorState.patchName;
    EXPECT_FALSE(synth->loadPatchFile((folder / "none.zrn").string()));
    EXPECT_EQ(synth->guiRefreshRequested.load(), 1);
    EXPECT_EQ(synth->editorState.patchName, before);

    // A load that takes values shows the name and reaches the sound in the same call.
    zarn::CSynthControls loud = *synth;
    loud.masterVoldB = 0.0;
    spit(folder / "loud.zrn", zarn::patchfile::format(loud));
    EXPECT_TRUE(synth->loadPatchFile((folder / "loud.zrn").string()));
    EXPECT_STREQ(synth->editorState.patchName, "loud");
    EXPECT_EQ(synth->masterVoldB, 0.0);
    EXPECT_DOUBLE_EQ(synth->masterGain, 1.0);

    // Two good values, then one that does not read: nothing is taken and the label keeps
    // naming the last file that loaded whole.
    zarn::CSynthControls partial = *synth;
    partial.osc1TypeEnum = 3;
    partial.osc2TypeEnum = 4;
    const std::string whole = zarn::patchfile::format(partial);
    size_t cut = 0;
    for (int line = 0; line < 2; ++line)
        cut = whole.find("\r\n", cut) + 2;
    spit(folder / "broken.zrn", whole.substr(0, cut) + "not a number\r\n");
    EXPECT_FALSE(synth->loadPatchFile((folder / "broken.zrn").string()));
    EXPECT_EQ(synth->osc1TypeEnum, loud.osc1TypeEnum);
    EXPECT_EQ(synth->osc2TypeEnum, loud.osc2TypeEnum);
    EXPECT_STREQ(synth->editorState.patchName, "loud");
}

TEST_F(PatchFolder, ADamagedFileChangesNothingAndIsLogged)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    zarn::DebugLog log;
    log.openFile((folder / "log.txt").string().c_str());
    synth->hostLog = &log;

    // A patch with every value changed, each case damaging one line of it.
    zarn::CSynthControls other = *synth;
    zarn::patchfile::copyValues(distinctPatch(), other);
    zarn::patchfile::clampToRanges(other);
    zarn::patchfile::read(zarn::patchfile::format(other), other); // as six digits give them
    std::vector<std::string> lines;
    {
        std::istringstream in(zarn::patchfile::format(other));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line + "\n");
    }
    const auto damaged = [&](int line, const std::string& text) {
        std::string file;
        for (int i = 0; i < zarn::patchfile::kValueCount; ++i)
            file += i + 1 == line ? text + "\r\n" : lines[static_cast<size_t>(i)];
        return file;
    };
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"decimal comma", damaged(52, "0,5")}, {"NUL byte", damaged(52, std::string("0.5\0", 4))},
        {"nan", damaged(99, "nan")},           {"inf", damaged(99, "inf")},
        {"garbage", damaged(60, "x7")},
    };
    const CommaLocale comma;
    const zarn::CSynthControls before = *synth;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / (std::string(c.name) + ".zrn");
        spit(file, c.text);
        EXPECT_FALSE(synth->loadPatchFile(file.string()));
        expectPatchValuesEqual(*synth, before);
        EXPECT_NE(slurp(folder / "log.txt").find(file.string() + " holds a value that cannot be read"),
                  std::string::npos);
    }

    // Whole, with a byte-order mark: every value; cut short: the values it holds.
    const fs::path marked = folder / "marked.zrn";
    spit(marked, zarn::patchfile::kByteOrderMark + zarn::patchfile::format(other));
    EXPECT_TRUE(synth->loadPatchFile(marked.string()));
    expectPatchValuesEqual(*synth, other);
    const fs::path shortFile = folder / "short.zrn";
    spit(shortFile, firstLines(60));
    EXPECT_FALSE(synth->loadPatchFile(shortFile.string()));
    zarn::CSynthControls expected = other;
    zarn::patchfile::copyValues(zarn::CSynthControls{}, expected, 60);
    zarn::patchfile::clampToRanges(expected, 60);
    expectPatchValuesEqual(*synth, expected);
}

TEST_F(PatchFolder, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    const std::string patch = zarn::patchfile::format(*synth);
    fs::create_directories(folder / "store");
    struct Case
    {
        const char* name;
        fs::path link;
        std::string leadsTo; // as the link holds it
        fs::path target;
        bool targetThere;
    };
    const Case cases[] = {
        {"absolute", folder / "a.zrn", (folder / "store" / "a.zrn").string(), folder / "store" / "a.zrn",
         true},
        {"relative", folder / "r.zrn", "store/r.zrn", folder / "store" / "r.zrn", true},
        {"through a second link", folder / "c.zrn", "a.zrn", folder / "store" / "a.zrn", true},
        {"to a file not yet there", folder / "n.zrn", "store/new.zrn", folder / "store" / "new.zrn", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.leadsTo, c.link);
        if (c.targetThere)
            spit(c.target, "old");
        ASSERT_TRUE(synth->savePatchFile(c.link.string()));
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link).string(), c.leadsTo);
        EXPECT_EQ(slurp(c.target), patch);
    }

    // A loop of links writes nothing and leaves both links.
    fs::create_symlink("loop2.zrn", folder / "loop1.zrn");
    fs::create_symlink("loop1.zrn", folder / "loop2.zrn");
    EXPECT_FALSE(synth->savePatchFile((folder / "loop1.zrn").string()));
    EXPECT_TRUE(fs::is_symlink(folder / "loop1.zrn"));
    EXPECT_TRUE(fs::is_symlink(folder / "loop2.zrn"));
}

// A save follows links as far as the kernel follows them in one path: 40 links resolve,
// the 41st gives ELOOP; a link in a folder of the path counts as one too.
TEST_F(PatchFolder, SavingFollowsAsManyLinksAsTheKernelDoes)
{
    const std::string patch = "patch";
    struct Case
    {
        const char* name;
        int links;      // link1.zrn -> link2.zrn -> ... -> target.zrn
        bool viaFolder; // each link leads through "here/", a link to its own folder
        bool saves;
    };
    const Case cases[] = {
        {"40 links", 40, false, true},
        {"41 links", 41, false, false},
        {"20 links through a folder link", 20, true, true}, // 40 links in all
        {"21 links through a folder link", 21, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path chain = folder / c.name;
        fs::create_directories(chain);
        fs::create_directory_symlink(".", chain / "here");
        const auto link = [](int n) {
            return "link" + std::to_string(n) + ".zrn";
        };
        for (int n = 1; n <= c.links; ++n)
        {
            const std::string next = n == c.links ? "target.zrn" : link(n + 1);
            fs::create_symlink(c.viaFolder ? "here/" + next : next, chain / link(n));
        }
        spit(chain / "target.zrn", "old");
        const fs::path first = chain / link(1);
        struct stat info;
        ASSERT_EQ(::stat(first.c_str(), &info) == 0, c.saves) << "the kernel's own answer for the chain";

        int error = -1;
        EXPECT_EQ(zarn::patchfile::writeFileAtomically(first.string(), patch, &error), c.saves);
        EXPECT_EQ(error, c.saves ? 0 : ELOOP);
        EXPECT_EQ(slurp(chain / "target.zrn"), c.saves ? patch : "old");
        EXPECT_TRUE(fs::is_symlink(first));
        EXPECT_EQ(fs::read_symlink(first).string(), c.viaFolder ? "here/" + link(2) : link(2));
        int entries = 0; // the links, "here" and the target: no temporary file left
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(chain))
            ++entries;
        EXPECT_EQ(entries, c.links + 2);
    }

    // A loop is refused at once, as the kernel refuses it.
    fs::create_symlink("loop2.zrn", folder / "loop1.zrn");
    fs::create_symlink("loop1.zrn", folder / "loop2.zrn");
    int error = 0;
    EXPECT_FALSE(zarn::patchfile::writeFileAtomically((folder / "loop1.zrn").string(), patch, &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(folder / "loop1.zrn"));
}

TEST(PatchFormat, EveryLineHoldsItsOwnVariableInItsOwnForm)
{
    // The file order and form written out by name, independent of the reader's own table:
    // a swap of two neighbours that share a default, or an int slot turned double, shows here.
    using V = zarn::CSynthControls;
    const zarn::SynthControlBinding byLine[zarn::patchfile::kValueCount] = {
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
    // u: unsigned, s: signed, d: double (45, 9 and 49 of them).
    const std::string forms = "uuusssdddsssuuudddddduuuuuuuuuuuuuuuuuuuudddddddddddddddduuuuuuuuu"
                              "uddddddddddduddduudddduuuuuuddssdddds";
    ASSERT_EQ(forms.size(), static_cast<size_t>(zarn::patchfile::kValueCount));

    // Line n holds n, or n + 0.25 where a double belongs: a double read into an integer slot
    // would leave ".25" to the next value and stop the read there.
    std::string text;
    for (int i = 0; i < zarn::patchfile::kValueCount; ++i)
        text += std::to_string(i + 1) + (forms[i] == 'd' ? ".25" : "") + "\r\n";

    zarn::CSynthControls controls;
    ASSERT_EQ(zarn::patchfile::read(text, controls).count, zarn::patchfile::kValueCount);
    for (int i = 0; i < zarn::patchfile::kValueCount; ++i)
    {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        const zarn::SynthControlBinding& b = byLine[i];
        switch (forms[i])
        {
        case 'u':
            ASSERT_NE(b.uintMember, nullptr);
            EXPECT_EQ(controls.*b.uintMember, static_cast<uint32_t>(i + 1));
            break;
        case 's':
            ASSERT_NE(b.intMember, nullptr);
            EXPECT_EQ(controls.*b.intMember, i + 1);
            break;
        default:
            ASSERT_NE(b.doubleMember, nullptr);
            EXPECT_EQ(controls.*b.doubleMember, i + 1.25);
        }
    }
    EXPECT_EQ(zarn::patchfile::format(controls), text);
}

TEST_F(PatchFolder, LoadOpensExactlyThePathItIsGiven)
{
    // Only a save completes a name without a dot; a load of "pad" must not find "pad.zrn".
    auto synth = zarn::synthtest::makePreparedSynth();
    zarn::CSynthControls quiet = *synth;
    quiet.masterVoldB = -40.0;
    spit(folder / "pad.zrn", zarn::patchfile::format(quiet));
    EXPECT_FALSE(synth->loadPatchFile((folder / "pad").string()));
    EXPECT_EQ(synth->masterVoldB, -9.0);
    EXPECT_TRUE(synth->loadPatchFile((folder / "pad.zrn").string()));
    EXPECT_EQ(synth->masterVoldB, -40.0);
}

TEST_F(PatchFolder, OnlyRegularFilesUpToOneMegabyteLoadAndNoneWaits)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    zarn::DebugLog log;
    log.openFile((folder / "log.txt").string().c_str());
    synth->hostLog = &log;

    // Each would change the volume if it were read.
    zarn::CSynthControls quiet = *synth;
    quiet.masterVoldB = -40.0;
    const std::string patch = zarn::patchfile::format(quiet);
    const fs::path fifo = folder / "fifo.zrn";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path directory = folder / "folder.zrn";
    fs::create_directories(directory);
    const fs::path large = folder / "large.zrn";
    spit(large, patch + std::string(static_cast<size_t>(zarn::patchfile::kMaxFileBytes), ' '));

    struct Case
    {
        std::string path;
        const char* logged;
    };
    const Case cases[] = {
        {fifo.string(), "is not a regular file"},
        {directory.string(), "is not a regular file"},
        {"/dev/null", "is not a regular file"},
        {large.string(), "is larger than 1 MB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // On a thread with a deadline: a reader that waits for a FIFO's writer fails here
        // instead of hanging the run (a writer that opens and closes again releases it).
        auto load = std::async(std::launch::async, [&] { return synth->loadPatchFile(c.path); });
        if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the load waits";
            const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_FALSE(load.get());
        EXPECT_EQ(synth->masterVoldB, -9.0);
        EXPECT_NE(slurp(folder / "log.txt").find(c.path + " " + c.logged), std::string::npos);
    }

    // The largest file read is a patch with room to spare.
    spit(large, patch + std::string(static_cast<size_t>(zarn::patchfile::kMaxFileBytes) - patch.size(), ' '));
    EXPECT_TRUE(synth->loadPatchFile(large.string()));
    EXPECT_EQ(synth->masterVoldB, -40.0);
}
