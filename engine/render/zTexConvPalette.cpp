/*
 * Reduces an image to a palette of up to 256 colours and maps pixels onto such a palette.
 * tcCreatePalette counts the pixels into a coarse colour cube, turns the cells into cumulative
 * sums, then keeps splitting the box with the largest colour error until the palette is full or no
 * box has an error left; the mean of a box becomes an entry. The cumulative sums let Vol, Bottom
 * and Top total a box from a few cells without visiting its pixels. tcConvertTexture needs just
 * the finished palette and searches it in full for each pixel.
 */
#include "engine/render/zTexConvPalette.h"

#include "engine/base/zError.h"
#include "engine/base/zstring.h"

#include <cstring>
#include <vector>

thread_local int ImageSize = 0;
// Bound of the splitting loop in tcCreatePalette, which lowers it when no box is worth splitting:
// an image of three flat colours in different cells ends with 3.
thread_local int PalSize = 256;

namespace {

// Axes: 0 blue, 1 green, 2 red; 33 cells each, index 0 left empty for the cumulative sums.
constexpr int N = 33;
constexpr int kMaxColors = 256;

// Red varies fastest: a step in green is 33 cells, a step in blue 1089. Ind(32, 32, 32) is 35936,
// the last cell.
inline int Ind(int b, int g, int r) {
    return (b * N + g) * N + r;
}

struct Box {
    // With an exclusive lower bound, two halves that share a cut position do not overlap.
    int lo[3], hi[3]; // lower exclusive, upper inclusive
    // Counts cells, not pixels; a box of 1 cell cannot be cut further.
    int vol;
};

// wt counts pixels, mb, mg and mr sum the channels, m2 sums their squares. tcCreatePalette fills
// them per cell and then makes them cumulative in place; Vol is valid only after that.
struct Moments {
    std::vector<long long> wt, mb, mg, mr;
    std::vector<double> m2;
    Moments() : wt(N * N * N), mb(N * N * N), mg(N * N * N), mr(N * N * N), m2(N * N * N) {}
};

// Inclusion and exclusion over the eight corners of the box: a corner is added when it uses an
// even number of lower bounds and subtracted otherwise.
template <class T> T Vol(const Box& c, const std::vector<T>& m) {
    return m[Ind(c.hi[0], c.hi[1], c.hi[2])] - m[Ind(c.hi[0], c.hi[1], c.lo[2])] -
           m[Ind(c.hi[0], c.lo[1], c.hi[2])] + m[Ind(c.hi[0], c.lo[1], c.lo[2])] -
           m[Ind(c.lo[0], c.hi[1], c.hi[2])] + m[Ind(c.lo[0], c.hi[1], c.lo[2])] +
           m[Ind(c.lo[0], c.lo[1], c.hi[2])] - m[Ind(c.lo[0], c.lo[1], c.lo[2])];
}

// The part of Vol that does not depend on the cut position along axis dir.
template <class T> T Bottom(const Box& c, int dir, const std::vector<T>& m) {
    switch (dir) {
    case 0:
        return -m[Ind(c.lo[0], c.hi[1], c.hi[2])] + m[Ind(c.lo[0], c.hi[1], c.lo[2])] +
               m[Ind(c.lo[0], c.lo[1], c.hi[2])] - m[Ind(c.lo[0], c.lo[1], c.lo[2])];
    case 1:
        return -m[Ind(c.hi[0], c.lo[1], c.hi[2])] + m[Ind(c.hi[0], c.lo[1], c.lo[2])] +
               m[Ind(c.lo[0], c.lo[1], c.hi[2])] - m[Ind(c.lo[0], c.lo[1], c.lo[2])];
    default:
        return -m[Ind(c.hi[0], c.hi[1], c.lo[2])] + m[Ind(c.hi[0], c.lo[1], c.lo[2])] +
               m[Ind(c.lo[0], c.hi[1], c.lo[2])] - m[Ind(c.lo[0], c.lo[1], c.lo[2])];
    }
}

// The rest of Vol with the cut at pos along axis dir.
template <class T> T Top(const Box& c, int dir, int pos, const std::vector<T>& m) {
    // Bottom plus Top at pos is the total of the half from c.lo[dir] to pos; with pos at c.hi[dir]
    // it equals Vol of the whole box.
    switch (dir) {
    case 0:
        return m[Ind(pos, c.hi[1], c.hi[2])] - m[Ind(pos, c.hi[1], c.lo[2])] - m[Ind(pos, c.lo[1], c.hi[2])] +
               m[Ind(pos, c.lo[1], c.lo[2])];
    case 1:
        return m[Ind(c.hi[0], pos, c.hi[2])] - m[Ind(c.hi[0], pos, c.lo[2])] - m[Ind(c.lo[0], pos, c.hi[2])] +
               m[Ind(c.lo[0], pos, c.lo[2])];
    default:
        return m[Ind(c.hi[0], c.hi[1], pos)] - m[Ind(c.hi[0], c.lo[1], pos)] - m[Ind(c.lo[0], c.hi[1], pos)] +
               m[Ind(c.lo[0], c.lo[1], pos)];
    }
}

// Total squared distance of the box's pixels from their mean, not divided by the count. Two pixels
// that differ only in blue, 0 and 10, give 100 - 10 * 10 / 2 = 50.
double Var(const Box& c, const Moments& m) {
    const double db = double(Vol(c, m.mb)), dg = double(Vol(c, m.mg)), dr = double(Vol(c, m.mr));
    const double w = double(Vol(c, m.wt));
    if (w <= 0) return 0;
    return Vol(c, m.m2) - (db * db + dg * dg + dr * dr) / w;
}

double Maximize(const Box& c, int dir, int first, int last, int& cut, long long wholeB, long long wholeG,
                long long wholeR, long long wholeW, const Moments& m) {
    const long long baseB = Bottom(c, dir, m.mb), baseG = Bottom(c, dir, m.mg), baseR = Bottom(c, dir, m.mr);
    const long long baseW = Bottom(c, dir, m.wt);
    double best = 0;
    cut = -1;
    // last is left out, because a cut there would give the whole box to the lower half.
    for (int i = first; i < last; ++i) {
        long long hb = baseB + Top(c, dir, i, m.mb), hg = baseG + Top(c, dir, i, m.mg);
        long long hr = baseR + Top(c, dir, i, m.mr), hw = baseW + Top(c, dir, i, m.wt);
        if (hw == 0) continue; // never split off an empty box
        // The squares in m2 add up to the same total wherever the cut lies, so the largest sum of
        // squared totals over counts is the cut with the least error left.
        double t = (double(hb) * hb + double(hg) * hg + double(hr) * hr) / double(hw);
        hb = wholeB - hb;
        hg = wholeG - hg;
        hr = wholeR - hr;
        hw = wholeW - hw;
        if (hw == 0) continue;
        t += (double(hb) * hb + double(hg) * hg + double(hr) * hr) / double(hw);
        if (t > best) {
            best = t;
            cut = i;
        }
    }
    return best;
}

// Cuts a at the best position of its best axis; a keeps the lower half and b receives the upper.
// On false both are unchanged.
bool Cut(Box& a, Box& b, const Moments& m) {
    const long long wb = Vol(a, m.mb), wg = Vol(a, m.mg), wr = Vol(a, m.mr), ww = Vol(a, m.wt);
    int cuts[3];
    double best[3];
    for (int d = 0; d < 3; ++d)
        best[d] = Maximize(a, d, a.lo[d] + 1, a.hi[d], cuts[d], wb, wg, wr, ww, m);
    int dir;
    if (best[0] >= best[1] && best[0] >= best[2]) {
        dir = 0;
        // Axis 0 wins ties, so when no axis has a usable cut, all three being 0, the test for
        // failure is needed here alone.
        if (cuts[0] < 0) return false;
    } else if (best[1] >= best[0] && best[1] >= best[2])
        dir = 1;
    else
        dir = 2;
    b = a;
    b.lo[dir] = a.hi[dir] = cuts[dir];
    a.vol = (a.hi[0] - a.lo[0]) * (a.hi[1] - a.lo[1]) * (a.hi[2] - a.lo[2]);
    b.vol = (b.hi[0] - b.lo[0]) * (b.hi[1] - b.lo[1]) * (b.hi[2] - b.lo[2]);
    return true;
}

} // namespace

