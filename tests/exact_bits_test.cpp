// The exact bits of the search's sin, cos and asin and of its haversines and separations, stored
// once: natively and under Wine, scalar and on every vector width, the code must give exactly
// these. They were computed once and checked against a separate evaluation of the same
// operations; computing them here instead would agree with any change.
//
// What they pin: the order of every operation (a reordered haversine, a separation with
// 120 / k folded into one constant), the clamp of the haversine to [0, 1], every constant and
// coefficient, and the exact reduction of the far arguments that damaged positions produce.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/star_record.h"
#include "search/cone_search.h"
#include "search/star_distances.h"

// Vectors are passed between inlined functions only (see sky_trig.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// ---- the stored bits ----------------------------------------------------------------------

// Where the reduction or a polynomial goes wrong first, stored positions near the poles and
// their half differences, far arguments (the double nearest a multiple of pi/2 up to 2^32,
// positions of any 64-bit value), then arguments drawn once from a seeded generator.
struct SinCosBits {
    // Hexadecimal literals name each double exactly, so no decimal rounding stands between the
    // table and the code. x is in radians; sinX and cosX are the results expected for that very
    // double, not for the round angle it stands near. The first row shows the difference: the
    // double for pi/2 lies slightly below pi/2, so its cosine is 0x1.1a62633145c07p-54 and not 0.
    double x, sinX, cosX;
};
// The order of the rows matters a little, because the lane checks load neighbouring rows into one
// vector. Four lanes starting at "half of 10.000001 deg" hold two small arguments and the two
// beside 1e5, so a choice made per lane is tested with both kinds together. The last row wraps
// round to the first. Rows may repeat a value, as 1e-300 does, and a new row needs no other change
// since the loops take the table's size.
const SinCosBits kSinCos[] = {
    {0x1.921fb54442d18p+0, 0x1p+0, 0x1.1a62633145c07p-54},  // pi/2
    {0x1.921fb54442d17p+0, 0x1p+0, 0x1.469898cc51702p-52},  // just below pi/2
    {0x1.921fb54442d19p+0, 0x1p+0, -0x1.72cece675d1fdp-53},  // just above pi/2
    {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1p+0},  // pi
    {-0x1.921fb54442d18p+1, -0x1.1a62633145c07p-53, -0x1p+0},  // -pi
    {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},  // pi/4
    {0x1.2d97c7f3321d2p+1, 0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bccp-1},  // 3 pi/4
    {0x1.921fb54442d18p+2, -0x1.1a62633145c07p-52, 0x1p+0},  // 2 pi
    {-0x1.921fb54442d18p+2, 0x1.1a62633145c07p-52, 0x1p+0},  // -2 pi
    {0x1.91eb851eb851fp-1, 0x1.69e4fd79ac743p-1, 0x1.6a2ecb934b59ap-1},  // 0.785
    {0x1.91eb851eb852p-1, 0x1.69e4fd79ac744p-1, 0x1.6a2ecb934b599p-1},  // just past 0.785
    {0x1p+0, 0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},  // 1
    {0x0p+0, 0x0p+0, 0x1p+0},  // zero
    {-0x0p+0, -0x0p+0, 0x1p+0},  // minus zero
    {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 0x1p+0},  // tiny
    {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 0x1p+0},  // 1e-300
    {0x1.921fb54382eaep+0, 0x1p+0, 0x1.7fcd48d313199p-33},  // declination 8999999999e-8 deg
    {-0x1.921fb54382eaep+0, -0x1p+0, 0x1.7fcd48d313199p-33},  // declination -8999999999e-8 deg
    {0x1.921fb54442d18p+0, 0x1p+0, 0x1.1a62633145c07p-54},  // declination 9000000000e-8 deg
    {-0x1.921fb54442d18p+0, -0x1p+0, 0x1.1a62633145c07p-54},  // declination -9000000000e-8 deg
    {0x1.91a180b106a21p+0, 0x1.ffffc1c835873p-1, 0x1.f8d2387dea791p-10},  // declination 8988966316e-8 deg
    {-0x1.91a180b106a21p+0, -0x1.ffffc1c835873p-1, 0x1.f8d2387dea791p-10},  // declination -8988966316e-8 deg
    {0x1.915fed670623cp+0, 0x1.ffff70542e8dep-1, 0x1.7f8f9698e6ddep-9},  // declination 8983233298e-8 deg
    {-0x1.915fed670623cp+0, -0x1.ffff70542e8dep-1, 0x1.7f8f9698e6ddep-9},  // declination -8983233298e-8 deg
    {0x1.8acf2187e35d3p+0, 0x1.ffca7f7d98502p-1, 0x1.d414a089b504cp-6},  // declination 8836287286e-8 deg
    {-0x1.8acf2187e35d3p+0, -0x1.ffca7f7d98502p-1, 0x1.d414a089b504cp-6},  // declination -8836287286e-8 deg
    {0x1.657184ae74487p-5, 0x1.65547c4694e11p-5, 0x1.ff833f9da45f7p-1},  // half of 5.000000 deg
    {0x1.6e05a695f8191p-14, 0x1.6e05a68e2cc96p-14, 0x1.ffffffdf4abd8p-1},  // half of 0.010000 deg
    {-0x1.921cd938f5a59p+1, -0x1.6e05a68e2ee52p-14, -0x1.ffffffdf4abd8p-1},  // half of -359.990000 deg
    {0x1.921fb54412d7dp+1, 0x1.7fcda34c4c663p-34, -0x1p+0},  // half of 360.000000 deg
    {0x1.921fb54442d18p+0, 0x1p+0, 0x1.1a62633145c07p-54},  // half of 180.000000 deg
    {-0x1.921fb54442d18p+0, -0x1p+0, 0x1.1a62633145c07p-54},  // half of -180.000000 deg
    {0x1.6571870625114p-4, 0x1.64fd6de190a79p-4, 0x1.fe0d3b3af8d32p-1},  // half of 10.000001 deg
    {0x1.7e76e791b4be2p-5, 0x1.7e5356ad98d2fp-5, 0x1.ff712cdfd2b27p-1},  // half of 5.350000 deg
    {0x1.86a0000000001p+16, 0x1.24daa9c3283d3p-5, -0x1.ffac3841b4ff5p-1},  // just past 1e5
    {-0x1.86ap+16, -0x1.24daa9c527e96p-5, -0x1.ffac3841b3da7p-1},  // -1e5
    {0x1.b951f1572eba5p+23, -0x1p+0, -0x1.f54f5227a4e84p-60},  // far, 2^-59 from a multiple of pi/2
    {0x1.b951f1572eba5p+27, -0x1.f54f5227a4e84p-56, 0x1p+0},  // the same times 16
    {0x1.39c6fd67805a7p+18, -0x1p+0, -0x1.988efe18ff83fp-55},  // far, 2^-54 from a multiple of pi/2
    {0x1.7fcd4d572dfe8p+30, -0x1.e567f8475896dp-1, 0x1.45bab06f6abcdp-2},  // declination INT64_MAX x 1e-8 deg
    {-0x1.7fcd4d572dfe8p+30, 0x1.e567f8475896dp-1, 0x1.45bab06f6abcdp-2},  // declination INT64_MIN x 1e-8 deg
    {-0x1.7fcd4d704ff9dp+29, 0x1.2af66fec8d06ep-1, 0x1.9fa6870dbe515p-1},  // half of -INT64_MAX x 1e-8 deg less 360
    {0x1p+32, -0x1.d9130288cfb14p-2, -0x1.c6160ab00cc87p-1},  // 2^32
    {0x1.7aa5661b5c1f8p+2, -0x1.6f469118abcb6p-2, 0x1.ddef2b1eafdcfp-1},
    {-0x1.7be737a5a15cp+1, -0x1.61bf6362592f7p-3, -0x1.f84dec466fee4p-1},
    {0x1.c3026ecb3587p-2, 0x1.b49193a05c5bep-2, 0x1.cf23177035b9p-1},
    {0x1.8656d4a7a8df8p+1, 0x1.7893bf63b598bp-4, -0x1.fdd4e0b85ca2cp-1},
    {-0x1.b504eff6fe056p+2, -0x1.09891c742c5eap-1, 0x1.b5c2dca7ca257p-1},
    {-0x1.466e01b704c69p+2, 0x1.d9ed5e1f0eeafp-1, 0x1.837d43d6fa6c3p-2},
    {-0x1.7692167f8d466p+1, -0x1.b5745d4dd2243p-3, -0x1.f42efddd60f24p-1},
    {0x1.0a22352329588p+2, -0x1.b367a32c47c71p-1, -0x1.0d61c6fa7ca55p-1},
    {0x1.29db3f97e85f6p+2, -0x1.ff20af92814cp-1, -0x1.ddfea3037610fp-5},
    {-0x1.a852d0296457p-2, -0x1.9c48af73f47fbp-2, 0x1.d4aaf3d4027b8p-1},
    {-0x1.92321496d95p-3, -0x1.8f9d88b5949d1p-3, 0x1.f6289795a2156p-1},
    {0x1.6ec661e095a1cp+2, -0x1.0ca17ff0f9c03p-1, 0x1.b3de5e7ac955p-1},
    {0x1.113e2fd1d30a8p+1, 0x1.b0ba114fa2117p-1, -0x1.11a9c110b175ep-1},
    {-0x1.371acd5f0afeep+2, 0x1.fa5b129fbd0a7p-1, 0x1.2f4222e026ebbp-3},
    {-0x1.83a6446ebeb5ep+1, -0x1.ce318ede160c9p-4, -0x1.fcbadcb6ce083p-1},
    {-0x1.066aac4861eb8p-1, -0x1.f627bed617836p-2, 0x1.be35f31443fb2p-1},
    {-0x1.80af921c9aab7p+1, -0x1.1625755f7cd99p-3, -0x1.fb418a25e8371p-1},
    {0x1.df9ebaa8abf4cp+1, -0x1.236416e951635p-1, -0x1.a4fe44568bc8p-1},
    {-0x1.208cd9e29782cp+0, -0x1.ce6f354ff7839p-1, 0x1.b789bc0d48ffep-2},
    {0x1.cd7733483df2p+1, -0x1.c9e8f7ece7ca5p-2, -0x1.c9f4b570101c8p-1},
    {-0x1.b6d7e6917c1fdp+1, 0x1.21be5305cc9edp-2, -0x1.eb1399185326p-1},
    {-0x1.46be21dbd227fp+2, 0x1.d8f95b5a4654ep-1, 0x1.881ec06d87a86p-2},
    {-0x1.8e9c403a159a1p+2, 0x1.c180b298886ccp-5, 0x1.ff3a88bf0412cp-1},
    {-0x1.0d556fe2688c4p+0, -0x1.bca69f8343e88p-1, 0x1.fba8e49dbe606p-2},
    {0x1.9357fe4ace142p+2, 0x1.38442f5c7ae36p-6, 0x1.ffe8310df0a3ep-1},
    {-0x1.c5dd36e1072dp-1, -0x1.8cb71db90495p-1, 0x1.43ab01ea053bap-1},
    {-0x1.1dcf836869c1p+2, 0x1.f082dc6c5b806p-1, -0x1.f3ee30b2ebdd5p-3},
    {0x1.607f8f0f202dcp+2, -0x1.66669c05ebd1ep-1, 0x1.6da3ece5c55ecp-1},
    {0x1.363c8034d0ecp+2, -0x1.fb5678cb0eba1p-1, 0x1.13bffb13cafbdp-3},
    {-0x1.3e0e155fb0b1cp+2, 0x1.ef27d51951545p-1, 0x1.047fc088829a6p-2},
    {0x1.494c9696658p+0, 0x1.eb6c3bb5d1884p-1, 0x1.1f62c1dddf6cap-2},
    {-0x1.c13de089c698cp+1, 0x1.707cc78839905p-2, -0x1.ddb3756bed35p-1},
    {0x1.15c23f5585bdep+2, -0x1.dce784ecc0204p-1, -0x1.74979476c9e64p-2},
    {-0x1.17cd2519d6548p+2, 0x1.e29b2da07ef6p-1, -0x1.55f77359f04e5p-2},
    {0x1.45ce01c2ae7ep+2, -0x1.dbcbef96182f7p-1, 0x1.7a36f06d274f9p-2},
    {0x1.6f2b3737b9d5cp+1, 0x1.142d75832b7c2p-2, -0x1.ed06e07109997p-1},
    {-0x1.b10385bf3e284p+0, -0x1.fc46f8a3894e4p-1, -0x1.ed0a39aa71f7cp-4},
    {0x1.bd256fbd86408p+0, 0x1.f8c96d636408dp-1, -0x1.568faab4be824p-3},
    {0x1.b352d673bc8d8p+0, 0x1.fbb3527bd87a6p-1, -0x1.08da9b37ea398p-3},
    {-0x1.af5ca625c7bcdp+1, 0x1.cfc05449b168p-3, -0x1.f2b363445c16fp-1},
    {-0x1.4ae5e7249312cp-1, -0x1.3456d5d49f716p-1, 0x1.98be3d10b9906p-1},
    {-0x1.1104e6233bc6cp-1, -0x1.044362a63223dp-1, 0x1.b8ea89057bdd2p-1},
    {-0x1.0895583dbb59ap-1, -0x1.f9ed63e69073fp-2, 0x1.bd24ec9d62413p-1},
    {-0x1.104eb0ce9b108p-3, -0x1.0f817810cc55bp-3, 0x1.fb7b177811219p-1},
    {-0x1.508df42aa9db8p-1, -0x1.38d6030f0687bp-1, 0x1.954fd175fc6fbp-1},
    {0x1.e0acba21bba1p-2, 0x1.cf37402409374p-2, 0x1.c89eb4cec1edp-1},
    {0x1.18db3d10060bp-4, 0x1.18a2e93f940bep-4, 0x1.fecbfe953eaa6p-1},
    {0x1.fd9f1c7c6591cp-2, 0x1.e8d7d6f809d59p-2, 0x1.c1e4264808a3dp-1},
    {0x1.5b3392518c24cp-1, 0x1.41323522b03ep-1, 0x1.8eb8219868d35p-1},
    {-0x1.3d994eb68919p-4, -0x1.3d47dc48602d8p-4, 0x1.fe762d7e48fcep-1},
    {0x1.adcffdae6f7a8p-2, 0x1.a14d6a7c46f81p-2, 0x1.d38e5a626b894p-1},
    {-0x1.4817c700dc62ap-1, -0x1.32185ad63f231p-1, 0x1.9a6d2396e4e82p-1},
    {0x1.8941cfe565f3ep-1, 0x1.63b7060b4b9b6p-1, 0x1.7040fb17d580bp-1},
    {0x1.b6e179face24p-4, 0x1.b60a9d5d6eb12p-4, 0x1.fd104fe261e19p-1},
    {0x1.957e7cdf1af48p-2, 0x1.8afab9b5c5091p-2, 0x1.d860ff2c2fdap-1},
    {0x1.4b9d0b9017214p-3, 0x1.4a2a929dfe8afp-3, 0x1.f94d8245bcf58p-1},
    {-0x1.4439a68b8af3p-5, -0x1.4423fb95ab802p-5, 0x1.ff995aef8ab6p-1},
    {-0x1.16d6072dbfc0ap-2, -0x1.1367281c16d79p-2, 0x1.ed229af9012eap-1},
    {-0x1.fd15a1f36952p-2, -0x1.e85f055894526p-2, 0x1.c204f2e9c4836p-1},
    {-0x1.191af9f90bb6p-6, -0x1.19177222e8033p-6, 0x1.ffecb55b4a0cfp-1},
    {-0x1.59146302f7605p+16, 0x1.dcf43b90480f1p-1, 0x1.745676a0dcba8p-2},
    {-0x1.99ab8cd8834d1p+15, 0x1.fc65e3339e57ep-1, -0x1.e5016f3e7b03bp-4},
    {-0x1.574742d1bb2bep+15, -0x1.ef6cd50d37072p-1, 0x1.0270e8ecb6861p-2},
    {0x1.2373fa53c7ff4p+15, 0x1.a522887eb35cep-2, -0x1.d2b23aa5ecf94p-1},
    {0x1.6a0e90d3f95dp+15, -0x1.fe68e0e6defcfp-1, 0x1.4295d213a0b82p-4},
    {-0x1.3782ba34085a5p+16, -0x1.06fd9c6674e32p-1, 0x1.b74b77124ee44p-1},
    {-0x1.35f866c5afe53p+15, 0x1.b62c0f1956a6fp-1, -0x1.08db615589f3ep-1},
    {-0x1.4dc8faadd7b85p+16, 0x1.6f82d28b00742p-1, -0x1.647b798058f0fp-1},
    {0x1.162944b60abd8p+29, 0x1.874a6abab34dp-2, -0x1.d9254fbc4b6b9p-1},
    {-0x1.601d8105d7f13p+20, -0x1.1d93cccbd792ep-2, -0x1.ebafafdcea25dp-1},
    {0x1.01893ec89fb0cp+20, 0x1.5e6ef51e0666bp-2, -0x1.e115d8c3242d4p-1},
    {-0x1.b31316ae00dd5p+22, -0x1.efb029ec7de49p-2, 0x1.c003ce07b45ddp-1},
    {0x1.8c705c2fcbffbp+24, -0x1.f07b5b57270fp-1, 0x1.f46560b04f2fdp-3},
    {-0x1.ea3ffce6b955fp+16, 0x1.ed9ae8cda502cp-2, -0x1.c096e66a43f9cp-1},
    {0x1.f8fee5ffe082p+19, 0x1.29daf303d9d38p-5, 0x1.ffa955396bbbdp-1},
    {-0x1.85dacf1745d77p+30, -0x1.6056f3ef26ca5p-2, -0x1.e0bcb4bfd7a4ep-1},
};

