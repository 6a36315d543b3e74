// Sharing of the built tables between banks, their release, and a failed allocation.
// This binary interposes aligned_alloc to count and fail the table-set allocations.
#include "wavetables/TableSet.h"
#include "wavetables/WaveTableBank.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t kLarge = std::size_t{1} << 20;
std::atomic<int> largeAllocations{0};
std::atomic<bool> failLargeAllocations{false};

using AlignedAlloc = void* (*)(std::size_t, std::size_t);

} // namespace

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t bytes)
{
    static const auto real = reinterpret_cast<AlignedAlloc>(dlsym(RTLD_NEXT, "aligned_alloc"));
    if (bytes >= kLarge)
    {
        if (failLargeAllocations.load())
            return nullptr;
        ++largeAllocations;
    }
    return real(alignment, bytes);
}

namespace {

using zarn::wavetables::liveTableSetCount;

class TableSharing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(liveTableSetCount(), 0);
        largeAllocations = 0;
        failLargeAllocations = false;
    }
    void TearDown() override
    {
        failLargeAllocations = false;
        EXPECT_EQ(liveTableSetCount(), 0) << "tables outlived every bank";
    }
};

TEST_F(TableSharing, SecondBankBuildsNothing)
{
    auto first = std::make_unique<CWaveTableBank>();
    auto second = std::make_unique<CWaveTableBank>();
    first->build(44100.0);
    EXPECT_EQ(largeAllocations.load(), 1);
    second->build(44100.0);
    EXPECT_EQ(largeAllocations.load(), 1);
    EXPECT_EQ(liveTableSetCount(), 1);
    for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
    {
        for (int b = 0; b < CWaveTableBank::kNumBands; ++b)
            ASSERT_EQ(second->tables[w][b], first->tables[w][b]);
    }
    for (int j = 0; j < CWaveTableBank::kTableSize; ++j)
        ASSERT_EQ(second->sineTable[j], first->sineTable[j]);
}

TEST_F(TableSharing, TablesLiveUntilTheLastBankGoes)
{
    auto first = std::make_unique<CWaveTableBank>();
    auto second = std::make_unique<CWaveTableBank>();
    first->build(44100.0);
    second->build(44100.0);
    const double fatSawLow = second->tables[6][16][0];
    first.reset();
    EXPECT_EQ(liveTableSetCount(), 1);
    EXPECT_EQ(second->tables[6][16][0], fatSawLow);
    second.reset();
    EXPECT_EQ(liveTableSetCount(), 0);
}

// Held (as the engine holds them until module exit), a set outlives its last bank, a later
// bank at that rate builds nothing, and the release frees only what no bank uses.
TEST_F(TableSharing, HeldSetsOutliveTheirBanksUntilReleased)
{
    using zarn::wavetables::holdTableSets;
    using zarn::wavetables::releaseHeldTableSets;
    holdTableSets();
    auto bank = std::make_unique<CWaveTableBank>();
    bank->build(44100.0);
    bank.reset();
    EXPECT_EQ(liveTableSetCount(), 1);
    bank = std::make_unique<CWaveTableBank>();
    bank->build(44100.0);
    EXPECT_EQ(largeAllocations.load(), 1);
    auto other = std::make_unique<CWaveTableBank>();
    other->build(48000.0);
    other.reset();
    EXPECT_EQ(liveTableSetCount(), 2);
    EXPECT_TRUE(releaseHeldTableSets());
    EXPECT_EQ(liveTableSetCount(), 1); // the 44.1 kHz bank still plays from its set
    EXPECT_GT(bank->tables[0][0][128], 0.0);
    bank.reset();
    EXPECT_EQ(liveTableSetCount(), 0); // no longer held
}

TEST_F(TableSharing, RebuildReleasesTheOldTablesFirst)
{
    auto bank = std::make_unique<CWaveTableBank>();
    bank->build(44100.0);
    bank->build(22050.0);
    EXPECT_EQ(liveTableSetCount(), 1);
    EXPECT_EQ(bank->sampleRate, 22050.0);
    EXPECT_EQ(CWaveTableBank::harmonicCount(22050.0, 0), 399);
    bank->build(44100.0);
    EXPECT_EQ(liveTableSetCount(), 1);
    EXPECT_EQ(largeAllocations.load(), 3);
}