void tcCreatePalette(const RGBPIXEL* pixels, std::uint8_t* palette, int count) {
    ImageSize = count;
    PalSize = kMaxColors;
    Moments m;
    for (int i = 0; i < count; ++i) {
        const RGBPIXEL& p = pixels[i];
        // The 8-bit channel drops to 5 bits and moves up by one: 0 goes to cell 1, 200 to 26, 255
        // to 32. The sums below still take the full 8 bits.
        const int ind = Ind((p.blue >> 3) + 1, (p.green >> 3) + 1, (p.red >> 3) + 1);
        m.wt[ind] += 1;
        m.mb[ind] += p.blue;
        m.mg[ind] += p.green;
        m.mr[ind] += p.red;
        m.m2[ind] += double(p.blue) * p.blue + double(p.green) * p.green + double(p.red) * p.red;
    }
    // cumulative moments
    for (int b = 1; b < N; ++b) {
        // line adds up along red, area adds up the lines along green, and the finished plane of b
        // - 1 completes the sum. Planes must therefore be done in rising order.
        long long areaW[N] = {}, areaB[N] = {}, areaG[N] = {}, areaR[N] = {};
        double area2[N] = {};
        for (int g = 1; g < N; ++g) {
            long long lineW = 0, lineB = 0, lineG = 0, lineR = 0;
            double line2 = 0;
            for (int r = 1; r < N; ++r) {
                const int ind = Ind(b, g, r), ind1 = Ind(b - 1, g, r);
                lineW += m.wt[ind];
                lineB += m.mb[ind];
                lineG += m.mg[ind];
                lineR += m.mr[ind];
                line2 += m.m2[ind];
                areaW[r] += lineW;
                areaB[r] += lineB;
                areaG[r] += lineG;
                areaR[r] += lineR;
                area2[r] += line2;
                m.wt[ind] = m.wt[ind1] + areaW[r];
                m.mb[ind] = m.mb[ind1] + areaB[r];
                m.mg[ind] = m.mg[ind1] + areaG[r];
                m.mr[ind] = m.mr[ind1] + areaR[r];
                m.m2[ind] = m.m2[ind1] + area2[r];
            }
        }
    }

    Box boxes[kMaxColors];
    double vv[kMaxColors] = {};
    boxes[0] = {{0, 0, 0}, {N - 1, N - 1, N - 1}, (N - 1) * (N - 1) * (N - 1)};
    int next = 0;
    for (int i = 1; i < PalSize; ++i) {
        if (Cut(boxes[next], boxes[i], m)) {
            vv[next] = boxes[next].vol > 1 ? Var(boxes[next], m) : 0;
            vv[i] = boxes[i].vol > 1 ? Var(boxes[i], m) : 0;
        } else {
            // An error of 0 keeps this box from being picked again, and i steps back because no
            // new box was made.
            vv[next] = 0;
            --i;
        }
        next = 0;
        double best = vv[0];
        for (int k = 1; k <= i; ++k)
            if (vv[k] > best) {
                best = vv[k];
                next = k;
            }
        // Boxes 0..i exist at this point, hence i + 1 colours.
        if (best <= 0) {
            PalSize = i + 1;
            break;
        }
    }
    for (int k = 0; k < PalSize; ++k) {
        // The mean is cut off, not rounded. The count is 0 only for an image without pixels, which
        // gives one black entry.
        const long long w = Vol(boxes[k], m.wt);
        std::uint8_t* e = palette + 3 * k;
        if (w > 0) {
            e[0] = static_cast<std::uint8_t>(Vol(boxes[k], m.mb) / w);
            e[1] = static_cast<std::uint8_t>(Vol(boxes[k], m.mg) / w);
            e[2] = static_cast<std::uint8_t>(Vol(boxes[k], m.mr) / w);
        } else {
            e[0] = e[1] = e[2] = 0;
        }
    }
    if (zerr.filter_level >= 10)
        zERR_MESSAGE(10, 0, zSTRING("C: convert : ImageSize = %i\n") + zSTRING(count));
}

void tcConvertTexture(const RGBPIXEL* pixels, std::uint8_t* dest, const std::uint8_t* palette, int count) {
    if (zerr.filter_level >= 10) zERR_MESSAGE(10, 0, "C: Convert RGB to Palette:" + zSTRING(count));
    // All 256 entries are compared, whatever PalSize is, so the palette must be 768 readable
    // bytes.
    int pal[kMaxColors][3];
    for (int k = 0; k < kMaxColors; ++k)
        for (int c = 0; c < 3; ++c)
            pal[k][c] = palette[3 * k + c] >> 2;
    for (int i = 0; i < count; ++i) {
        const int b = pixels[i].blue >> 2, g = pixels[i].green >> 2, r = pixels[i].red >> 2;
        // Above the largest possible distance, 3 * 63 * 63 = 11907, so the first entry is always
        // accepted.
        int best = 1000000, index = 0;
        for (int k = 0; k < kMaxColors; ++k) {
            const int db = b - pal[k][0], dg = g - pal[k][1], dr = r - pal[k][2];
            const int d = db * db + dg * dg + dr * dr;
            if (d <= best) {
                best = d;
                index = k;
            }
        }
        dest[i] = static_cast<std::uint8_t>(index);
    }
}