// Both ends of each formula (0.0625, 0.5, 0.975, 1), then seeded arguments in each range.
struct AsinBits {
    // x is a plain ratio in [-1, 1] and asinX an angle in radians. Near 1 the function is very
    // steep: going from 1 down to 1 - 2^-53, a single step of the double, lowers the result by
    // 2^-26, from 0x1.921fb54442d18p+0 to 0x1.921fb50442d18p+0. An error in the last bit of an
    // argument there is therefore far larger in the answer.
    double x, asinX;
};
// This table has its own length, and the lane checks wrap it separately from kSinCos. The value
// just below 1 comes twice: the true square root of 1 - 2^-53 is a hair under the midpoint between
// 1 - 2^-53 and 1, so it rounds down to the same double. The two signed zeros must come back with
// their signs, which only a comparison of bits can tell.
const AsinBits kAsin[] = {
    {0x1p-1, 0x1.0c152382d7366p-1},  // 0.5
    {0x1.fffffffffffffp-2, 0x1.0c152382d7365p-1},  // just below 0.5
    {-0x1p-1, -0x1.0c152382d7366p-1},  // -0.5
    {0x1.f333333333333p-1, 0x1.58c2b5ce0c3e5p+0},  // 0.975
    {0x1.f333333333332p-1, 0x1.58c2b5ce0c3e3p+0},  // just below 0.975
    {0x1.f333333333334p-1, 0x1.58c2b5ce0c3e7p+0},  // just above 0.975
    {0x1.fffffffffffffp-1, 0x1.921fb50442d18p+0},  // just below 1
    {0x1p+0, 0x1.921fb54442d18p+0},  // 1
    {-0x1p+0, -0x1.921fb54442d18p+0},  // -1
    {-0x1.6666666666666p-1, -0x1.8d00e692afd95p-1},  // -0.7
    {0x1p-4, 0x1.002abde953619p-4},  // 0.0625
    {0x1.0000000000001p-4, 0x1.002abde95361ap-4},  // just above 0.0625
    {-0x1p-4, -0x1.002abde953619p-4},  // -0.0625
    {0x1.65547c4694e11p-5, 0x1.657184ae74487p-5},  // sin of 2.5 deg
    {0x1.12e0be826d695p-30, 0x1.12e0be826d695p-30},  // 1e-9
    {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997},  // tiny
    {0x0p+0, 0x0p+0},  // zero
    {-0x0p+0, -0x0p+0},  // minus zero
    {0x1.fffffffffffffp-1, 0x1.921fb50442d18p+0},  // sqrt of 1 - 2^-53
    {0x1.2946f608514e9p-5, 0x1.2957ac871541fp-5},
    {0x1.11462d4dffac6p-6, 0x1.11496bcd8e445p-6},
    {0x1.9d5e6b9063258p-7, 0x1.9d613a2400e3cp-7},
    {0x1.704c7f82e53e6p-6, 0x1.705470c03b9dap-6},
    {0x1.47fc7042e3daep-5, 0x1.4812e317f57cep-5},
    {0x1.f08d3f3225e7p-7, 0x1.f0921cc3667c5p-7},
    {0x1.7dec7cde7d116p-6, 0x1.7df55840d9a48p-6},
    {0x1.9a687da076728p-5, 0x1.9a947d7ff13b8p-5},
    {0x1.baa582d5679a1p-5, 0x1.badcb9aeedb62p-5},
    {0x1.dfcf6176469bp-5, 0x1.e015b7ea6137fp-5},
    {0x1.53e23321f5a02p-5, 0x1.53fb2ea7b23f3p-5},
    {0x1.16a929c6299bp-9, 0x1.16a93788108e3p-9},
    {0x1.f3bbdb3997ff8p-7, 0x1.f3c0d0e4d43dcp-7},
    {0x1.b57c75654a778p-5, 0x1.b5b1c337f1c25p-5},
    {0x1.e82c906ec8b18p-5, 0x1.e876a616abcb6p-5},
    {-0x1.ac1f8a6dd6238p-4, -0x1.ace816c8894cdp-4},
    {0x1.ae80a73cf9acp-6, 0x1.ae8d56c06a2e4p-6},
    {0x1.3dc218b31e058p-2, 0x1.4317a4e3e38a4p-2},
    {-0x1.80a3b11db1fccp-3, -0x1.82eff5d9955fdp-3},
    {0x1.8c8367fbe0566p-2, 0x1.97283fe8a4ad5p-2},
    {-0x1.fce69b55a5f8p-6, -0x1.fcfb906c23aecp-6},
    {-0x1.e8e8aec39238ap-2, -0x1.fdb247a261fdap-2},
    {0x1.39b947eb70b9p-4, 0x1.3a0803b793423p-4},
    {0x1.29d6e18363bc8p-2, 0x1.2e350fcacbdc2p-2},
    {0x1.1245d80499704p-2, 0x1.15a9b20e6225p-2},
    {0x1.1a6be9983675p-2, 0x1.1e2164391b6cp-2},
    {-0x1.d82a89ca16d3cp-2, -0x1.eabc5e1291d86p-2},
    {0x1.eacd5112785b8p-3, 0x1.efa02dbd38d01p-3},
    {0x1.9f26b1b327cc6p-2, 0x1.ab753a803b72ep-2},
    {-0x1.bdc2cf5f928bp-4, -0x1.bea5463dbb05ep-4},
    {0x1.81f62055017dep-1, 0x1.b52ed99932e84p-1},
    {-0x1.39341fe87a132p-1, -0x1.5104e185adc02p-1},
    {0x1.29bca84603bdap-1, 0x1.3dbe547480dfcp-1},
    {-0x1.b336a0cf998b8p-1, -0x1.041addc0809fp+0},
    {0x1.af7076be460bp-1, 0x1.008fd98b385f1p+0},
    {-0x1.63c0dedb27de8p-1, -0x1.894f80df40e6fp-1},
    {0x1.881c9eeae9f44p-1, 0x1.bea4e6f0086cdp-1},
    {-0x1.0270c413a95b2p-1, -0x1.0ee7b5b7011a8p-1},
    {0x1.3e3b20fe0b71bp-1, 0x1.5767b92ed9a68p-1},
    {-0x1.b77a21b75c2f4p-1, -0x1.083491c088f1cp+0},
    {0x1.7694b9d17fa87p-1, 0x1.a42efd655994ap-1},
    {-0x1.7d0ad71ee3583p-1, -0x1.adc212c2c2a3ep-1},
    {0x1.fbeb73160b6e8p-1, 0x1.71c868fa1b5a2p+0},
    {0x1.ff7d881fb088cp-1, 0x1.86b35d3b1d4dfp+0},
    {0x1.fd7401534bdd3p-1, 0x1.78943e2fbaaa1p+0},
    {0x1.fb22ecc17f05p-1, 0x1.6ecf6c37fbc1p+0},
    {0x1.f511aac831daap-1, 0x1.5d2148e9239cdp+0},
    {0x1.fd4d5c22eb2c9p-1, 0x1.77d50fed47c99p+0},
    {0x1.fd1f9f4304d92p-1, 0x1.76f99020eb8b5p+0},
    {0x1.f5663c574d1aep-1, 0x1.5df093c3bdc24p+0},
    {0x1.fe7ca18c23a5cp-1, 0x1.7e6ff417bbb41p+0},
    {0x1.f98cb24192d3ap-1, 0x1.6971e0fdd61a5p+0},
};

