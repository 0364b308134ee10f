#include "platform/graphics/BoxFilterScaler.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// 16.16 fixed point, as the image backend keeps weights and positions.
using Fixed = int32_t;
constexpr Fixed kFixedOne = 1 << 16;

// A double in 16.16, rounded to nearest (ties to even), as Cairo converts.
Fixed fixedFromDouble(double value) { return Fixed(std::nearbyint(value * 65536.0)); }

// Cairo's box kernel of width r (r >= 1) over one source pixel centred at x.
double boxKernel(double x, double r) {
    return std::max(0.0, std::min(std::min(r, 1.0), std::min((r + 1) / 2 - x, (r + 1) / 2 + x)));
}

// One side of the filter: `taps` weights for each of 2^phaseBits phases of
// the sampling position, each phase's weights summing to one exactly. The
// order of the operations and the truncations are Cairo's: the weights
// depend on them to the last bit.
struct Kernel {
    // Two or three taps at the scales drawn here.
    static constexpr int kMaxTaps = 3;
    int taps = 0;
    int phaseBits = 0;
    std::vector<Fixed> weights;  // phase-major

    explicit Kernel(double r) {
        taps = int(std::ceil(r + 1));
        if (taps > 1)
            while (r * double(1 << phaseBits) <= 128.0) ++phaseBits;
        const int phases = 1 << phaseBits;
        weights.resize(size_t(phases) * size_t(taps));
        const double step = 1.0 / phases;
        for (int phase = 0; phase < phases; ++phase) {
            Fixed* w = &weights[size_t(phase) * size_t(taps)];
            const double frac = (phase + .5) * step;
            const double first = std::ceil(frac - taps / 2.0 - 0.5) - frac + 0.5;
            double total = 0;
            for (int j = 0; j < taps; ++j) {
                const double v = boxKernel(first + j, r);
                total += v;
                w[j] = Fixed(v * 65536.0);
            }
            total = 1 / total;
            Fixed sum = 0;
            for (int j = 0; j < taps; ++j) {
                w[j] = Fixed(double(w[j]) * total);
                sum += w[j];
            }
            w[taps / 2] += kFixedOne - sum;
        }
    }

    bool fitsSixteenBits() const {
        return std::all_of(weights.begin(), weights.end(), [](Fixed w) { return w >= 0 && w < kFixedOne; });
    }
};

// The backend's affine transform (destination pixel to source pixel), 16.16.
struct Transform {
    Fixed m[2][3] = {};

    // The point (x, y) of 16.16 coordinates, rounded as the backend rounds.
    void apply(Fixed x, Fixed y, Fixed& outX, Fixed& outY) const {
        int64_t whole[2], part[2];
        for (int i = 0; i < 2; ++i) {
            whole[i] = int64_t(m[i][0]) * (x >> 16) + int64_t(m[i][1]) * (y >> 16) + int64_t(m[i][2]);
            part[i] = int64_t(m[i][0]) * (x & 0xFFFF) + int64_t(m[i][1]) * (y & 0xFFFF);
        }
        outX = Fixed(whole[0] + ((part[0] + 0x8000) >> 16));
        outY = Fixed(whole[1] + ((part[1] + 0x8000) >> 16));
    }
};

