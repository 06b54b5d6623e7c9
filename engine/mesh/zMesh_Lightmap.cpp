// Lightmap combining: the small lightmaps of a level mesh packed onto page textures.
#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zLightMap.h"
#include "engine/render/zTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr int kGrid = 258; // 256 texels and a border cell on each side
constexpr int kMaxPage = 256;
constexpr int kWords = (kGrid + 63) / 64;

// One page: a grid of used cells and the lightmaps placed on it. Its destructor builds the
// page texture and hands it to the lightmaps.
class zCCombine {
public:
    struct zCCItem {
        zCLightMap* lightmap = nullptr; // not owned
        int posX = -1;                  // grid position of the block + 1
        int posY = -1;
    };

    zCCombine() {
        std::memset(usedCols, 0, sizeof(usedCols));
        std::memset(usedRows, 0, sizeof(usedRows));
    }
    ~zCCombine();
    zCCombine(const zCCombine&) = delete;
    zCCombine& operator=(const zCCombine&) = delete;

    // Places the lightmap at the first free position, filling the page in growing squares from
    // the corner (0, 0). 1 placed, 0 no room.
    int CombineWith(zCLightMap* lightmap);

private:
    // 1 when a block of w2 x h2 cells (a lightmap and its border) at x, y meets a used cell;
    // ui then is the rightmost column, uj the lowest row holding one within the block.
    int UsedInColumns(int w2, int h2, int x, int y, int& ui) const;
    int UsedInRows(int w2, int h2, int x, int y, int& uj) const;
    void Place(zCLightMap* lightmap, int w2, int h2, int x, int y);
    void BuildPage();

    // used cells by column, a bit for each row (bit j % 64 of word j / 64), and by row
    std::uint64_t usedCols[kGrid][kWords];
    std::uint64_t usedRows[kGrid][kWords];
    int usedCells = 0;
    // Blocks found no room for: the page only fills up, so no block as wide and as high fits later.
    std::vector<std::pair<int, int>> noRoom;
    // Per block size searched, the square size below which it met no free place. Where a block
    // fits on a square's edges a narrower and lower one fits too, and the page only fills up:
    // a block as wide and as high fits on none of those squares later either.
    struct zTSearched {
        int w2, h2, firstOpen;
    };
    std::vector<zTSearched> searched;
    std::vector<zCCItem*> itemList;
};

void PixelSize(zCLightMap* lm, int& w, int& h) {
    w = h = 0;
    if (lm->Texture()) lm->Texture()->GetPixelSize(w, h);
}

// The mask of the bits of cells [from, from + n) that fall in word w of a column or row.
inline std::uint64_t BitMask(int w, int from, int n) {
    const int lo = std::max(from - w * 64, 0), hi = std::min(from + n - w * 64, 64); // bits [lo, hi)
    if (lo >= hi) return 0;
    const std::uint64_t upTo = hi == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << hi) - 1;
    return upTo & ~((std::uint64_t(1) << lo) - 1);
}

namespace {
// Of the lines (columns or rows: each a bit set over the other axis) first .. first + count - 1,
// the last whose bits [from, from + n) hold a used cell, as at.
int LastUsedLine(const std::uint64_t (*lines)[kWords], int first, int count, int from, int n, int& at) {
    const int w0 = from / 64, w1 = (from + n - 1) / 64;
    std::uint64_t mask[kWords] = {};
    for (int w = w0; w <= w1; ++w)
        mask[w] = BitMask(w, from, n);
    for (int i = first + count - 1; i >= first; --i) {
        std::uint64_t any = 0;
        for (int w = w0; w <= w1; ++w)
            any |= lines[i][w] & mask[w];
        if (any) {
            at = i;
            return 1;
        }
    }
    return 0;
}
} // namespace