TEST_F(TableSharing, DifferentRatesOrCoefficientsDoNotShare)
{
    auto standard = std::make_unique<CWaveTableBank>();
    auto otherRate = std::make_unique<CWaveTableBank>();
    auto altered = std::make_unique<CWaveTableBank>();
    altered->editCoefficients()[2 * 16 + 1][2] = 0.25; // "Additive6" with a weaker 2nd harmonic
    standard->build(44100.0);
    otherRate->build(48000.0);
    altered->build(44100.0);
    EXPECT_EQ(liveTableSetCount(), 3);
    EXPECT_NE(altered->tables[18][0], standard->tables[18][0]);
    bool differs = false;
    for (int l = 0; l < CWaveTableBank::kTableSize; ++l)
        differs = differs || altered->tables[18][0][l] != standard->tables[18][0][l];
    EXPECT_TRUE(differs);
}

// A bank's own copy may change after it built: its next build is keyed by the values, not by
// where the copy lies, while the product's spectra (which never change) share by address.
TEST_F(TableSharing, AnEditedCopyIsKeyedByItsValues)
{
    auto held = std::make_unique<CWaveTableBank>();
    auto edited = std::make_unique<CWaveTableBank>();
    held->editCoefficients()[2 * 16 + 1][2] = 0.25;
    edited->editCoefficients()[2 * 16 + 1][2] = 0.25;
    edited->build(44100.0); // the set is made from the edited bank's copy
    held->build(44100.0);
    EXPECT_EQ(liveTableSetCount(), 1);
    EXPECT_EQ(edited->tables[18][0], held->tables[18][0]);

    edited->editCoefficients()[2 * 16 + 1][2] = 0.125; // the same array, other values
    edited->build(44100.0);
    EXPECT_EQ(liveTableSetCount(), 2);
    EXPECT_NE(edited->tables[18][0], held->tables[18][0]);

    auto standard = std::make_unique<CWaveTableBank>();
    auto second = std::make_unique<CWaveTableBank>();
    standard->build(44100.0);
    second->build(44100.0);
    EXPECT_EQ(liveTableSetCount(), 3);
    EXPECT_EQ(second->tables[18][0], standard->tables[18][0]);
}

TEST_F(TableSharing, FailedAllocationLeavesAnUnbuiltBank)
{
    auto bank = std::make_unique<CWaveTableBank>();
    failLargeAllocations = true;
    bank->build(44100.0);
    failLargeAllocations = false;
    EXPECT_EQ(liveTableSetCount(), 0);
    for (int w = 0; w < CWaveTableBank::kNumWaveforms; ++w)
    {
        for (int b = 0; b < CWaveTableBank::kNumBands; ++b)
            ASSERT_EQ(bank->tables[w][b], nullptr);
    }
    EXPECT_EQ(bank->sineTable[128], 1.0); // the bank's own copy needs no allocation

    bank->build(44100.0); // a later build succeeds
    EXPECT_EQ(liveTableSetCount(), 1);
    EXPECT_GT(bank->tables[0][0][128], 0.0);
}

TEST_F(TableSharing, FailureWhileAnotherBankHoldsTablesStillShares)
{
    auto first = std::make_unique<CWaveTableBank>();
    first->build(44100.0);
    failLargeAllocations = true;
    auto second = std::make_unique<CWaveTableBank>();
    second->build(44100.0); // shares; needs no allocation
    EXPECT_EQ(second->tables[12][3], first->tables[12][3]);
}

TEST_F(TableSharing, SimultaneousFirstBuildsShareOneSet)
{
    auto first = std::make_unique<CWaveTableBank>();
    auto second = std::make_unique<CWaveTableBank>();
    std::thread a([&] { first->build(44100.0); });
    std::thread b([&] { second->build(44100.0); });
    a.join();
    b.join();
    EXPECT_EQ(largeAllocations.load(), 1);
    EXPECT_EQ(first->tables[20][10], second->tables[20][10]);
}

} // namespace
