/*
 * Checks how the modulation matrix routes sources into destinations. The fixture owns twelve
 * per-voice sources valued 0.1 × (i + 1), twelve per-voice destinations, and a pair and a single
 * of each. wire() brings one route fully up: activate, source, destination, enable, pass, amount.
 * process(voice, pass) adds each route's scaled source into its destinations, and
 * zeroDestinations(pass) clears them. Both touch only routes that are active, enabled and in that
 * pass.
 */
#include "dsp/ModMatrix.h"

#include <gtest/gtest.h>

namespace {

// Twelve per-voice sources and destinations, a pair and a single of each.
class ModMatrixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 12; ++i)
        {
            voiceSource[i] = 0.1 * (i + 1);
            voiceSourcePtr[i] = &voiceSource[i];
            voiceDestPtr[i] = &voiceDest[i];
        }
        pairPtr[0] = &pair[0];
        pairPtr[1] = &pair[1];
    }

    // A pass of 0 puts the route in the first pass, and any other value in the second. Wiring a
    // route again replaces its source and destination form.
    void wire(int route, bool voiceSources, int destinationForm, double amount, uint8_t pass = 1)
    {
        matrix.activateRoute(route);
        if (voiceSources)
            matrix.setRouteVoiceSources(voiceSourcePtr, route);
        else
            matrix.setRouteSource(&single, route);
        if (destinationForm == kPair)
            matrix.setRouteDestinationPair(pairPtr, route);
        else if (destinationForm == kVoices)
            matrix.setRouteVoiceDestinations(voiceDestPtr, route);
        else
            matrix.setRouteDestination(&singleDest, route);
        matrix.enableRoute(route);
        if (pass == 0)
            matrix.setRouteFirstPass(route);
        else
            matrix.setRouteSecondPass(route);
        matrix.setRouteAmount(amount, route);
    }

    static constexpr int kSingle = 0, kPair = 1, kVoices = 2;

    CModMatrix matrix;
    double voiceSource[12];
    double* voiceSourcePtr[12];
    double voiceDest[12] = {};
    double* voiceDestPtr[12];
    double pair[2] = {};
    double* pairPtr[2];
    double single = 1.0;
    double singleDest = 0.0;
};

TEST_F(ModMatrixTest, AmountIsCubed)
{
    struct Case
    {
        double amount, source, expected;
    };
    // The amount is cubed before scaling: 0.5 gives 0.125, and -1 keeps its sign, so a source of
    // 0.5 gives -0.5.
    const Case cases[] = {{0.5, 1.0, 0.125}, {-1.0, 0.5, -0.5}, {0.0, 1.0, 0.0}, {1.0, -0.25, -0.25}};
    for (const Case& c : cases)
    {
        single = c.source;
        singleDest = 0.0;
        wire(0, false, kSingle, c.amount);
        matrix.process(0, 1);
        EXPECT_DOUBLE_EQ(singleDest, c.expected);
    }
}

