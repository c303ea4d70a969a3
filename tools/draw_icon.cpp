// Draws the program icon (a ruled catalogue card with a reticle in a rounded frame) at the
// nine sizes of IDI_APP and writes them as one .ico of 32-bit PNG images with alpha.
//
//   malvoran-draw-icon OUTPUT.ico [PNG_FOLDER]   (PNG_FOLDER: also write icon-<size>.png there)
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "guarded_main.h"  // beside this file: the program is built without the project include path

namespace {

constexpr int kSizesPx[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};

struct Rgba {
    float r, g, b, a;  // straight (not premultiplied) colour, 0 to 1
};

Rgba colour(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

const Rgba kFrame = colour(112, 30, 74);     // dark red-violet
const Rgba kCard = colour(250, 243, 224);    // cream
const Rgba kRule = colour(176, 196, 206);    // pale blue-grey ruling
const Rgba kMargin = colour(214, 128, 146);  // the card's vertical margin line
const Rgba kReticle = colour(18, 88, 92);    // dark teal
const Rgba kDot = colour(150, 30, 90);       // red-violet centre dot

// Signed distance to a rounded square centred at (0.5, 0.5) with half-side h and corner
// radius r, all in units of the icon's side.
float roundedSquareDistance(float x, float y, float h, float r) {
    const float qx = std::fabs(x - 0.5f) - (h - r);
    const float qy = std::fabs(y - 0.5f) - (h - r);
    const float ox = std::fmax(qx, 0.0f), oy = std::fmax(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
}

// The colour of one sample point, or transparent. px is one pixel in icon units, so that thin
// strokes never get thinner than about a pixel at the small sizes.
Rgba sample(float x, float y, float px, int sizePx) {
    // The outer edge and the frame's inner edge fall on whole pixels, so that the small sizes
    // get crisp edges instead of half-covered rows.
    const float half = 0.5f - std::round(0.02f * sizePx) * px;
    const float corner = 0.17f;
    const float frame = std::fmax(std::round(0.075f * sizePx), 2.0f) * px;
    if (roundedSquareDistance(x, y, half, corner) > 0) return {0, 0, 0, 0};
    if (roundedSquareDistance(x, y, half - frame, std::fmax(corner - frame, 0.02f)) > 0) return kFrame;

    // Reticle: a circle with four cross-hair arms that stop short of the centre.
    const float cx = 0.57f, cy = 0.55f, radius = 0.25f;
    const float stroke = std::fmax(0.045f, 1.2f * px);
    const float dx = x - cx, dy = y - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float dotRadius = std::fmax(0.055f, 1.3f * px);
    if (d <= dotRadius) return kDot;
    if (std::fabs(d - radius) <= stroke / 2) return kReticle;
    const float gap = std::fmax(radius * 0.38f, dotRadius + 1.5f * px);
    const float reach = radius + 0.09f;
    const float arm = stroke * 0.8f;
    if (std::fabs(dy) <= arm / 2 && std::fabs(dx) >= gap && std::fabs(dx) <= reach) return kReticle;
    if (std::fabs(dx) <= arm / 2 && std::fabs(dy) >= gap && std::fabs(dy) <= reach) return kReticle;

    // Ruled card: horizontal rules (fewer at the smallest sizes) and one margin line.
    const float rule = std::fmax(0.012f, 0.8f * px);
    const float marginX = 0.25f;
    if (std::fabs(x - marginX) <= rule / 2) return kMargin;
    const int rules = sizePx < 32 ? 3 : 6;
    for (int i = 0; i < rules; ++i) {
        const float ry = 0.24f + (0.62f * (i + 1)) / (rules + 1);
        if (std::fabs(y - ry) <= rule / 2) return kRule;
    }
    return kCard;
}

// RGBA pixels, averaged over 8 x 8 samples per pixel.
std::vector<uint8_t> drawIcon(int sizePx) {
    constexpr int kSub = 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(sizePx) * sizePx * 4);
    const float px = 1.0f / sizePx;
    for (int y = 0; y < sizePx; ++y) {
        for (int x = 0; x < sizePx; ++x) {
            float r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba c = sample((x + (sx + 0.5f) / kSub) * px, (y + (sy + 0.5f) / kSub) * px, px, sizePx);
                    r += c.r * c.a; g += c.g * c.a; b += c.b * c.a; a += c.a;
                }
            uint8_t* out = &pixels[(static_cast<size_t>(y) * sizePx + x) * 4];
            const float n = kSub * kSub;
            out[3] = static_cast<uint8_t>(std::lround(a / n * 255));
            if (a > 0) {
                out[0] = static_cast<uint8_t>(std::lround(r / a * 255));
                out[1] = static_cast<uint8_t>(std::lround(g / a * 255));
                out[2] = static_cast<uint8_t>(std::lround(b / a * 255));
            }
        }
    }
    return pixels;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBe32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    putBe32(png, crc32(typed.data(), typed.size()));
}

// A PNG (8-bit RGBA, no filtering) whose zlib stream uses stored blocks: no compressor needed.
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, int sizePx) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < sizePx; ++y) {
        raw.push_back(0);  // filter type None
        const uint8_t* row = &rgba[static_cast<size_t>(y) * sizePx * 4];
        raw.insert(raw.end(), row, row + sizePx * 4);
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(n)); zlib.push_back(static_cast<uint8_t>(n >> 8));
        zlib.push_back(static_cast<uint8_t>(~n)); zlib.push_back(static_cast<uint8_t>(~n >> 8));
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) break;
    }
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t byte : raw) { s1 = (s1 + byte) % 65521; s2 = (s2 + s1) % 65521; }
    putBe32(zlib, (s2 << 16) | s1);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    putBe32(header, sizePx); putBe32(header, sizePx);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});
    return png;
}

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

static int runTool(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: malvoran-draw-icon OUTPUT.ico [PNG_FOLDER]\n");
        return 2;
    }
    constexpr size_t kCount = std::size(kSizesPx);
    std::array<std::vector<uint8_t>, kCount> pngs;
    for (size_t i = 0; i < kCount; ++i) {
        pngs[i] = encodePng(drawIcon(kSizesPx[i]), kSizesPx[i]);
        if (argc == 3) {
            const std::string path = std::string(argv[2]) + "/icon-" + std::to_string(kSizesPx[i]) + ".png";
            if (!writeFile(path, pngs[i])) {
                std::fprintf(stderr, "malvoran-draw-icon: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    // ICONDIR, then one 16-byte ICONDIRENTRY per image, then the images; 256 is written as 0.
    std::vector<uint8_t> ico;
    putLe(ico, 0, 2); putLe(ico, 1, 2); putLe(ico, kCount, 2);
    uint32_t offset = static_cast<uint32_t>(6 + 16 * kCount);
    for (size_t i = 0; i < kCount; ++i) {
        ico.push_back(static_cast<uint8_t>(kSizesPx[i] & 0xFF));
        ico.push_back(static_cast<uint8_t>(kSizesPx[i] & 0xFF));
        ico.push_back(0); ico.push_back(0);     // no palette, reserved
        putLe(ico, 1, 2); putLe(ico, 32, 2);  // planes, bits per pixel
        putLe(ico, static_cast<uint32_t>(pngs[i].size()), 4);
        putLe(ico, offset, 4);
        offset += static_cast<uint32_t>(pngs[i].size());
    }
    for (const std::vector<uint8_t>& png : pngs) ico.insert(ico.end(), png.begin(), png.end());
    if (!writeFile(argv[1], ico)) {
        std::fprintf(stderr, "malvoran-draw-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    return runGuarded("malvoran-draw-icon", [&] { return runTool(argc, argv); });
}