// Whether a block of w2 x h2 cells at x, y meets a used cell; the rightmost column holding one
// within the block then is ui: every block shifted right up to it covers that cell too.
int zCCombine::UsedInColumns(int w2, int h2, int x, int y, int& ui) const {
    return LastUsedLine(usedCols, x, w2, y, h2, ui);
}

// The same, with the lowest row holding a used cell within the block as uj.
int zCCombine::UsedInRows(int w2, int h2, int x, int y, int& uj) const {
    return LastUsedLine(usedRows, y, h2, x, w2, uj);
}

void zCCombine::Place(zCLightMap* lm, int w2, int h2, int x, int y) {
    for (int i = x; i < x + w2; ++i)
        for (int w = y / 64; w <= (y + h2 - 1) / 64; ++w)
            usedCols[i][w] |= BitMask(w, y, h2);
    for (int j = y; j < y + h2; ++j)
        for (int w = x / 64; w <= (x + w2 - 1) / 64; ++w)
            usedRows[j][w] |= BitMask(w, x, w2);
    usedCells += w2 * h2;
    auto* item = new zCCItem;
    item->lightmap = lm;
    item->posX = x + 1;
    item->posY = y + 1;
    itemList.push_back(item);
}

int zCCombine::CombineWith(zCLightMap* lm) {
    int w, h;
    PixelSize(lm, w, h);
    const int w2 = w + 2, h2 = h + 2;
    if (w2 * h2 > kGrid * kGrid - usedCells) return 0;
    for (const auto& [nw, nh] : noRoom)
        if (w2 >= nw && h2 >= nh) return 0;
    int start = w2 < h2 ? w2 : h2;
    for (const zTSearched& e : searched)
        if (w2 >= e.w2 && h2 >= e.h2) start = std::max(start, e.firstOpen);
    auto remember = [&](int firstOpen) {
        for (zTSearched& e : searched)
            if (e.w2 == w2 && e.h2 == h2) {
                e.firstOpen = std::max(e.firstOpen, firstOpen);
                return;
            }
        searched.push_back({w2, h2, firstOpen});
    };
    int ui = 0, uj = 0;
    for (int s = start; s <= kGrid; ++s) {
        // along the square's bottom edge, then up its right edge
        if (const int y = s - h2; y >= 0)
            for (int x = 0; x + w2 <= s; x = ui + 1)
                if (!UsedInColumns(w2, h2, x, y, ui)) {
                    Place(lm, w2, h2, x, y);
                    remember(s);
                    return 1;
                }
        if (const int x = s - w2; x >= 0)
            for (int y = 0; y + h2 < s; y = uj + 1)
                if (!UsedInRows(w2, h2, x, y, uj)) {
                    Place(lm, w2, h2, x, y);
                    remember(s);
                    return 1;
                }
    }
    noRoom.emplace_back(w2, h2);
    return 0;
}

// The pages by the cell of their reference point over x and z: the cells are wider than the
// farthest a lightmap looks for a page (5000), so every page it may join is in the 3 x 3 cells
// around its own.
class zCPageCells {
public:
    void Add(const zVEC3& p, int page) { cells[Key(Cell(p.x), Cell(p.z))].push_back(page); }
    // The pages of the cells around p, latest first.
    void Near(const zVEC3& p, std::vector<int>& out) const {
        out.clear();
        const std::int64_t x = Cell(p.x), z = Cell(p.z);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto it = cells.find(Key(x + dx, z + dz));
                if (it != cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
            }
        std::sort(out.begin(), out.end(), std::greater<int>());
    }

private:
    static constexpr float kSide = 5100;
    static std::int64_t Cell(float v) {
        const float c = std::floor(v / kSide);
        if (!(c > -1e9f)) return -1000000000; // also what is not a number
        return c < 1e9f ? static_cast<std::int64_t>(c) : 1000000000;
    }
    static std::int64_t Key(std::int64_t x, std::int64_t z) { return (x << 32) ^ (z & 0xffffffffll); }
    std::unordered_map<std::int64_t, std::vector<int>> cells;
};

