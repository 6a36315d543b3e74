// Control changes and tempo changes each run one full update; an unchanged tempo none.
// Whether an update ran shows in masterGain, which only the update derives from masterVoldB.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zarn::synthtest::makePreparedSynth;

namespace {

// Changes a control variable behind the update's back; true when a later call applied it.
struct UpdateProbe
{
    explicit UpdateProbe(CVelmorSynthi& s) : synth(s)
    {
        synth.masterVoldB = synth.masterVoldB == 0.0 ? -6.0 : 0.0;
    }
    bool updated() const { return synth.masterGain == std::pow(10.0, synth.masterVoldB / 20.0); }
    CVelmorSynthi& synth;
};

} // namespace

TEST(ControlEntry, AnyControlIdRunsTheUpdate)
{
    for (int32_t id : {0, 50, 52, -1, 9999})
    {
        auto synth = makePreparedSynth();
        UpdateProbe probe(*synth);
        ASSERT_FALSE(probe.updated());
        EXPECT_TRUE(synth->onControlChange(id));
        EXPECT_TRUE(probe.updated()) << id;
    }
}

TEST(HostTempo, OnlyAChangedTempoRunsTheUpdate)
{
    auto synth = makePreparedSynth();
    {
        UpdateProbe probe(*synth);
        synth->setHostTempo(120.0f); // the constructor's tempo: nothing to do
        EXPECT_FALSE(probe.updated());
        EXPECT_EQ(synth->hostTempo, 120.0);
    }
    {
        UpdateProbe probe(*synth);
        synth->setHostTempo(90.0f);
        EXPECT_TRUE(probe.updated());
        EXPECT_EQ(synth->hostTempo, 90.0);
    }
    {
        UpdateProbe probe(*synth);
        synth->setHostTempo(90.0f);
        EXPECT_FALSE(probe.updated());
    }
    {
        UpdateProbe probe(*synth);
        synth->setHostTempo(120.0f); // back to an earlier value is a change too
        EXPECT_TRUE(probe.updated());
    }
    // The tempo is kept in single precision, widened.
    synth->setHostTempo(133.3f);
    EXPECT_EQ(synth->hostTempo, static_cast<double>(133.3f));
}

TEST(HostTempo, UnusableTemposKeepThePreviousOne)
{
    auto synth = makePreparedSynth();
    synth->setHostTempo(100.0f);
    for (float bad :
         {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        UpdateProbe probe(*synth);
        synth->setHostTempo(bad);
        EXPECT_EQ(synth->hostTempo, 100.0) << bad;
        EXPECT_FALSE(probe.updated()) << bad;
    }
}