// The transform Cairo hands the backend for a pattern matrix that only
// scales: rounded to 16.16, then its translation corrected (at most five
// times) so that the centre of the drawn rectangle maps where the exact
// matrix maps it.
Transform backendTransform(double xx, double yy, double centreX, double centreY) {
    Transform t;
    t.m[0][0] = fixedFromDouble(xx);
    t.m[1][1] = fixedFromDouble(yy);
    const double inverseX = 1. / xx, inverseY = 1. / yy;
    for (int iteration = 0; iteration < 5; ++iteration) {
        Fixed vx = 0, vy = 0;
        t.apply(fixedFromDouble(centreX), fixedFromDouble(centreY), vx, vy);
        double x = double(vx) / 65536.0, y = double(vy) / 65536.0;
        x = inverseX * x - centreX;
        y = inverseY * y - centreY;
        const Fixed dx = fixedFromDouble(xx * x), dy = fixedFromDouble(yy * y);
        t.m[0][2] -= dx;
        t.m[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return t;
}

// Where a sampling position falls: its phase and the first source pixel.
struct Sample {
    int phase;
    int first;
};

Sample sampleAt(Fixed v, const Kernel& kernel) {
    const int shift = 16 - kernel.phaseBits;
    const Fixed offset = ((kernel.taps << 16) - kFixedOne) >> 1;
    const Fixed centred = ((v >> shift) << shift) + ((1 << shift) >> 1);
    // Floor of (centred - 1/65536 - offset) in whole pixels.
    return {int((centred & 0xFFFF) >> shift), int((centred - 1 - offset) >> 16)};
}

// Over three quarters the toolkit filters an axis bilinearly (1/scale
// squared is given); near one half it may, depending on the translation.
bool scaleOverThreeQuarters(double inverseSquared) { return inverseSquared < 1.0 / (0.75 * 0.75); }
bool scaleNearHalf(double inverseSquared) { return inverseSquared > 3.98 && inverseSquared < 4.02; }

// The source's pixels, rows of `stride` bytes; `opaque` is or-ed into
// each pixel (an RGB24 source's alpha is 255 whatever its high byte holds).
struct SourcePixels {
    const unsigned char* bytes;
    size_t stride;
    int width, height;
    uint32_t opaque;

    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(bytes + size_t(std::clamp(y, 0, height - 1)) * stride);
    }
};

// Per target column (they repeat on every row): the phase and the first
// source column, and whether all its taps fall inside the source.
// The first source column grows with the target column, so the columns
// whose taps all fall inside the source are one run [insideBegin, insideEnd).
struct Columns {
    std::vector<int> phase, first;
    size_t insideBegin = 0, insideEnd = 0;
    // Whether every product of a horizontal and a vertical weight is under
    // 2^15 (the SIMD loop's multiplies are signed 16-bit).
    bool weightsUnderHalf = false;

    Columns(const Transform& t, const Kernel& kx, const Kernel& ky, int x0, int x1, int width) {
        const size_t count = size_t(x1 - x0);
        phase.resize(count);
        first.resize(count);
        Fixed vx = 0, vy = 0;
        t.apply((Fixed(x0) << 16) + kFixedOne / 2, kFixedOne / 2, vx, vy);
        insideBegin = count;
        for (size_t c = 0; c < count; ++c, vx += t.m[0][0]) {
            const Sample s = sampleAt(vx, kx);
            phase[c] = s.phase;
            first[c] = s.first;
            if (s.first >= 0 && s.first + kx.taps <= width) {
                insideBegin = std::min(insideBegin, c);
                insideEnd = c + 1;
            }
        }
        if (insideBegin > insideEnd) insideBegin = insideEnd = 0;
        const Fixed largestX = *std::max_element(kx.weights.begin(), kx.weights.end());
        const Fixed largestY = *std::max_element(ky.weights.begin(), ky.weights.end());
        weightsUnderHalf = ((int64_t(largestX) * largestY + 0x8000) >> 16) < 0x8000;
    }
};

// One target pixel from its taps, edges extended, one channel at a time.
uint32_t filteredPixel(const SourcePixels& pixels, const uint32_t* const* rows, const Fixed* fx, const Fixed* fy,
                       int taps, int rowTaps, int first) {
    uint32_t channels[4] = {0, 0, 0, 0};
    for (int i = 0; i < rowTaps; ++i) {
        for (int j = 0; j < taps; ++j) {
            const auto f = uint32_t((int64_t(fx[j]) * fy[i] + 0x8000) >> 16);
            const uint32_t pixel = rows[i][std::clamp(first + j, 0, pixels.width - 1)] | pixels.opaque;
            for (int k = 0; k < 4; ++k) channels[k] += ((pixel >> (8 * k)) & 0xFF) * f;
        }
    }
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) word |= std::min<uint32_t>((channels[k] + 0x8000) >> 16, 255) << (8 * k);
    return word;
}

#if defined(__SSE2__)
// The weights of one horizontal phase on the current row, as the SIMD loop
// takes them: for each source row, its first two taps' weights alternating
// over eight 16-bit lanes (the two pixels' channels interleaved); then the
// third taps of rows two by two.
template <int Taps, int RowTaps>
struct PhaseWeights {
    __m128i pairs[RowTaps];
    __m128i thirds[(RowTaps + 1) / 2];
};