int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < kMaxPage)
        p *= 2;
    return p;
}

zCCombine::~zCCombine() {
    if (!itemList.empty()) BuildPage();
    for (zCCItem* item : itemList)
        delete item;
}

void zCCombine::BuildPage() {
    zCTextureRendererLink* renderer = zCTextureRendererLink::S_GetActive();
    int reachX = 0, reachY = 0;
    for (const zCCItem* item : itemList) {
        int w, h;
        PixelSize(item->lightmap, w, h);
        reachX = std::max(reachX, item->posX - 1 + w);
        reachY = std::max(reachY, item->posY - 1 + h);
    }
    const int W = PowerOfTwoAtLeast(reachX), H = PowerOfTwoAtLeast(reachY);

    zCTexture* page = renderer ? renderer->CreateTexture() : nullptr;
    zCTextureConvert* conv = renderer ? renderer->CreateTextureConvert() : nullptr;
    zCTextureInfo info;
    info.texFormat = zRND_TEX_FORMAT_RGB_565;
    info.sizeX = info.refSizeX = W;
    info.sizeY = info.refSizeY = H;
    info.numMipMap = 1;
    info.averageColor = zCOLOR();
    void* data = nullptr;
    int pitch = 0;
    if (!page || !conv || !conv->Lock(zTEX_LOCK_WRITE) || !conv->SetTextureInfo(info) ||
        !conv->GetTextureBuffer(0, data, pitch) || !data) {
        // the lightmaps keep their own textures
        zerr.Fault("M: zCCombine: no page texture could be made, " +
                   zSTRING(static_cast<int>(itemList.size())) + " lightmaps stay as they are");
        if (conv) delete conv;
        if (page) page->Release();
        return;
    }
    std::memset(data, 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(H));
    auto pageTexel = [&](int x, int y) -> std::uint16_t* {
        return reinterpret_cast<std::uint16_t*>(static_cast<char*>(data) +
                                                static_cast<std::ptrdiff_t>(y) * pitch) +
               x;
    };

    std::vector<zCLightMap*> placed;
    for (auto it = itemList.rbegin(); it != itemList.rend(); ++it) {
        zCLightMap* lm = (*it)->lightmap;
        const int x0 = (*it)->posX - 1, y0 = (*it)->posY - 1;
        zCTexture* tex = lm->Texture();
        int w, h;
        tex->GetPixelSize(w, h);
        zCTextureExchange* src = tex;
        zCTextureConvert* temp = nullptr;
        zCTextureInfo srcInfo = tex->GetTextureInfo();
        if (srcInfo.texFormat != zRND_TEX_FORMAT_RGB_565) {
            temp = renderer->CreateTextureConvert();
            zCTextureInfo wanted = srcInfo;
            wanted.texFormat = zRND_TEX_FORMAT_RGB_565;
            if (!temp || !zCTextureExchange::CopyContents(tex, temp) || !temp->ConvertTextureFormat(wanted)) {
                zerr.Fault("M: zCCombine: a lightmap texture could not be converted, it stays on its own");
                delete temp;
                continue;
            }
            src = temp;
        }
        void* srcData = nullptr;
        int srcPitch = 0;
        if (!src->Lock(zTEX_LOCK_READ)) {
            zerr.Fault("M: zCCombine: a lightmap texture could not be read, it stays on its own");
            delete temp;
            continue;
        }
        if (!src->GetTextureBuffer(0, srcData, srcPitch) || !srcData) {
            zerr.Fault("M: zCCombine: a lightmap texture could not be read, it stays on its own");
            src->Unlock();
            delete temp;
            continue;
        }
        auto srcTexel = [&](int x, int y) -> std::uint16_t {
            std::uint16_t v;
            std::memcpy(
                &v, static_cast<const char*>(srcData) + static_cast<std::ptrdiff_t>(y) * srcPitch + 2 * x, 2);
            return v;
        };
        const bool left = x0 >= 1, right = W - w - x0 >= 1, top = y0 >= 1, bottom = H - h - y0 >= 1;
        for (int y = 0; y < h; ++y) {
            std::uint16_t* row = pageTexel(x0, y0 + y);
            for (int x = 0; x < w; ++x)
                row[x] = srcTexel(x, y);
            if (left) row[-1] = row[0];
            if (right) row[w] = row[w - 1];
        }
        const int from = left ? x0 - 1 : x0, to = right ? x0 + w : x0 + w - 1;
        const std::size_t span = static_cast<std::size_t>(to - from + 1) * 2;
        if (top && h > 0) std::memcpy(pageTexel(from, y0 - 1), pageTexel(from, y0), span);
        if (bottom && h > 0) std::memcpy(pageTexel(from, y0 + h), pageTexel(from, y0 + h - 1), span);
        src->Unlock();
        delete temp;

        // the lightmap addresses its place on the page
        const zVEC3 rightS = lm->lightmapUVRight * static_cast<float>(w);
        const zVEC3 upS = lm->lightmapUVUp * static_cast<float>(h);
        const float r2 = rightS * rightS, u2 = upS * upS;
        zVEC3 origin = lm->lightmapOrigin;
        if (r2 > 0) origin = origin - rightS * (static_cast<float>(x0) / r2);
        if (u2 > 0) origin = origin - upS * (static_cast<float>(y0) / u2);
        lm->lightmapOrigin = origin;
        lm->lightmapUVRight = rightS * (1.0f / static_cast<float>(W));
        lm->lightmapUVUp = upS * (1.0f / static_cast<float>(H));
        placed.push_back(lm);
    }
    conv->Unlock();
    if (!zCTextureExchange::CopyContents(conv, page))
        zerr.Fault("M: zCCombine: the page texture could not be filled");
    delete conv;
    for (zCLightMap* lm : placed)
        lm->SetTexture(page);
    page->SetCacheOutLock(1); // made from lightmap data: never loaded by name
    page->Release();          // the lightmaps hold it
}

} // namespace

