// Positions carried to another epoch, against ERFA's eraPmpx with zero parallax and radial
// velocity and the observer at the barycentre (the same model), for stars that move fast near
// both poles and across RA 0/360.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <bit>
#include <cmath>
#include <limits>

#include "search/proper_motion.h"

namespace {

constexpr double kDeg = ERFA_DD2R;
constexpr double kMicroarcsecond = ERFA_DAS2R * 1e-6;

struct MovingStar {
    double raDeg, decDeg, pmRaCosDec, pmDec;  // mas/yr
};

const MovingStar kStars[] = {
    {0.0, 89.99, 5000, -3000},           // on RA 0, next to the north pole
    {359.9999, 89.9, -8000, 9000},       // just below RA 360
    {180.0, 89.999, 10300, 10300},       // carried over the north pole
    {180.0, -89.99, 10000, 10000},       // next to the south pole
    {45.0, -89.5, -6000, 2000},
    {290.0, -89.9999, 2500, -2500},      // carried over the south pole
    {0.0, 0.0, -10000, 0},               // carried back across RA 0
    {359.99999, 10.0, 10000, -500},      // carried forward across RA 360
    {120.5, 45.0, 1.5, -2.3},            // an ordinary slow star
    {10.0, 60.0, 700000, 400000},        // far beyond any real star, where the path bends most
    {250.0, -30.0, 0.0, 0.0},
};
const double kYears[] = {-100, -37.5, 0.5, 100};

// ERFA's place for the same star and interval: eraPmpx wants the motion in RA itself,
// dRA/dt = pmRA* / cos Dec.
void erfaPlace(const MovingStar& s, double years, double& ra, double& dec) {
    const double pmRa = s.pmRaCosDec * ERFA_DMAS2R / std::cos(s.decDeg * kDeg);
    const double pmDec = s.pmDec * ERFA_DMAS2R;
    double observer[3] = {0, 0, 0};
    double direction[3];
    eraPmpx(s.raDeg * kDeg, s.decDeg * kDeg, pmRa, pmDec, 0.0, 0.0, years, observer, direction);
    eraC2s(direction, &ra, &dec);
    ra = eraAnp(ra);
}

TEST(ProperMotionTest, AgreesWithErfaWithinAMicroarcsecond) {
    for (const MovingStar& s : kStars) {
        for (double years : kYears) {
            double erfaRa, erfaDec;
            erfaPlace(s, years, erfaRa, erfaDec);
            const SkyPosition moved = positionAtEpoch(s.raDeg, s.decDeg, s.pmRaCosDec, s.pmDec, years);
            SCOPED_TRACE(testing::Message() << "star at " << s.raDeg << ", " << s.decDeg << " after " << years
                                            << " years: ERFA " << erfaRa / kDeg << ", " << erfaDec / kDeg
                                            << ", here " << moved.raDeg << ", " << moved.decDeg);
            EXPECT_GE(moved.raDeg, 0);
            EXPECT_LT(moved.raDeg, 360);
            const double apart = eraSeps(moved.raDeg * kDeg, moved.decDeg * kDeg, erfaRa, erfaDec);
            EXPECT_LT(apart, kMicroarcsecond);
        }
    }
}

TEST(ProperMotionTest, TheModelIsNotAGreatCircleAtConstantRate) {
    // At 1000"/yr over 100 years the straight path in space has covered atan(0.4848) rather
    // than 0.4848 rad along the great circle: the two models part by degrees here, so the
    // comparison above tells them apart.
    const MovingStar s{30.0, 0.0, 1e6, 0.0};
    const SkyPosition moved = positionAtEpoch(s.raDeg, s.decDeg, s.pmRaCosDec, s.pmDec, 100);
    const double travelled = 1e6 * 100 * ERFA_DMAS2R;
    EXPECT_NEAR(moved.raDeg, 30.0 + std::atan(travelled) / kDeg, 1e-9);
    EXPECT_DOUBLE_EQ(moved.decDeg, 0.0);
}

TEST(ProperMotionTest, StarsWithoutMotionStayWhereTheyAre) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double pmRa, pmDec, years;
    } cases[] = {{nan, nan, 50}, {nan, 3.0, 50}, {infinity, 1.0, 50}, {120.0, -40.0, 0}};
    for (const Case& c : cases) {
        const SkyPosition stayed = positionAtEpoch(123.45678901, -67.89012345, c.pmRa, c.pmDec, c.years);
        EXPECT_EQ(stayed.raDeg, 123.45678901);
        EXPECT_EQ(stayed.decDeg, -67.89012345);
    }
}

TEST(ProperMotionTest, NoTimeGivesTheInputsOwnBits) {
    // Carried by no time at all, a position comes back bit for bit, whatever its motion: the
    // pass through the unit vector would move it by a unit in the last place.
    const struct {
        double raDeg, decDeg;
    } places[] = {{3.14142312, -88.36287286}, {0, -0.0}, {359.99999999, 90}, {180, -90}, {56.75, 24.12}};
    const struct {
        double pmRa, pmDec;
    } motions[] = {{14.3, 2.0}, {-4418.0, 10277.3}, {0, 0}};
    for (const auto& p : places)
        for (const auto& m : motions)
            for (double years : {0.0, -0.0}) {
                const SkyPosition same = positionAtEpoch(p.raDeg, p.decDeg, m.pmRa, m.pmDec, years);
                EXPECT_EQ(std::bit_cast<uint64_t>(same.raDeg), std::bit_cast<uint64_t>(p.raDeg)) << p.raDeg;
                EXPECT_EQ(std::bit_cast<uint64_t>(same.decDeg), std::bit_cast<uint64_t>(p.decDeg)) << p.decDeg;
            }
}

TEST(ProperMotionTest, DisplacementBoundCoversTheMotion) {
    for (const MovingStar& s : kStars) {
        for (double years : kYears) {
            const SkyPosition moved = positionAtEpoch(s.raDeg, s.decDeg, s.pmRaCosDec, s.pmDec, years);
            const double apart = eraSeps(moved.raDeg * kDeg, moved.decDeg * kDeg, s.raDeg * kDeg, s.decDeg * kDeg);
            EXPECT_LE(apart / kDeg, displacementBoundDeg(std::hypot(s.pmRaCosDec, s.pmDec), years));
        }
    }
    EXPECT_EQ(displacementBoundDeg(1e30, 100), 90);
}

}  // namespace