TEST_F(ModMatrixTest, EveryFormCombination)
{
    const double a3 = 0.8 * 0.8 * 0.8;
    // single source 1.0, per-voice source i = 0.1 (i + 1); voice index 3
    wire(0, true, kPair, 0.8);
    matrix.process(3, 1);
    EXPECT_DOUBLE_EQ(pair[0], a3 * 0.4);
    EXPECT_DOUBLE_EQ(pair[1], a3 * 0.4);
    // Clears route 0's current destinations so the next form starts from zero.
    matrix.zeroDestinations(1);

    wire(0, false, kPair, 0.8);
    matrix.process(3, 1);
    EXPECT_DOUBLE_EQ(pair[1], a3);
    matrix.zeroDestinations(1);

    wire(0, true, kVoices, 0.8);
    matrix.process(3, 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(voiceDest[i], ((0.8 * voiceSource[i]) * 0.8) * 0.8) << i;
    matrix.zeroDestinations(1);

    wire(0, false, kVoices, 0.8);
    matrix.process(3, 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(voiceDest[i], a3) << i;
    matrix.zeroDestinations(1);

    wire(0, true, kSingle, 0.8);
    matrix.process(3, 1);
    EXPECT_DOUBLE_EQ(singleDest, ((0.8 * 0.4) * 0.8) * 0.8);
    matrix.zeroDestinations(1);
    EXPECT_EQ(singleDest, 0.0);
}

TEST_F(ModMatrixTest, RouteNeedsBothHalvesAndItsPass)
{
    wire(0, false, kSingle, 1.0);
    matrix.deactivateRoute(0);
    singleDest = 5.0;
    // A deactivated route neither adds nor, below, clears, so the preset 5 survives.
    matrix.process(0, 1);
    matrix.zeroDestinations(1);
    EXPECT_EQ(singleDest, 5.0);

    matrix.activateRoute(0);
    matrix.disableRoute(0);
    matrix.process(0, 1);
    matrix.zeroDestinations(1);
    EXPECT_EQ(singleDest, 5.0);

    matrix.enableRoute(0);
    matrix.process(0, 0);
    matrix.zeroDestinations(0);
    EXPECT_EQ(singleDest, 5.0);
    // process() accumulates into the destination: 5 plus 1 × 1³ gives 6.
    matrix.process(0, 1);
    EXPECT_EQ(singleDest, 6.0);
}

TEST_F(ModMatrixTest, RoutesIntoOneDestinationAdd)
{
    wire(1, false, kSingle, 0.5);
    wire(3, true, kSingle, 1.0);
    matrix.process(2, 1);
    // Route 1 gives 0.5³ × 1 = 0.125, and route 3 reads voice 2's 0.3 at amount 1; both add into
    // one destination.
    EXPECT_DOUBLE_EQ(singleDest, 0.125 + 0.3);
}

TEST_F(ModMatrixTest, PassesRunSeparately)
{
    wire(0, false, kSingle, 1.0, 0);
    wire(1, false, kPair, 1.0, 1);
    matrix.process(0, 0);
    EXPECT_EQ(singleDest, 1.0);
    EXPECT_EQ(pair[0], 0.0);
    matrix.zeroDestinations(0);
    matrix.process(0, 1);
    EXPECT_EQ(singleDest, 0.0);
    EXPECT_EQ(pair[0], 1.0);
}

TEST_F(ModMatrixTest, RewiringSwitchesTheDestinationForm)
{
    wire(0, false, kVoices, 1.0);
    // Switching to a pair drops the per-voice destinations, so only the pair is written.
    matrix.setRouteDestinationPair(pairPtr, 0);
    matrix.process(0, 1);
    EXPECT_EQ(pair[0], 1.0);
    EXPECT_EQ(voiceDest[5], 0.0);
    matrix.zeroDestinations(1);
    EXPECT_EQ(pair[1], 0.0);

    matrix.setRouteDestination(&singleDest, 0);
    matrix.process(0, 1);
    EXPECT_EQ(singleDest, 1.0);
    EXPECT_EQ(pair[0], 0.0);
}

TEST_F(ModMatrixTest, ZeroingPerVoiceDestinationsClearsAllTwelve)
{
    wire(2, false, kVoices, 1.0);
    for (double& d : voiceDest)
        d = 3.0;
    matrix.zeroDestinations(1);
    for (double d : voiceDest)
        EXPECT_EQ(d, 0.0);
}

TEST_F(ModMatrixTest, OutOfRangeIndicesAreIgnored)
{
    matrix.enableRoute(5);
    matrix.setRouteAmount(1.0, -1);
    matrix.setRouteSource(&single, 17);
    wire(0, true, kSingle, 1.0);
    // Voice indices outside 0..11 and the calls on routes -1, 5 and 17 leave the destination
    // untouched.
    matrix.process(12, 1);
    matrix.process(-1, 1);
    EXPECT_EQ(singleDest, 0.0);
}

} // namespace