void zCMesh::CombineLightmaps(const zTForSlices& forSlices) {
    CreateListsFromArrays();
    // The polygons whose lightmap is not the one before theirs, found in chunks (on the threads
    // where there are some): a level's polygons mostly hold none, or their surface's. The chunks
    // are small enough for every thread to take several: a few large ones left most threads
    // waiting for the one on its second.
    constexpr int kChunk = 1024;
    const int numChunks = (numPoly + kChunk - 1) / kChunk;
    std::vector<std::vector<int>> changes(static_cast<std::size_t>(numChunks));
    auto look = [&](int begin, int end) {
        for (int c = begin; c < end; ++c)
            for (int i = c * kChunk; i < std::min(numPoly, (c + 1) * kChunk); ++i) {
                const zCLightMap* lm = polyList[i]->GetLightmap();
                if (lm && (i == 0 || lm != polyList[i - 1]->GetLightmap())) changes[c].push_back(i);
            }
    };
    if (forSlices)
        forSlices(numChunks, look);
    else
        look(0, numChunks);
    // the distinct lightmaps in polygon order, and their distinct textures
    std::vector<zCLightMap*> lightmaps;
    std::vector<zCTexture*> textures;
    std::unordered_set<const zCLightMap*> knownLightmaps;
    std::unordered_set<const zCTexture*> knownTextures;
    const zCLightMap* previous = nullptr; // a surface's polygons mostly follow each other
    for (const std::vector<int>& chunk : changes)
        for (const int i : chunk) {
            zCLightMap* lm = polyList[i]->GetLightmap();
            if (lm == previous) continue;
            previous = lm;
            if (!knownLightmaps.insert(lm).second) continue;
            lightmaps.push_back(lm);
            zCTexture* t = lm->Texture();
            if (t && knownTextures.insert(t).second) textures.push_back(t);
        }
    // only while every lightmap has a texture of its own
    if (lightmaps.empty() || textures.size() < lightmaps.size()) {
        ClearLists();
        return;
    }
    if (!zCTextureRendererLink::S_GetActive()) {
        zerr.Warning("M: CombineLightmaps: no renderer, the lightmaps stay as they are");
        ClearLists();
        return;
    }
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();
    const int numLightmaps = static_cast<int>(lightmaps.size());
    zERR_MESSAGE(3, zERR_BEGIN, "M: Combining " + zSTRING(numLightmaps) + " lightmaps.");

    std::vector<zCCombine*> pages;
    std::vector<zVEC3> refPoints;
    zCPageCells cells;
    std::vector<int> near;
    double sum = 0;
    struct tCandidate {
        int page;
        float d2;
    };
    std::vector<tCandidate> candidates;
    for (zCLightMap* lm : lightmaps) {
        int w, h;
        PixelSize(lm, w, h);
        if (w > kMaxPage || h > kMaxPage || w < 1 || h < 1) {
            zerr.Warning("M: CombineLightmaps: a lightmap of " + zSTRING(w) + " x " + zSTRING(h) +
                         " texels does not fit a page and stays on its own");
            continue;
        }
        const zVEC3& p = lm->lightmapOrigin;
        candidates.clear();
        float maxDist = -1;
        cells.Near(p, near);
        for (const int k : near) {
            const zVEC3 d = refPoints[static_cast<std::size_t>(k)] - p;
            const float d2 = d * d;
            if (!(d2 < 4000000.0f)) continue;
            if (candidates.size() == 100 && !(d2 < candidates.back().d2)) continue;
            auto at = candidates.begin();
            while (at != candidates.end() && at->d2 <= d2)
                ++at;
            candidates.insert(at, tCandidate{k, d2});
            if (candidates.size() > 100) candidates.pop_back();
        }
        for (const tCandidate& c : candidates)
            maxDist = std::max(maxDist, c.d2);

        int taken = -1;
        float takenD2 = 0;
        for (const tCandidate& c : candidates)
            if (pages[static_cast<std::size_t>(c.page)]->CombineWith(lm)) {
                taken = c.page;
                takenD2 = c.d2;
                break;
            }
        if (taken < 0)
            for (std::size_t i = 0; i < near.size() && taken < 0; ++i) {
                const int k = near[i];
                const zVEC3 d = refPoints[static_cast<std::size_t>(k)] - p;
                const float d2 = d * d;
                if (maxDist <= d2 && d2 < 25000000.0f &&
                    pages[static_cast<std::size_t>(k)]->CombineWith(lm)) {
                    taken = k;
                    takenD2 = d2;
                }
            }
        if (taken >= 0) {
            sum += takenD2;
            continue;
        }
        cells.Add(p, static_cast<int>(pages.size()));
        pages.push_back(new zCCombine);
        refPoints.push_back(p);
        const int count = static_cast<int>(pages.size());
        if (count % 13 == 0)
            zERR_MESSAGE(count % 3 == 0 ? 5 : 6, 0, "M: Adding new lightmap nr. " + zSTRING(count) + ".");
        pages.back()->CombineWith(lm); // an empty page takes any lightmap of up to 256 x 256
    }
    const int numPages = static_cast<int>(pages.size());
    for (int k = numPages - 1; k >= 0; --k)
        delete pages[static_cast<std::size_t>(k)];

    const float avg = static_cast<float>(std::sqrt(sum / numLightmaps) * 0.01);
    zERR_MESSAGE(3, zERR_END,
                 "M: Done combining " + zSTRING(numLightmaps) + " old to " + zSTRING(numPages) +
                     " new lightmaps" + ", Average distance: " + zSTRING(avg) + " m.");
    zfpuControler.RestoreSavedControlWord();
    ClearLists();
}
