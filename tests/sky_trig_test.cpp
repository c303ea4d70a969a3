// The sine, cosine and arc sine of the cone search: their accuracy, and the same bits from a
// scalar call, from every lane of a vector and from every vector width.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "search/cone_search.h"
#include "search/star_distances.h"
#include "tests/support/random_draws.h"

// Four-lane vectors are passed between inlined functions only (see sky_trig.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Distance in units in the last place of `expected`.
double ulpsApart(double actual, long double expected) {
    const double rounded = static_cast<double>(expected);
    const double ulp = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
    return static_cast<double>(std::fabs(static_cast<long double>(actual) - expected) / ulp);
}

bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Arguments where a reduction or a polynomial goes wrong first, with sin and cos correctly
// rounded (computed with 400-bit arithmetic).
struct HardCase {
    const char* what;
    double x, sinX, cosX;
};
const HardCase kHardCases[] = {
    {"pi/2", 0x1.921fb54442d18p+0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},
    {"just below pi/2", 0x1.921fb54442d17p+0, 0x1.0000000000000p+0, 0x1.469898cc51702p-52},
    {"just above pi/2", 0x1.921fb54442d19p+0, 0x1.0000000000000p+0, -0x1.72cece675d1fdp-53},
    {"pi", 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},
    {"-pi", -0x1.921fb54442d18p+1, -0x1.1a62633145c07p-53, -0x1.0000000000000p+0},
    {"pi/4", 0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
    {"3 pi/4", 0x1.2d97c7f3321d2p+1, 0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bccp-1},
    {"2 pi", 0x1.921fb54442d18p+2, -0x1.1a62633145c07p-52, 0x1.0000000000000p+0},
    {"declination -89.99999999 as stored", -0x1.921fb54382eaep+0, -0x1.0000000000000p+0, 0x1.7fcd48d313199p-33},
    {"half of 5 deg", 0x1.657184ae74487p-5, 0x1.65547c4694e11p-5, 0x1.ff833f9da45f7p-1},
    {"half of 0.01 deg", 0x1.6e05a695f8191p-14, 0x1.6e05a68e2cc96p-14, 0x1.ffffffdf4abd8p-1},
    {"half of -359.99 deg", -0x1.921cd938f5a59p+1, -0x1.6e05a68e2ee52p-14, -0x1.ffffffdf4abd8p-1},
    {"tiny", 0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 0x1.0000000000000p+0},
    {"zero", 0.0, 0.0, 1.0},
    {"one", 1.0, 0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
    {"0.785, the last taken without reduction", 0x1.91eb851eb851fp-1, 0x1.69e4fd79ac743p-1, 0x1.6a2ecb934b59ap-1},
    {"just past 0.785", 0x1.91eb851eb8520p-1, 0x1.69e4fd79ac744p-1, 0x1.6a2ecb934b599p-1},
    // Beyond reduceByHalfPi: damaged stored positions.
    {"just past 1e5", 0x1.86a0000000001p+16, 0x1.24daa9c3283d3p-5, -0x1.ffac3841b4ff5p-1},
    {"the far argument nearest a multiple of pi/2 (2^-59 away)", 0x1.b951f1572eba5p+23, -0x1.0000000000000p+0,
     -0x1.f54f5227a4e84p-60},
    {"the same times 16", 0x1.b951f1572eba5p+27, -0x1.f54f5227a4e84p-56, 0x1.0000000000000p+0},
    {"declination INT64_MAX x 1e-8 deg", 0x1.7fcd4d572dfe8p+30, -0x1.e567f8475896dp-1, 0x1.45bab06f6abcdp-2},
    {"half of -INT64_MAX x 1e-8 deg less 360", -0x1.7fcd4d704ff9dp+29, 0x1.2af66fec8d06ep-1, 0x1.9fa6870dbe515p-1},
    {"2^32, the last reduced", 0x1.0000000000000p+32, -0x1.d9130288cfb14p-2, -0x1.c6160ab00cc87p-1},
};

// Where asin changes formula, its ends, and the sines a search takes it of.
struct HardAsinCase {
    const char* what;
    double x, asinX;
};
const HardAsinCase kHardAsinCases[] = {
    {"0.5", 0x1.0000000000000p-1, 0x1.0c152382d7366p-1},
    {"just below 0.5", 0x1.fffffffffffffp-2, 0x1.0c152382d7365p-1},
    {"0.975", 0x1.f333333333333p-1, 0x1.58c2b5ce0c3e5p+0},
    {"just below 1", 0x1.fffffffffffffp-1, 0x1.921fb50442d18p+0},
    {"1", 0x1.0000000000000p+0, 0x1.921fb54442d18p+0},
    {"-0.7", -0x1.6666666666666p-1, -0x1.8d00e692afd95p-1},
    {"sin of 2.5 deg, a 5 deg radius", 0x1.65547c4694e11p-5, 0x1.657184ae74487p-5},
    {"1e-9", 0x1.12e0be826d695p-30, 0x1.12e0be826d695p-30},
    {"tiny", 0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997},
};

TEST(SkyTrig, HardArgumentsLandWithinOneUlp) {
    for (const HardCase& c : kHardCases) {
        EXPECT_LE(ulpsApart(skySin(c.x), c.sinX), 1.0) << "sin " << c.what;
        EXPECT_LE(ulpsApart(skyCos(c.x), c.cosX), 1.0) << "cos " << c.what;
    }
    for (const HardAsinCase& c : kHardAsinCases) EXPECT_LE(ulpsApart(skyAsin(c.x), c.asinX), 1.0) << "asin " << c.what;
    EXPECT_TRUE(sameBits(skySin(-0.0), -0.0));
    EXPECT_EQ(skyCos(0.0), 1.0);  // a centre's own row relies on cos 0 = 1 exactly
    EXPECT_EQ(separationArcmin(0.0), 0.0);
    EXPECT_TRUE(std::isnan(skyAsin(1 + 0x1p-52)));
    EXPECT_TRUE(std::isnan(skyAsin(std::numeric_limits<double>::quiet_NaN())));
}

// Beyond 2^32, which no stored position reaches, and for NaN and the infinities, the answer is
// NaN, the same NaN everywhere: the platform libraries disagree even on its sign.
TEST(SkyTrig, BeyondTheExactReductionTheAnswerIsNaN) {
    const uint64_t nanBits = std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN());
    for (double x : {0x1.0000000000001p+32, -0x1.0000000000001p+32, 1e300, -1e300, HUGE_VAL, -HUGE_VAL,
                     std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(skySin(x)), nanBits) << x;
        EXPECT_EQ(std::bit_cast<uint64_t>(skyCos(x)), nanBits) << x;
    }
}

#if defined(__GLIBC__)
// glibc's long double functions carry 64 bits, enough to measure our error to 1/2000 ulp.
// (The Windows runtime's x87 sine is not that accurate near multiples of pi.)
TEST(SkyTrig, WithinOneUlpOfLongDoubleEverywhereASearchReaches) {
    RandomDraws draws{11};
    std::vector<double> xs;
    for (int i = 0; i < 1000000; ++i) xs.push_back(draws.between(-7, 7));
    for (int i = 0; i < 300000; ++i) xs.push_back(draws.between(-0.05, 0.05));
    for (double centre : {M_PI / 2, -M_PI / 2, M_PI, -M_PI, M_PI / 4, 0.785}) {
        double up = centre, down = centre;
        for (int i = 0; i < 20000; ++i) xs.push_back(up = std::nextafter(up, 10)), xs.push_back(down = std::nextafter(down, -10));
    }
    for (int i = 0; i < 200000; ++i)  // damaged positions
        xs.push_back((i % 2 ? -1 : 1) * std::exp(draws.between(std::log(1e5), std::log(0x1p32))));
    for (int64_t e8 = 9000000000 - 100000; e8 <= 9000000000; ++e8) {  // declinations near the poles
        xs.push_back(static_cast<double>(e8) * kE8ToDeg * kDegToRad);
        xs.push_back(-static_cast<double>(e8) * kE8ToDeg * kDegToRad);
    }
    double worstSin = 0, worstCos = 0;
    for (double x : xs) {
        worstSin = std::max(worstSin, ulpsApart(skySin(x), sinl(x)));
        worstCos = std::max(worstCos, ulpsApart(skyCos(x), cosl(x)));
    }
    EXPECT_LT(worstSin, 1.0);
    EXPECT_LT(worstCos, 1.0);

    // asin over [-1, 1], densely where a search takes it (below sin 2.5 deg) and by 0.5.
    double worstAsin = 0;
    auto measureAsin = [&](double x) { worstAsin = std::max(worstAsin, ulpsApart(skyAsin(x), asinl(x))); };
    for (int i = 0; i < 500000; ++i) measureAsin(draws.between(-1, 1)), measureAsin(draws.between(0, 0.0437));
    for (double x = 0.5, y = 0.5, i = 0; i < 20000; ++i) measureAsin(x = std::nextafter(x, 0)), measureAsin(y = std::nextafter(y, 1));
    EXPECT_LT(worstAsin, 1.0);
}
#endif

// Random lanes with every quadrant mixed in, a few beyond the reduction or not numbers.
template <class D>
std::vector<D> mixedVectors(uint64_t seed) {
    RandomDraws draws{seed};
    std::vector<D> vectors;
    for (int i = 0; i < 20000; ++i) {
        D v;
        for (int l = 0; l < skytrig::kLanes<D>; ++l) v[l] = (i % 3 == 0) ? draws.between(-0.7, 0.7) : draws.between(-7, 7);
        if (i % 97 == 0) v[i % skytrig::kLanes<D>] = (i % 2) ? 2e6 : std::numeric_limits<double>::quiet_NaN();
        vectors.push_back(v);
    }
    return vectors;
}

template <class D>
void expectLanesHaveScalarBits() {
    for (const D& x : mixedVectors<D>(5)) {
        const D s = skySin(x), c = skyCos(x);
        const D a = skyAsin(x * 0.15);  // below 0.5 mostly, some lanes beyond, a few beyond 1
        for (int l = 0; l < skytrig::kLanes<D>; ++l) {
            if (std::isnan(x[l])) {
                EXPECT_TRUE(std::isnan(s[l]) && std::isnan(c[l]) && std::isnan(a[l]));
            } else {
                ASSERT_TRUE(sameBits(s[l], skySin(x[l]))) << "sin " << x[l];
                ASSERT_TRUE(sameBits(c[l], skyCos(x[l]))) << "cos " << x[l];
                ASSERT_TRUE(sameBits(a[l], skyAsin(x[l] * 0.15)) || (std::isnan(a[l]) && std::isnan(skyAsin(x[l] * 0.15))))
                    << "asin " << x[l] * 0.15;
            }
        }
    }
}

TEST(SkyTrig, EveryLaneHasTheBitsOfTheScalarCall) {
    expectLanesHaveScalarBits<Doubles2>();
    expectLanesHaveScalarBits<Doubles4>();
}

// starDistances on every width this processor runs, against coneHaversine and separationArcmin
// star by star: centres at the poles and on RA 0 and 360, stars anywhere and near the centre,
// counts that leave lanes over.
TEST(StarDistances, EveryWidthGivesTheBitsOfTheScalarFunctions) {
    std::vector<VectorWidth> widths = {VectorWidth::Two};
    if (widestVectors() == VectorWidth::Four) widths.push_back(VectorWidth::Four);
    RandomDraws draws{7};
    const std::pair<double, double> centres[] = {{0, 90}, {123, -90}, {0, 0}, {360, 12.5}, {359.9, -45}, {180, 44.99}};
    for (const auto& [centreRa, centreDec] : centres) {
        const ConeCentre centre = makeConeCentre(centreRa, centreDec);
        for (size_t count : {0, 1, 3, 4, 5, 7, 256}) {
            std::vector<double> raDeg, decDeg;
            for (size_t i = 0; i < count; ++i) {
                const bool nearCentre = i % 2 == 0;
                raDeg.push_back(nearCentre ? std::fmod(centreRa + draws.between(-6, 6) + 360, 360) : draws.between(0, 360));
                decDeg.push_back(nearCentre ? std::clamp(centreDec + draws.between(-6, 6), -90.0, 90.0)
                                            : draws.between(-90, 90));
            }
            for (VectorWidth width : widths) {
                std::vector<double> h(count), separation(count);
                starDistances(centre, raDeg.data(), decDeg.data(), count, h.data(), separation.data(), width);
                for (size_t i = 0; i < count; ++i) {
                    const double expected = coneHaversine(centre, raDeg[i], decDeg[i]);
                    ASSERT_TRUE(sameBits(h[i], expected) && sameBits(separation[i], separationArcmin(expected)))
                        << "width " << static_cast<int>(width) << ", centre " << centreRa << " " << centreDec
                        << ", star " << raDeg[i] << " " << decDeg[i];
                }
            }
        }
    }
}

}  // namespace