// Two 16-bit weights repeated four times.
__m128i alternating(Fixed first, Fixed second) {
    return _mm_set1_epi32(int(uint32_t(first) | (uint32_t(second) << 16)));
}

// Two pixels' channels interleaved as 16-bit lanes (b0 b1 g0 g1 r0 r1 a0 a1).
__m128i interleaved(__m128i first, __m128i second) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(first, second), _mm_setzero_si128());
}

__m128i pixelAt(const uint32_t* at, __m128i opaque) {
    return _mm_or_si128(_mm_cvtsi32_si128(int(*at)), opaque);
}

// A target pixel whose taps all fall inside the source: each pair of taps
// is one multiply-add of 16-bit channels by 16-bit weights (every weight
// here is under 2^15) into 32-bit sums, as the scalar loop adds them.
template <int Taps, int RowTaps>
uint32_t filteredPixelInside(const uint32_t* const* rows, const PhaseWeights<Taps, RowTaps>& w, int first,
                             __m128i opaque) {
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < RowTaps; ++i) {
        const uint32_t* at = rows[i] + first;
        const __m128i two =
            _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), opaque);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(interleaved(two, _mm_srli_si128(two, 4)), w.pairs[i]));
    }
    if constexpr (Taps == 3) {
        for (int i = 0; i < RowTaps; i += 2) {
            const __m128i upper = pixelAt(rows[i] + first + 2, opaque);
            const __m128i lower = i + 1 < RowTaps ? pixelAt(rows[i + 1] + first + 2, opaque) : _mm_setzero_si128();
            sum = _mm_add_epi32(sum, _mm_madd_epi16(interleaved(upper, lower), w.thirds[i / 2]));
        }
    }
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(0x8000)), 16);
    const __m128i zero = _mm_setzero_si128();
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, zero), zero)));
}

#endif

// A target row's vertical sampling: the source rows of its taps (edges
// extended) and their weights.
struct RowTaps {
    const uint32_t* rows[Kernel::kMaxTaps];
    const Fixed* weights;

    RowTaps(const SourcePixels& pixels, const Kernel& ky, const Transform& t, int x0, int y) {
        Fixed vx = 0, vy = 0;
        t.apply((Fixed(x0) << 16) + kFixedOne / 2, (Fixed(y) << 16) + kFixedOne / 2, vx, vy);
        const Sample s = sampleAt(vy, ky);
        weights = &ky.weights[size_t(s.phase) * size_t(ky.taps)];
        for (int i = 0; i < ky.taps; ++i) rows[i] = pixels.row(s.first + i);
    }
};

// The columns [begin, end) of one target row, one pixel at a time.
void drawColumns(const SourcePixels& pixels, const Columns& columns, const Kernel& kx, const Kernel& ky,
                 const RowTaps& row, size_t begin, size_t end, uint32_t* out) {
    for (size_t c = begin; c < end; ++c)
        out[c] = filteredPixel(pixels, row.rows, &kx.weights[size_t(columns.phase[c]) * size_t(kx.taps)],
                               row.weights, kx.taps, ky.taps, columns.first[c]);
}