// The polynomials on their own, far outside [-pi/4, pi/4] and the series' ranges as well:
// there each later term outweighs the earlier ones in turn, so a coefficient one unit in the
// last place off changes these bits. Within the ranges the high terms are too small for that
// to show on more than one argument in millions. The tail y enters the sine and the cosine.
struct KernelBits {
    // y is the part of the argument that is too small to be held in x. In the rows where it isn't
    // zero it equals x times 2^-54, less than half a unit in the last place of x, so adding the
    // two in one double would give x back. It has to reach the kernel as a separate argument to
    // have an effect.
    double x, y, sinKernel, cosKernel;
};
// Rows come in pairs, the same x without and with its tail. At pi/4 the tail moves the sine from
// ...bcc to ...bcd and the cosine from ...bcd to ...bcc. At 11, 16, 23 and 32 both rows of a pair
// agree, as the tail is lost beside the large terms. The values are those of the bare polynomials,
// not of sine and cosine: for x = 1 the sine kernel ends in ...0e5c, while kSinCos has ...0ceep-1
// for skySin(1).
const KernelBits kKernels[] = {
    {0x1.921fb54442d18p-1, 0x0p+0, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
    {0x1.921fb54442d18p-1, 0x1.921fb54442d18p-55, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},
    {0x1p+0, 0x0p+0, 0x1.aed548f090e5cp-1, 0x1.14a280fb5067bp-1},
    {0x1p+0, 0x1p-54, 0x1.aed548f090e5cp-1, 0x1.14a280fb5067ap-1},
    {0x1.8p+0, 0x0p+0, 0x1.feb7a9b3c12ep-1, 0x1.21bd54fbb638ap-4},
    {0x1.8p+0, 0x1.8p-54, 0x1.feb7a9b3c12ep-1, 0x1.21bd54fbb638p-4},
    {0x1p+1, 0x0p+0, 0x1.d18f6f248c25cp-1, -0x1.aa2265918771p-2},
    {0x1p+1, 0x1p-53, 0x1.d18f6f248c25cp-1, -0x1.aa22659187714p-2},
    {0x1.8p+1, 0x0p+0, 0x1.2107dbd1186p-3, -0x1.fae07ee106c14p-1},
    {0x1.8p+1, 0x1.8p-53, 0x1.2107dbd1185fp-3, -0x1.fae07ee106c18p-1},
    {0x1p+2, 0x0p+0, -0x1.832393b73875p-1, -0x1.4ec03eb507248p-1},
    {0x1p+2, 0x1p-52, -0x1.832393b73876p-1, -0x1.4ec03eb50725p-1},
    {0x1.8p+2, 0x0p+0, 0x1.0ddab0dd858p-6, 0x1.b2530e1261f2p-1},
    {0x1.8p+2, 0x1.8p-52, 0x1.0ddab0dd85p-6, 0x1.b2530e1261fp-1},
    {0x1p+3, 0x0p+0, 0x1.5b5a4b4a66e54p+4, -0x1.56fd57bd244dp+3},
    {0x1p+3, 0x1p-51, 0x1.5b5a4b4a66e5p+4, -0x1.56fd57bd244d2p+3},
    {0x1.6p+3, 0x0p+0, 0x1.06ecb26c50a02p+11, -0x1.77d383b521f94p+10},
    {0x1.6p+3, 0x1.6p-51, 0x1.06ecb26c50a02p+11, -0x1.77d383b521f94p+10},
    {0x1p+4, 0x0p+0, 0x1.99969b1f2be2bp+18, -0x1.b59e5929205d5p+18},
    {0x1p+4, 0x1p-50, 0x1.99969b1f2be2bp+18, -0x1.b59e5929205d5p+18},
    {0x1.7p+4, 0x0p+0, 0x1.ce51d4b564aeep+25, -0x1.6cb9505f42ffap+26},
    {0x1.7p+4, 0x1.7p-50, 0x1.ce51d4b564aeep+25, -0x1.6cb9505f42ffap+26},
    {0x1p+5, 0x0p+0, 0x1.2d2b79fd1a86fp+32, -0x1.506e481166a22p+33},
    {0x1p+5, 0x1p-49, 0x1.2d2b79fd1a86fp+32, -0x1.506e481166a22p+33},
    {-0x1.6p+2, 0x0p+0, 0x1.3fd21cbc43b4p-1, 0x1.5c878823e771p-1},
    {-0x1.6p+2, -0x1.6p-52, 0x1.3fd21cbc43b6p-1, 0x1.5c878823e77p-1},
};

// One argument and one result, shared by the two arcsine helpers below. Each table belongs to a
// single function, named beside it, and the rows can't be moved from one to the other.
struct SeriesBits {
    double x, value;
};
// At 0.0625 the value is the same as skyAsin's in kAsin, 0x1.002abde953619p-4. Further out the
// series leaves the arcsine behind: at 1 it gives about 1.356 where the arcsine is about 1.571,
// and at 8 it is near 9.7e9. Those rows are correct as they stand and must not be replaced by true
// arcsines.
const SeriesBits kAsinNearZero[] = {  // x, asinNearZero(x)
    {0x1p-4, 0x1.002abde953619p-4},
    {0x1p-3, 0x1.00abe0c129e1p-3},
    {0x1p-2, 0x1.02be9ce07c2a5p-2},
    {0x1p-1, 0x1.0c151175117fap-1},
    {0x1p+0, 0x1.5b3e1aca66d5p+0},
    {0x1.8p+0, 0x1.3c00d9f09df2ap+3},
    {0x1p+1, 0x1.adf34dc07ef0bp+7},
    {0x1.8p+1, 0x1.f979c193ec278p+14},
    {0x1p+2, 0x1.355cb48a315d6p+20},
    {0x1p+3, 0x1.2228cbc09df88p+33},
    {0x1.0631c464cce89p-1, 0x1.1343a0be7b623p-1},
    {0x1.0b0e647531eafp+0, 0x1.7ec5fe8d301a2p+0},
    {0x1.9237f77c33664p-2, 0x1.9d5a6a44fab54p-2},
    {0x1.622f2b4f29cccp+0, 0x1.4b742a0fb6802p+2},
    {0x1.7a51df60123cdp-1, 0x1.a98f0650a8607p-1},
    {0x1.a6ef0ebb68132p-1, 0x1.f0b98b8475b5ep-1},
    {0x1.79bd2bf82a639p-1, 0x1.a8b37574d19edp-1},
    {0x1.1d0d6d71f1b38p+0, 0x1.ca31690be9584p+0},
    {0x1.42ac41eb1bd54p-1, 0x1.5d1710cbe1513p-1},
    {0x1.501c2e9e1ad6cp-2, 0x1.56754a5c2d95cp-2},
    {0x1.81da76341144dp-2, 0x1.8b9f51f125ee8p-2},
    {0x1.c486ce95b3956p-1, 0x1.13d131660aa6bp+0},
    {0x1.590427c8572dep+0, 0x1.1532fc8502a26p+2},
    {0x1.528e6ec072e6p+0, 0x1.ec0eef6c27579p+1},
    {0x1.4c3c3424c2956p-1, 0x1.69860c7470dbep-1},
    {0x1.a80ae6f1c9b62p-1, 0x1.f2a6be474ac4dp-1},
    {0x1.12d93709dcf7ep-1, 0x1.22207b9fc719ap-1},
    {0x1.032a1ae252066p+0, 0x1.64c24cdae0d99p+0},
    {0x1.7738439dcaf7ep+0, 0x1.030f199716f8bp+3},
    {0x1.e551abf5563b8p-1, 0x1.37bf19c788a5fp+0},
    {0x1.fc2931e3d0596p-1, 0x1.55b23f598145fp+0},
    {0x1.752271437fb7fp+0, 0x1.eeb28e420ddadp+2},
    {0x1.cc53f2097bffp+0, 0x1.f5dfac58540a8p+5},
    {0x1.557eee16745d1p+0, 0x1.0391ae92e072ep+2},
    {0x1.61dffcec384c5p+0, 0x1.496773c304e35p+2},
    {0x1.b277498911b12p-1, 0x1.029cafec37e77p+0},
    {0x1.995c0438e526p-1, 0x1.d9d506f9a9afcp-1},
    {0x1.31c9f2d007a08p+0, 0x1.2648e38f0de6ap+1},
    {0x1.865463944a8d7p-2, 0x1.9075a0d854a9bp-2},
    {0x1.928fe12ab5d8ep+0, 0x1.e8f9def1af671p+3},
    {0x1.b92be5601ea8dp+0, 0x1.39d80d4c0c728p+5},
    {0x1.beef23af00c31p+0, 0x1.6993cb45ea5a3p+5},
    {0x1.6d2e86711acf4p+0, 0x1.a03dd8cafad5fp+2},
    {0x1.e3243b697b698p-1, 0x1.352181090e363p+0},
    {0x1.5014419edd0f7p+0, 0x1.d6c67e956cdccp+1},
    {0x1.0c06ff1e397bcp+0, 0x1.8239d51800f47p+0},
    {0x1.8c3e98542b0fbp+0, 0x1.a49963a36da7p+3},
    {0x1.51cff4edf57ffp+0, 0x1.e585e23bcf4f4p+1},
    {0x1.72addf25981f5p-2, 0x1.7b4aff2e2e04ap-2},
    {0x1.d3ce82e153038p-1, 0x1.23b24f19d2791p+0},
};
// The values don't run smoothly with t: about 8.2 at 2, about -1.7 near 2.16 and about 0.07 at 3.
// They are the function's own output at these points and say nothing about an angle, so a negative
// value for a positive t is expected here.
const SeriesBits kAsinRational[] = {  // t, asinRational(t)
    {0x1p-4, 0x1.5f4e705c3e69p-7},
    {0x1p-2, 0x1.82a4705ae6cbp-5},
    {0x1p-1, 0x1.c5831ac9accb2p-4},
    {0x1p+0, 0x1.f4e6a3d37ca5ap-2},
    {0x1p+1, 0x1.0784bb3761b2p+3},
    {0x1.8p+1, 0x1.0ec4767bc713ap-4},
    {0x1p+2, 0x1.977c50c7a691p+0},
    {0x1p+3, -0x1.39a6693872c69p-1},
    {0x1p+4, -0x1.61a62a4561a72p-3},
    {0x1p+6, 0x1.2b69ad8dc27bdp+1},
    {0x1p+8, 0x1.06d1d09a59adbp+5},
    {0x1p+10, 0x1.e7d2ef5476e39p+8},
    {0x1p+12, 0x1.dd36d2d0011c6p+12},
    {0x1p+16, 0x1.d9ce14c46886bp+20},
    {0x1.2be6e35233214p+9, 0x1.5551e15c6f77p+7},
    {0x1.246351caab166p+0, 0x1.69f6a529eb28dp-2},
    {0x1.14868d0fa29ep+1, -0x1.b93748cef7bafp+0},
    {0x1.3fd764dc7ebe8p-1, 0x1.39a62b02dc9d8p-3},
    {0x1.9371ac38e82adp+6, 0x1.67aaf35a1f01dp+2},
    {0x1.13d4dfa494b15p-1, 0x1.f7482676274d3p-4},
    {0x1.e8310efce89fp+5, 0x1.104d190cc4d1cp+1},
    {0x1.857fd68a86af6p+8, 0x1.26bc5a24f22aep+6},
    {0x1.139e6d89dc89p+7, 0x1.44533931ce8f1p+3},
    {0x1.9a03f4befef6fp+8, 0x1.458b1fde7b33fp+6},
    {0x1.b1cd41f484719p+4, 0x1.0780146ca0e19p-2},
    {0x1.71d21a9629281p+7, 0x1.1ad473f3de63ep+4},
    {0x1.ca5c450e1672cp+7, 0x1.a9753f983c853p+4},
    {0x1.b862ab7e81f2p+7, 0x1.8a3626f8d450ap+4},
    {0x1.07c88814b6a1ap+10, 0x1.02c0876b2141p+9},
    {0x1.333c4f9fdae6bp+10, 0x1.5da4e9447bd91p+9},
    {0x1.9001f678cb879p+11, 0x1.23e54f0418071p+12},
    {0x1.55d5206fdf844p+10, 0x1.afc4f0eff8014p+9},
    {0x1.9b3db80ae5f3bp-2, 0x1.54306caeb84f9p-4},
    {0x1.75e5489337242p+9, 0x1.06d8c802f1cbbp+8},
    {0x1.d9f94c2b5cf82p+2, -0x1.62a5daeaa23dp-1},
    {0x1.36908429fb063p+1, -0x1.fb961aa69512ep-2},
    {0x1.d86fd1306fed9p+8, 0x1.aca13dd249734p+6},
    {0x1.a6dd6ee963117p+5, 0x1.9626ec8c6284fp+0},
    {0x1.09a54ec7d5ae9p+3, -0x1.28cb4649e105ap-1},
    {0x1.78f31be3fdfcdp+5, 0x1.3dd686e6ce237p+0},
    {0x1.99c8ff496a479p+10, 0x1.35202028fb2dep+10},
    {0x1.54b2ea90cff3ep+6, 0x1.04c74d86e0ac3p+2},
    {0x1.41a362c8ec03bp+3, -0x1.c4ac29c9f13dap-2},
    {0x1.076eb8f5d3c3p+1, -0x1.e0d8a743fca65p+2},
};

// Stars of the sample sky's reference searches as stored integers, with the clamped haversine
// and the separation in arcminutes from the centre.
struct DistanceBits {
    // Degrees, passed to makeConeCentre as they are. The centre needs the exact double too,
    // because the last bit of a coordinate can change the haversine; the rows built with kE8ToDeg
    // depend on that.
    double centreRa, centreDec;
    // Units of 1e-8 degree, so 5671311573 is 56.71311573 degrees. Right ascensions go up to nearly
    // 36000000000, which is beyond 32 bits, hence the 64-bit type.
    int64_t raE8, decE8;
    // The haversine is the squared sine of half the separation, from 0 for the same point to 1 for
    // opposite points; the separation is in arcminutes. For a haversine of 1 the stored separation
    // is 0x1.517ffffffffffp+13, one unit in the last place below 10800, the 180 degrees it stands
    // for. The rounded result is what counts, not the ideal one.
    double haversine, separation;
};
// Each search lists its stars by growing haversine. The two north pole groups hold the same stars,
// yet their last digits differ: the cosine of the double for 90 degrees is about 6e-17 and not 0,
// so the right ascension of the centre still adds a trace. The groups at 0 and 360 differ for a
// like reason. Record 0 gives 2^-126 or so from the typed 3.14142312, -88.36287286, but exactly 0
// from its integers times kE8ToDeg. In the last row both points coincide on paper, 92.27 being 180
// - 87.73.
const DistanceBits kDistances[] = {
    // the start-up search: 56.75, 24.12, radius 0.35
    {56.75, 24.12, 5671311573, 2406609929, 0x1.4a4586a365814p-22, 0x1.e816ef14d6e4ep+1},
    {56.75, 24.12, 5666781532, 2419610520, 0x1.d2b45adea249ep-21, 0x1.9a452c1e68f7cp+2},
    {56.75, 24.12, 5668653538, 2401521754, 0x1.2516f13812059p-20, 0x1.cbcb82b9f3b82p+2},
    {56.75, 24.12, 5684067848, 2400125850, 0x1.ac6153b8441cdp-20, 0x1.15f041f4bebebp+3},
    {56.75, 24.12, 5673962325, 2428393595, 0x1.139ca3e03806ep-19, 0x1.3b47fa74d3b1p+3},
    {56.75, 24.12, 5679097078, 2428876571, 0x1.3164d179016e5p-19, 0x1.4be0e99c9f343p+3},
    {56.75, 24.12, 5692385834, 2420779837, 0x1.4ff9c71039df3p-19, 0x1.5c196538f6f03p+3},
    {56.75, 24.12, 5692385834, 2420779837, 0x1.4ff9c71039df3p-19, 0x1.5c196538f6f03p+3},
    {56.75, 24.12, 5694914611, 2418986433, 0x1.8360d9c4dc1c8p-19, 0x1.75c7d6cb5612dp+3},
    {56.75, 24.12, 5646318999, 2419107361, 0x1.77d11767da9c6p-18, 0x1.045433526feb9p+4},
    {56.75, 24.12, 5646911028, 2402668626, 0x1.7ca1e130e4348p-18, 0x1.05fdd1c6724d5p+4},
    {56.75, 24.12, 5677715419, 2382605756, 0x1.bcb703366fe58p-18, 0x1.1b3031549c9e1p+4},
    {56.75, 24.12, 5707020163, 2407882554, 0x1.bd49f65b488d7p-18, 0x1.1b5ef72affc56p+4},
    {56.75, 24.12, 5682487972, 2443546976, 0x1.0a3677ded3033p-17, 0x1.35dbdeba52cd2p+4},
    {56.75, 24.12, 5639494859, 2415033044, 0x1.0e9eb3856c3e5p-17, 0x1.3869c7f113ecfp+4},
    {56.75, 24.12, 5697432466, 2385987153, 0x1.183d8e28666eep-17, 0x1.3deaf917cec73p+4},
    {56.75, 24.12, 5700947319, 2386807207, 0x1.31c5485821d71p-17, 0x1.4c1568857da53p+4},
    // around record 0: 3.14142312, -88.36287286, radius 0.25
    {3.14142312, -88.36287286, 314142312, -8836287286, 0x1.0af74c1f0195ep-126, 0x1.b6d3568119b48p-51},
    {3.14142312, -88.36287286, 589144091, -8834930838, 0x1.05ef0e65ef0dap-21, 0x1.335bafb85d3edp+2},
    {3.14142312, -88.36287286, 9266533, -8832105619, 0x1.858460e0ea1a6p-21, 0x1.76cf985b4aee1p+2},
    {3.14142312, -88.36287286, 118516489, -8827165534, 0x1.daff8538ced98p-21, 0x1.9de64740bd3f7p+2},
    {3.14142312, -88.36287286, 510606173, -8848749134, 0x1.78f67ff0f42a2p-20, 0x1.04b9b2dbde201p+3},
    {3.14142312, -88.36287286, 35809126551, -8832590397, 0x1.cecf2ae264798p-20, 0x1.20e4461b2f6d1p+3},
    {3.14142312, -88.36287286, 35834838860, -8828625049, 0x1.04847dffe99e1p-19, 0x1.3286b28174058p+3},
    {3.14142312, -88.36287286, 427705563, -8818181303, 0x1.5b0743f00d57ap-19, 0x1.61c754795851dp+3},
    {3.14142312, -88.36287286, 33913198, -8853979564, 0x1.7a5db9f1268bep-19, 0x1.716837c1d176p+3},
    {3.14142312, -88.36287286, 1006187279, -8844475787, 0x1.bfa5c23a1f309p-19, 0x1.91ce87a2f150cp+3},
    {3.14142312, -88.36287286, 777683102, -8854561946, 0x1.f484f48967edbp-19, 0x1.a8df9c63615a9p+3},
    {3.14142312, -88.36287286, 929717342, -8853149407, 0x1.1ef6bdbd9e992p-18, 0x1.c6f6fda6d97e2p+3},
    {3.14142312, -88.36287286, 910372957, -8854298769, 0x1.29a748d556d1ap-18, 0x1.cf5c79ef398bep+3},
    // north pole: 0, 90, radius 1
    {0, 90, 14123307714, 8983233298, 0x1.1f57a2e440e1dp-19, 0x1.41ebb19462273p+3},
    {0, 90, 22095812877, 8967180032, 0x1.133ec5721fffdp-17, 0x1.3b125a75975f8p+4},
    {0, 90, 5839032642, 8954978131, 0x1.02f9d842791b8p-16, 0x1.b035bec8fe0ccp+4},
    {0, 90, 8630957901, 8948987114, 0x1.4c7c0ff78f9c5p-16, 0x1.e9b944c52bec8p+4},
    {0, 90, 26461363111, 8940820547, 0x1.bf755a271be29p-16, 0x1.1c0fb63b90d29p+5},
    {0, 90, 11147867050, 8931117072, 0x1.2f1c94538b9aap-15, 0x1.4aa357887d108p+5},
    {0, 90, 10593800854, 8925033481, 0x1.6703f48ca4453p-15, 0x1.67d6dbc9bfd55p+5},
    {0, 90, 15624659512, 8919754099, 0x1.9b5c7383ead94p-15, 0x1.812e29c41ea81p+5},
    {0, 90, 26820844417, 8916693367, 0x1.bb56d767513f8p-15, 0x1.8fdf30cd27647p+5},
    {0, 90, 6548387840, 8911236208, 0x1.f752f2a0ddeccp-15, 0x1.aa10f2968af41p+5},
    {0, 90, 29047429329, 8907925694, 0x1.0ec893fd22cfdp-14, 0x1.b9f4e83f1917dp+5},
    {0, 90, 5534829123, 8904326589, 0x1.245dbb51116b4p-14, 0x1.cb3b7cc8a87b5p+5},
    {0, 90, 5357974957, 8900396770, 0x1.3ce07b531b819p-14, 0x1.de1872f33ca1bp+5},
    // north pole, another RA: 123, 90, radius 1
    {123, 90, 14123307714, 8983233298, 0x1.1f57a2e440cbp-19, 0x1.41ebb194621a6p+3},
    {123, 90, 22095812877, 8967180032, 0x1.133ec5721ffbdp-17, 0x1.3b125a75975d3p+4},
    {123, 90, 5839032642, 8954978131, 0x1.02f9d842791bfp-16, 0x1.b035bec8fe0d1p+4},
    {123, 90, 8630957901, 8948987114, 0x1.4c7c0ff78f98ap-16, 0x1.e9b944c52be9bp+4},
    {123, 90, 26461363111, 8940820547, 0x1.bf755a271be69p-16, 0x1.1c0fb63b90d3dp+5},
    {123, 90, 11147867050, 8931117072, 0x1.2f1c94538b961p-15, 0x1.4aa357887d0dfp+5},
    {123, 90, 10593800854, 8925033481, 0x1.6703f48ca440bp-15, 0x1.67d6dbc9bfd32p+5},
    {123, 90, 15624659512, 8919754099, 0x1.9b5c7383ead25p-15, 0x1.812e29c41ea4dp+5},
    {123, 90, 26820844417, 8916693367, 0x1.bb56d7675142cp-15, 0x1.8fdf30cd2765ep+5},
    {123, 90, 6548387840, 8911236208, 0x1.f752f2a0ddec3p-15, 0x1.aa10f2968af3ep+5},
    {123, 90, 29047429329, 8907925694, 0x1.0ec893fd22d2dp-14, 0x1.b9f4e83f191a3p+5},
    {123, 90, 5534829123, 8904326589, 0x1.245dbb51116bbp-14, 0x1.cb3b7cc8a87bap+5},
    {123, 90, 5357974957, 8900396770, 0x1.3ce07b531b822p-14, 0x1.de1872f33ca22p+5},
    // south pole: 0, -90, radius 5
    {0, -90, 20172630918, -8988966316, 0x1.f1be53c667e15p-21, 0x1.a7b186f6290c9p+2},
    {0, -90, 7208968843, -8847516488, 0x1.735124975c145p-13, 0x1.6df5dea96e217p+6},
    {0, -90, 16108078621, -8783343509, 0x1.76c9de961d203p-12, 0x1.03fcdfc0c5574p+7},
    {0, -90, 31171606083, -8733874301, 0x1.1ab8eee8ac73cp-11, 0x1.3f59d092542aep+7},
    {0, -90, 34088429474, -8694170987, 0x1.755a34e21798ap-11, 0x1.6efeac3c338d7p+7},
    {0, -90, 1525541664, -8661142191, 0x1.ca5311f70c9d5p-11, 0x1.96a11e71db0e2p+7},
    {0, -90, 28500168667, -8628465363, 0x1.13796c13de941p-10, 0x1.bdd770c3b779ap+7},
    {0, -90, 34091001236, -8598332620, 0x1.41f37ba154b8fp-10, 0x1.e20038194c007p+7},
    {0, -90, 8445244248, -8567788482, 0x1.74c0d1e79ec07p-10, 0x1.0353b06d1ab59p+8},
    {0, -90, 3175146734, -8540715907, 0x1.a4e2ec2bc7539p-10, 0x1.139209642ccffp+8},
    {0, -90, 14902890013, -8517328177, 0x1.d0d111f44827fp-10, 0x1.219a645af36bdp+8},
    // across RA 0: 359.9, 10, radius 0.5
    {359.9, 10, 35996843248, 1008868579, 0x1.fb355cae7701bp-21, 0x1.abb3f2fd70e28p+2},
    {359.9, 10, 35976656043, 989333798, 0x1.24db0ffa07b6fp-19, 0x1.44fe933b2a2ccp+3},
    {359.9, 10, 35993807460, 1018041663, 0x1.5b10f16890aacp-19, 0x1.61cc43457d924p+3},
    {359.9, 10, 35999894633, 980156236, 0x1.f3993eee470c3p-19, 0x1.a87b859f1f407p+3},
    {359.9, 10, 35997004900, 1023413429, 0x1.307641e4b43c3p-18, 0x1.d4a1767912ce1p+3},
    {359.9, 10, 35966049156, 1012923173, 0x1.7190b855e1768p-18, 0x1.022795c55988cp+4},
    {359.9, 10, 10844544, 981681586, 0x1.82f920b400e3ep-18, 0x1.082a28a1f0f21p+4},
    {359.9, 10, 35964798700, 988123825, 0x1.82fce2147540dp-18, 0x1.082b70c4d4f05p+4},
    {359.9, 10, 11603181, 976817826, 0x1.fa226da820d9ap-18, 0x1.2e1c930ceffdfp+4},
    {359.9, 10, 19659443, 987026960, 0x1.0519b66406559p-17, 0x1.32de82e77a73ap+4},
    {359.9, 10, 16180880, 1020344979, 0x1.1387f551b7ea8p-17, 0x1.3b3c3b21d2d5dp+4},
    {359.9, 10, 35959343902, 986234084, 0x1.196d56fdb153ap-17, 0x1.3e971aea9b201p+4},
    {359.9, 10, 17303782, 979790674, 0x1.213afd3b12139p-17, 0x1.42fa195b76a1bp+4},
    {359.9, 10, 35978092996, 967831921, 0x1.2b9703a2b16f5p-17, 0x1.48b5cde6e6847p+4},
    {359.9, 10, 35958853985, 980812292, 0x1.4ea0e77d74fecp-17, 0x1.5b66aaef22e6fp+4},
    {359.9, 10, 1408505, 961452413, 0x1.9bfd853b7aa18p-17, 0x1.8178f05339635p+4},
    {359.9, 10, 35985777352, 959689356, 0x1.a3a5ef11618bcp-17, 0x1.8509d5da6fc79p+4},
    {359.9, 10, 35998565416, 1042067058, 0x1.d65ab65c2b6a7p-17, 0x1.9bdf4a66d7b43p+4},
    {359.9, 10, 35945689575, 1001156966, 0x1.e6e874fbf28b1p-17, 0x1.a30eacd94bbd8p+4},
    {359.9, 10, 35952895531, 974004948, 0x1.011136de6fb9p-16, 0x1.ae9d3f2a71b39p+4},
    {359.9, 10, 5505466, 954212449, 0x1.29b114890d165p-16, 0x1.cf645d1ea1112p+4},
    {359.9, 10, 35969996135, 955653300, 0x1.2cead812c9f3ep-16, 0x1.d1e555c413b2ep+4},
    // RA 0: 0, 0, radius 5
    {0, 0, 35998106392, 921605, 0x1.22209b2fae876p-25, 0x1.437a15d7ba357p+0},
    {0, 0, 129942544, -5430355, 0x1.0e2042968f07ep-13, 0x1.38225f26fc24dp+6},
    {0, 0, 153255237, -120156440, 0x1.2ec940f9681c8p-12, 0x1.d35c83191e3d7p+6},
    {0, 0, 35849733441, -173862649, 0x1.a594cd1fb8291p-12, 0x1.13be12d70c573p+7},
    {0, 0, 35918709503, 256362500, 0x1.20b833394eb13p-11, 0x1.42b881e2a7414p+7},
    {0, 0, 35764256885, 184503169, 0x1.65a6a8d9f84a3p-11, 0x1.673171ad362fap+7},
    {0, 0, 233790061, 226775633, 0x1.a755e750ef0e8p-11, 0x1.86cbb1a2f7b0fp+7},
    {0, 0, 35690598882, -170703462, 0x1.f24a3be88ee3p-11, 0x1.a7fe3d054bb53p+7},
    {0, 0, 230933617, 299915820, 0x1.1dd58afd97d64p-10, 0x1.c626902058d14p+7},
    {0, 0, 35921617928, -395743752, 0x1.44c3b2c2cd3ep-10, 0x1.e41a64f380d2cp+7},
    {0, 0, 422193995, 56406988, 0x1.6a04513aa8874p-10, 0x1.ff205c98141fep+7},
    {0, 0, 327264790, 298350471, 0x1.871ff607f338dp-10, 0x1.09a4cfc4d2f2cp+8},
    {0, 0, 35766855095, 402100242, 0x1.aee092b95276p-10, 0x1.16d2e033e7c65p+8},
    {0, 0, 35538040542, -140853529, 0x1.d1471103acd81p-10, 0x1.21bf29d1c173p+8},
    // RA 360: 360, 0, radius 5
    {360, 0, 35998106392, 921605, 0x1.22209b2fb03cbp-25, 0x1.437a15d7bb294p+0},
    {360, 0, 129942544, -5430355, 0x1.0e2042968f061p-13, 0x1.38225f26fc23cp+6},
    {360, 0, 153255237, -120156440, 0x1.2ec940f968211p-12, 0x1.d35c83191e40fp+6},
    {360, 0, 35849733441, -173862649, 0x1.a594cd1fb8223p-12, 0x1.13be12d70c55p+7},
    {360, 0, 35918709503, 256362500, 0x1.20b833394eb2p-11, 0x1.42b881e2a741cp+7},
    {360, 0, 35764256885, 184503169, 0x1.65a6a8d9f84bep-11, 0x1.673171ad36308p+7},
    {360, 0, 233790061, 226775633, 0x1.a755e750ef12ap-11, 0x1.86cbb1a2f7b2ep+7},
    {360, 0, 35690598882, -170703462, 0x1.f24a3be88ee5p-11, 0x1.a7fe3d054bb6p+7},
    {360, 0, 230933617, 299915820, 0x1.1dd58afd97d43p-10, 0x1.c626902058cfbp+7},
    {360, 0, 35921617928, -395743752, 0x1.44c3b2c2cd3e8p-10, 0x1.e41a64f380d31p+7},
    {360, 0, 422193995, 56406988, 0x1.6a04513aa8861p-10, 0x1.ff205c98141f2p+7},
    {360, 0, 327264790, 298350471, 0x1.871ff607f3394p-10, 0x1.09a4cfc4d2f2ep+8},
    {360, 0, 35766855095, 402100242, 0x1.aee092b95273cp-10, 0x1.16d2e033e7c59p+8},
    {360, 0, 35538040542, -140853529, 0x1.d1471103acda3p-10, 0x1.21bf29d1c173bp+8},
    {314142312 * kE8ToDeg, -8836287286 * kE8ToDeg, 314142312, -8836287286, 0x0p+0, 0x0p+0},  // record 0 from its own position
    {28.14, -29.44, 20813999999, 2944000001, 0x1p+0, 0x1.517ffffffffffp+13},  // near-opposite: 1 + 2^-52 before the clamp
    {118.22, 87.73, 29822000000, 9227000000, 0x0p+0, 0x0p+0},  // damaged declination 92.27: below 0 before the clamp
};

// ---- checks -------------------------------------------------------------------------------

std::string hex(double v) {
    // The longest finite double in this form takes 22 characters, as in a sign, 1, a point, 13
    // digits, p, a sign and four exponent digits. The buffer therefore can't be too short, and the
    // error code of to_chars needs no check.
    char text[40];
    // to_chars writes no terminating zero, so the end pointer it returns sets the length of the
    // string. Hexadecimal shows the exact value, where a rounded decimal could print two different
    // doubles alike. The text has no 0x prefix, so that must be added before a printed value is
    // pasted into a table.
    return std::string(text, std::to_chars(text, text + sizeof text, v, std::chars_format::hex).ptr);
}

// Returns an AssertionResult and not a bool so that EXPECT_TRUE prints both values on a mismatch,
// and callers can add which row and lane it was. A failed expectation doesn't end the test, so one
// run reports every row that moved.
testing::AssertionResult hasBits(double actual, double expected) {
    // Comparing the integers behind the doubles is stricter than ==, which holds for 0 and -0. The
    // tables contain both zeros, and a sine that lost the sign of -0 would pass with ==. No
    // tolerance is allowed, as a single changed bit is what these tests look for.
    if (std::bit_cast<uint64_t>(actual) == std::bit_cast<uint64_t>(expected)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << hex(actual) << ", expected " << hex(expected);
}

// The vector widths: the generic code for two and four lanes, and the code compiled for AVX2
// where this processor runs it, as the search does.
std::vector<VectorWidth> widthsHere() {
    // Width two goes in unconditionally, so every processor tests at least one vector path besides
    // the scalar code.
    std::vector<VectorWidth> widths = {VectorWidth::Two};
    // Running the AVX2 code on a processor without it would end the program with an illegal
    // instruction. The width is added only after the search's own query has reported it, and where
    // it hasn't, the distance test still passes with width two alone.
    if (widestVectors() == VectorWidth::Four) widths.push_back(VectorWidth::Four);
    return widths;
}

// Results leave the AVX2 code through memory, in plain arrays that have the same layout for code
// compiled with and without AVX2. A struct of vectors would bring back the change of calling
// convention that the next function avoids.
struct SinCosAsin {
    double sinX[4], cosX[4], asinX[4];
};

// Four lanes loaded, computed and stored in one inlined body: no vector is passed to a call from
// code compiled for AVX2 (which would change the calling convention), as in starDistances.
[[gnu::always_inline]] inline void sinCosAsinOfFour(const double* x, const double* asinArgument, SinCosAsin& out) {
    // Both pointers must lead to four readable doubles, as a whole vector is copied from each. The
    // copy through memcpy accepts the ordinary alignment of a double array; reading through a cast
    // pointer would assume the stricter alignment of the vector type.
    Doubles4 v, a;
    std::memcpy(&v, x, sizeof v);
    std::memcpy(&a, asinArgument, sizeof a);
    // The three functions take separate inputs: v goes to sine and cosine, a only to the arcsine.
    // Angles in v may be far outside [-1, 1], which is why the arcsine can't share them.
    const Doubles4 s = skySin(v), c = skyCos(v), asinA = skyAsin(a);
    // Stores need no alignment either, so SinCosAsin can stay an ordinary local variable of the
    // caller. Lane l of each vector ends up at index l of its array, the order the checks rely on.
    std::memcpy(out.sinX, &s, sizeof s);
    std::memcpy(out.cosX, &c, sizeof c);
    std::memcpy(out.asinX, &asinA, sizeof asinA);
}

#if defined(__x86_64__)
// The same templates compiled for AVX2, as starDistances' four-lane path is.
[[gnu::target("avx2")]] void onAvx2(const double* x, const double* asinArgument, SinCosAsin& out) {
    // The body is forced inline so that it is compiled here, with AVX2 enabled. As an ordinary
    // call it would be a separate function built for the basic target, and the test would repeat
    // the generic code. The caller must make sure the processor has AVX2 first.
    sinCosAsinOfFour(x, asinArgument, out);
}
#endif

// Row i + l of the table in lane l, for every i: each row in every lane, beside other rows.
template <class D>
void expectLanesHaveTheBits() {
    // The lane count comes from the vector type, so the same body serves Doubles2 and Doubles4.
    constexpr int lanes = skytrig::kLanes<D>;
    const size_t n = std::size(kSinCos), m = std::size(kAsin);
    // Runs for as many steps as the longer table has rows, while the remainder wraps the shorter
    // one. With tables of 5 and 3 rows, step 4 on four lanes would load rows 4, 0, 1, 2 of the
    // first and 1, 2, 0, 1 of the second. Stopping at the shorter length would leave rows of the
    // longer one out of some lanes.
    for (size_t i = 0; i < std::max(n, m); ++i) {
        D x, a;
        // The comma joins both assignments into the loop's one statement. The row is chosen by (i
        // + l) % n or % m, and the expectations below must repeat exactly this index, or a lane
        // would be compared with another row's result.
        for (int l = 0; l < lanes; ++l) x[l] = kSinCos[(i + l) % n].x, a[l] = kAsin[(i + l) % m].x;
        // One call takes a whole mixed vector: small, far and zero arguments may sit side by side.
        // If the code picked a formula for the vector as a whole from one of its lanes, another
        // lane would get wrong bits here.
        const D s = skySin(x), c = skyCos(x), asinA = skyAsin(a);
        for (int l = 0; l < lanes; ++l) {
            // The message gives the lane count and the argument in hexadecimal, enough to find the
            // row in the table by its x without knowing i or l.
            EXPECT_TRUE(hasBits(s[l], kSinCos[(i + l) % n].sinX)) << lanes << " lanes, sin " << hex(x[l]);
            EXPECT_TRUE(hasBits(c[l], kSinCos[(i + l) % n].cosX)) << lanes << " lanes, cos " << hex(x[l]);
            EXPECT_TRUE(hasBits(asinA[l], kAsin[(i + l) % m].asinX)) << lanes << " lanes, asin " << hex(a[l]);
        }
    }
}

// The scalar pass comes first and sets the baseline: if it fails too, the arithmetic itself has
// changed, while a failure in the lanes alone points to the vector forms. Both are held to the
// same stored bits, so scalar and vector results can't drift apart together or separately.
TEST(ExactBits, SinCosAndArcSine) {
    for (const SinCosBits& c : kSinCos) {
        EXPECT_TRUE(hasBits(skySin(c.x), c.sinX)) << "sin " << hex(c.x);
        EXPECT_TRUE(hasBits(skyCos(c.x), c.cosX)) << "cos " << hex(c.x);
    }
    // A loop of its own, since the arcsine table has other arguments and another length.
    for (const AsinBits& c : kAsin) EXPECT_TRUE(hasBits(skyAsin(c.x), c.asinX)) << "asin " << hex(c.x);
    expectLanesHaveTheBits<Doubles2>();
    // Four lanes run here on any processor, because this function isn't compiled for AVX2 and the
    // compiler splits the vector into what the basic target offers. The real AVX2 instructions
    // need the separate test below.
    expectLanesHaveTheBits<Doubles4>();
}

#if defined(__x86_64__)
// The same tables and the same expected bits as for the generic code, this time through onAvx2.
// Different instructions must not lead to different rounding: a multiply and add fused into one
// step, for example, would round once instead of twice and show up here.
TEST(ExactBits, SinCosAndArcSineCompiledForAvx2) {
    // The skip returns from the test, so it has to stand before the first call of onAvx2. Such a
    // processor reports the test as skipped rather than passed, and the search's own query
    // decides, not a second check that might disagree with it.
    if (widestVectors() != VectorWidth::Four) GTEST_SKIP() << "this processor has no AVX2";
    const size_t n = std::size(kSinCos), m = std::size(kAsin);
    for (size_t i = 0; i < std::max(n, m); ++i) {
        // Ordinary arrays, not Doubles4: this function is built without AVX2, and a vector passed
        // from here into AVX2 code would cross two calling conventions. Only pointers are handed
        // over.
        double x[4], a[4];
        // Indexes wrap as in expectLanesHaveTheBits, so over the whole loop each row passes
        // through each of the four lanes.
        for (int l = 0; l < 4; ++l) x[l] = kSinCos[(i + l) % n].x, a[l] = kAsin[(i + l) % m].x;
        SinCosAsin out;
        // out is left uninitialised because onAvx2 fills all twelve values. The call must come
        // before any of them is read.
        onAvx2(x, a, out);
        for (int l = 0; l < 4; ++l) {
            EXPECT_TRUE(hasBits(out.sinX[l], kSinCos[(i + l) % n].sinX)) << "sin " << hex(x[l]);
            EXPECT_TRUE(hasBits(out.cosX[l], kSinCos[(i + l) % n].cosX)) << "cos " << hex(x[l]);
            EXPECT_TRUE(hasBits(out.asinX[l], kAsin[(i + l) % m].asinX)) << "asin " << hex(a[l]);
        }
    }
}
#endif

// The vector counterpart of the scalar kernel loop in the test below. It calls the kernels
// directly, with no reduction of the argument in front, since that would bring x back into the
// range where the high terms don't show.
template <class D>
void expectKernelLanes() {
    const size_t n = std::size(kKernels);
    for (size_t i = 0; i < n; ++i) {
        D x, y;
        // x and y must come from the same row, as the tail belongs to its own x. Rows without and
        // with a tail alternate in the table, so neighbouring lanes have both kinds; a tail
        // applied to the wrong lane would change the low bits at, say, x = 2.
        for (int l = 0; l < skytrig::kLanes<D>; ++l) x[l] = kKernels[(i + l) % n].x, y[l] = kKernels[(i + l) % n].y;
        // Both kernels get the same pair. For x = 2 the tail leaves the sine as it is and moves
        // the last digit of the cosine from ...8771 to ...87714, so the cosine is the one that
        // shows a dropped tail there.
        const D s = skytrig::sinKernel(x, y), c = skytrig::cosKernel(x, y);
        for (int l = 0; l < skytrig::kLanes<D>; ++l) {
            EXPECT_TRUE(hasBits(s[l], kKernels[(i + l) % n].sinKernel)) << skytrig::kLanes<D> << " lanes, sin kernel " << hex(x[l]);
            EXPECT_TRUE(hasBits(c[l], kKernels[(i + l) % n].cosKernel)) << skytrig::kLanes<D> << " lanes, cos kernel " << hex(x[l]);
        }
    }
}

// Works on the building blocks under skySin, skyCos and skyAsin. If this test fails while the
// tests of the full functions pass, a coefficient or the order of evaluation has changed in a way
// that their arguments are too small to reveal.
TEST(ExactBits, PolynomialsBeyondTheirRangesPinEveryCoefficient) {
    // Scalar first, both kernels on every row. The message prints x and y, because two rows share
    // each x and the tail alone tells them apart.
    for (const KernelBits& k : kKernels) {
        EXPECT_TRUE(hasBits(skytrig::sinKernel(k.x, k.y), k.sinKernel)) << "sin kernel " << hex(k.x) << " " << hex(k.y);
        EXPECT_TRUE(hasBits(skytrig::cosKernel(k.x, k.y), k.cosKernel)) << "cos kernel " << hex(k.x) << " " << hex(k.y);
    }
    // The vector kernels are instantiated from the type given here, and both widths must agree
    // with the scalar bits just checked.
    expectKernelLanes<Doubles2>();
    expectKernelLanes<Doubles4>();
    for (const SeriesBits& s : kAsinNearZero) {
        EXPECT_TRUE(hasBits(skytrig::asinNearZero(s.x), s.value)) << "asin series " << hex(s.x);
        // Both lanes get the same x, so this checks that the series gives the scalar bits when
        // evaluated on a vector. It doesn't mix arguments; the lanes of the full arcsine do that
        // elsewhere.
        const Doubles2 v = skytrig::asinNearZero(Doubles2{s.x, s.x});
        // Lane 1 is compared rather than lane 0, as it is the one that would differ if only the
        // first lane were computed.
        EXPECT_TRUE(hasBits(v[1], s.value)) << "2 lanes, asin series " << hex(s.x);
    }
    // The argument is handed over as t directly, without the step that skyAsin would take to get
    // from its own argument to this one. This table is checked with the scalar form.
    for (const SeriesBits& s : kAsinRational) EXPECT_TRUE(hasBits(skytrig::asinRational(s.x), s.value)) << "asin fit " << hex(s.x);
}

// Follows one star at a time through the scalar functions and then through starDistances. Both
// must give the stored bits, so a search may mix whole vectors with a scalar remainder and a
// star's distance won't depend on where it falls in the list.
TEST(ExactBits, HaversinesAndSeparationsOfTheReferenceSearches) {
    for (const DistanceBits& d : kDistances) {
        // Built anew for each row, since the centre changes between groups. The scalar haversine
        // and every call of starDistances for the row share it, so a difference between them can't
        // come from the centre.
        const ConeCentre centre = makeConeCentre(d.centreRa, d.centreDec);
        // The integers are far below 2^53, so the cast to double is exact and the multiplication
        // rounds once. Dividing by 1e8 instead could round differently and change the last bits of
        // some haversines. The stored results belong to this form of the conversion.
        const double raDeg = static_cast<double>(d.raE8) * kE8ToDeg, decDeg = static_cast<double>(d.decE8) * kE8ToDeg;
        // The centre appears in hexadecimal and the star as its stored integers, so the label
        // matches a row exactly even where two groups share the same stars.
        const std::string star = "centre " + hex(d.centreRa) + " " + hex(d.centreDec) + ", star " +
                                 std::to_string(d.raE8) + " " + std::to_string(d.decE8);
        // The clamp to [0, 1] is included in what is compared. The near-opposite row reaches 1 +
        // 2^-52 without it and the damaged declination falls below 0, and both have to come out as
        // exactly 1 and 0.
        const double h = coneHaversine(centre, raDeg, decDeg);
        EXPECT_TRUE(hasBits(h, d.haversine)) << star;
        // Takes the stored haversine and not h, so the two functions are judged separately. With
        // h, one wrong bit in the haversine would also appear as a failure of the separation and
        // hide where the change is.
        EXPECT_TRUE(hasBits(separationArcmin(d.haversine), d.separation)) << star;
        // On vectors: the star alone (the scalar tail of starDistances) and in every lane.
        for (VectorWidth width : widthsHere()) {
            // With four stars, width two makes two full vectors and width four makes one, so
            // nothing is left for the scalar remainder. With one star no vector is filled at
            // either width.
            for (size_t count : {1, 4}) {
                // The round brackets mean count copies of the value. Curly brackets would be read
                // as a list of elements instead. Copies of one star are enough, because each lane
                // then has the same expected bits.
                const std::vector<double> ra(count, raDeg), dec(count, decDeg);
                // starDistances writes through bare pointers, so both vectors need their full size
                // beforehand. They start at zero, which makes a lane that was never written fail
                // on any row whose expected value isn't 0.
                std::vector<double> haversines(count), separations(count);
                // The width is passed explicitly so that the narrower code is tested even on a
                // processor that could run the wider one. The input arrays hold degrees, already
                // converted from the stored integers.
                starDistances(centre, ra.data(), dec.data(), count, haversines.data(), separations.data(), width);
                for (size_t i = 0; i < count; ++i) {
                    // Both outputs are compared for every position, so an error in a single lane
                    // can't hide behind the others. The cast to int is needed because the width is
                    // a scoped enumeration, which has no conversion to text of its own.
                    EXPECT_TRUE(hasBits(haversines[i], d.haversine)) << "width " << static_cast<int>(width) << ", " << star;
                    EXPECT_TRUE(hasBits(separations[i], d.separation)) << "width " << static_cast<int>(width) << ", " << star;
                }
            }
        }
    }
}

}  // namespace