// Every target row, the columns inside the source through the SIMD loop
// when it applies to this filter's shape.
template <int Taps, int Rows>
void drawRows(const SourcePixels& pixels, const Columns& columns, const Kernel& kx, const Kernel& ky,
              const Transform& t, const std::array<int, 4>& rect, unsigned char* target, size_t stride) {
#if defined(__SSE2__)
    const bool simd = columns.weightsUnderHalf && kx.taps == Taps && ky.taps == Rows;
    std::vector<PhaseWeights<Taps, Rows>> weights(simd ? size_t(1) << kx.phaseBits : 0);
    const __m128i opaque = _mm_set1_epi32(int(pixels.opaque));
#endif
    for (int y = rect[1]; y < rect[3]; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(target + size_t(y) * stride) + rect[0];
        const RowTaps row(pixels, ky, t, rect[0], y);
#if defined(__SSE2__)
        if (simd) {
            for (size_t phase = 0; phase < weights.size(); ++phase) {
                const Fixed* fx = &kx.weights[phase * size_t(Taps)];
                Fixed f[Rows + 1][Taps];
                for (int i = 0; i < Rows; ++i)
                    for (int j = 0; j < Taps; ++j)
                        f[i][j] = Fixed((int64_t(fx[j]) * row.weights[i] + 0x8000) >> 16);
                for (int j = 0; j < Taps; ++j) f[Rows][j] = 0;
                auto& w = weights[phase];
                for (int i = 0; i < Rows; ++i) w.pairs[i] = alternating(f[i][0], f[i][1]);
                if constexpr (Taps == 3)
                    for (int i = 0; i < Rows; i += 2) w.thirds[i / 2] = alternating(f[i][2], f[i + 1][2]);
            }
            drawColumns(pixels, columns, kx, ky, row, 0, columns.insideBegin, out);
            for (size_t c = columns.insideBegin; c < columns.insideEnd; ++c)
                out[c] = filteredPixelInside<Taps, Rows>(row.rows, weights[size_t(columns.phase[c])],
                                                         columns.first[c], opaque);
            drawColumns(pixels, columns, kx, ky, row, columns.insideEnd, columns.phase.size(), out);
            continue;
        }
#endif
        drawColumns(pixels, columns, kx, ky, row, 0, columns.phase.size(), out);
    }
}

}  // namespace

bool BoxFilterScaler::paint(cairo_surface_t* source, const cairo_matrix_t& m, const std::array<int, 4>& rect,
                            cairo_surface_t* target) {
    if (!source || !target || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(source);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    if (m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
    const int width = cairo_image_surface_get_width(source), height = cairo_image_surface_get_height(source);
    const int targetWidth = cairo_image_surface_get_width(target), targetHeight = cairo_image_surface_get_height(target);
    if (width <= 0 || height <= 0 || rect[0] < 0 || rect[1] < 0 || rect[2] <= rect[0] || rect[3] <= rect[1] ||
        rect[2] > targetWidth || rect[3] > targetHeight)
        return false;
    // The pattern's matrix (target pixels to source pixels), inverted as Cairo inverts a scale.
    const double xx = 1. / m.xx, yy = 1. / m.yy;
    const double hx = xx * xx, hy = yy * yy;
    // Both axes over three quarters: a bilinear draw; under a half: a wider
    // kernel than this one was checked with.
    if ((scaleOverThreeQuarters(hx) && scaleOverThreeQuarters(hy)) || scaleNearHalf(hx) || scaleNearHalf(hy) ||
        xx > 2.0 || yy > 2.0)
        return false;
    // An axis over three quarters is filtered as at scale one (Cairo's test here).
    const Kernel kx(xx < 1.0 / 0.75 ? 1.0 : xx), ky(yy < 1.0 / 0.75 ? 1.0 : yy);
    if (kx.taps > Kernel::kMaxTaps || ky.taps > Kernel::kMaxTaps || !kx.fitsSixteenBits() || !ky.fitsSixteenBits())
        return false;
    const Transform t =
        backendTransform(xx, yy, rect[0] + (rect[2] - rect[0]) / 2., rect[1] + (rect[3] - rect[1]) / 2.);

    cairo_surface_flush(source);
    cairo_surface_flush(target);
    const auto* sourceBytes = cairo_image_surface_get_data(source);
    auto* targetBytes = cairo_image_surface_get_data(target);
    if (!sourceBytes || !targetBytes) return false;
    const SourcePixels pixels{sourceBytes, size_t(cairo_image_surface_get_stride(source)), width, height,
                              format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0u};
    const Columns columns(t, kx, ky, rect[0], rect[2], width);
    const size_t stride = size_t(cairo_image_surface_get_stride(target));
    if (kx.taps == 2) drawRows<2, 3>(pixels, columns, kx, ky, t, rect, targetBytes, stride);
    else if (ky.taps == 2) drawRows<3, 2>(pixels, columns, kx, ky, t, rect, targetBytes, stride);
    else drawRows<3, 3>(pixels, columns, kx, ky, t, rect, targetBytes, stride);
    cairo_surface_mark_dirty_rectangle(target, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    return true;
}

}  // namespace platform
