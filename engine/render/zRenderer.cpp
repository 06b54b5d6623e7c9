/*
 * Holds the renderer parts that need no particular graphics interface: blend function names, the
 * choice of a video mode by size, and drawing of screen-aligned images. DrawTile leads the
 * drawing: it marks the texture as used, splits a tiled image into one piece per tile, clips each
 * piece to the screen and hands it to DrawPolySimple. The splitting and clipping functions work on
 * their arguments alone, while DrawTile changes the wrap setting for a time and the texture's
 * current animation frames.
 */
#include "engine/render/zRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/zResource.h"
#include "engine/render/zTexture.h"

zCRenderer* zrenderer = nullptr;

namespace {

// Returned by reference from GetTexFormatInfo for a format out of range, so it has to outlive the
// call.
const zTRnd_TexFormatInfo kNoFormat = {0, 0, 0, 0, 0, 0, 0, 0, 0};

// Marks the texture as used: touched when in, otherwise asked for at once.
void TouchTileTexture(zCTexture* texture) {
    if (texture->GetCacheState() == zRES_CACHED_IN) {
        texture->TouchTimeStamp();
    } else {
        texture->TouchTimeStampLocal();
        if (zresMan) zresMan->CacheIn(texture, -1.0f);
    }
}

// Tile counts of a tile texture (columns on channel 0, rows on channel 1); false for other textures.
bool GetTileCounts(zCTexture* texture, int& tilesX, int& tilesY) {
    // A tile count of zero is refused as well, since the splitting uses the count minus one as the
    // last index.
    if (!texture->IsTextureTileBaseSlice()) return false;
    tilesX = texture->numAniFrames[0];
    tilesY = texture->numAniFrames[1];
    return tilesX > 0 && tilesY > 0;
}

// Columns and rows are stored as frames of two animation channels. The selection stays set in the
// texture afterwards.
zCTexture* SelectTile(zCTexture* texture, int column, int row) {
    texture->actAniFrame[0] = column;
    texture->actAniFrame[1] = row;
    return texture->GetAniTexture();
}

// The integer above t (t + 1 when t is whole).
float NextInteger(float t) {
    return std::floor(t) + 1.0f;
}

// The last local coordinate: t reduced by 1 until it is at most 1.
float LastLocal(float t) {
    // A coordinate that ends on a tile edge belongs to the tile before it: 2.25 gives 0.25, but
    // 2.0 gives 1 and not 0. Zero itself stays 0.
    float l = t - std::floor(t);
    if (l == 0.0f && t > 0.0f) l = 1.0f;
    return l;
}

} // namespace

zTRnd_AlphaBlendFunc zCRenderer::AlphaBlendFuncStringToType(const zSTRING& name) {
    struct Entry {
        const char* text;
        zTRnd_AlphaBlendFunc func;
    };
    // MUL2 before MUL, so that a name with MUL2 gives MUL2.
    static const Entry kEntries[] = {
        {"MAT_DEFAULT", zRND_ALPHA_FUNC_MAT_DEFAULT},
        {"NONE", zRND_ALPHA_FUNC_NONE},
        {"BLEND", zRND_ALPHA_FUNC_BLEND},
        {"ADD", zRND_ALPHA_FUNC_ADD},
        {"SUB", zRND_ALPHA_FUNC_SUB},
        {"MUL2", zRND_ALPHA_FUNC_MUL2},
        {"MUL", zRND_ALPHA_FUNC_MUL},
    };
    // The text is searched for anywhere in the name and the first hit in table order wins. A name
    // without a match gives NONE.
    for (const Entry& e : kEntries)
        if (name.Search(e.text) >= 0) return e.func;
    return zRND_ALPHA_FUNC_NONE;
}

zSTRING zCRenderer::AlphaBlendFuncTypeToString(zTRnd_AlphaBlendFunc func) {
    // Indexed by the enum value, so the order must follow the enum; here MUL stands before MUL2,
    // unlike in the search table above.
    static const char* const kNames[] = {"MAT_DEFAULT", "NONE", "BLEND", "ADD", "SUB", "MUL", "MUL2"};
    const int f = int(func);
    if (f < 0 || f > 6) return zSTRING("NONE");
    return zSTRING(kNames[f]);
}

// Picks the mode of exactly the wanted depth whose size is nearest by squared distance. For 1000 x
// 700, 1024 x 768 scores 576 + 4624 = 5200 and beats 800 x 600 with 50000. On a tie the earlier
// mode stays; with no mode of that depth it returns 0 and changes nothing.
int zCRenderer::Vid_SetMode(int x, int y, int bpp, HWND* window) {
    const int numModes = Vid_GetNumModes();
    if (numModes <= 0) return 0;
    int best = -1;
    long long bestDist = 99999999;
    for (int i = 0; i < numModes; i++) {
        zTRnd_VidModeInfo info{};
        if (!Vid_GetModeInfo(info, i)) continue;
        if (info.bpp != bpp) continue;
        const long long dx = info.xdim - x, dy = info.ydim - y;
        const long long dist = dx * dx + dy * dy;
        // The first test accepts any first match, even one farther off than the starting bestDist.
        if (best < 0 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    if (best < 0) return 0;
    Vid_SetMode(best, window);
    return 1;
}

const zTRnd_TexFormatInfo& zCRenderer::GetTexFormatInfo(zTRnd_TextureFormat format) {
    const int f = int(format);
    if (f < 0 || f >= zRND_TEX_FORMAT_COUNT) return kNoFormat;
    return texFormatInfoList[f];
}

// Cuts an upright rectangle to the screen and moves the texture coordinates in proportion. From x
// = -10 to 30 with u from 0 to 1, the left edge moves to 0 and u to 10 / 40 = 0.25. Returns false,
// with v untouched, when the rectangle lies outside.
bool zRnd_ClipTileQuad(zVEC2 p0, zVEC2 p2, zVEC2 uv0, zVEC2 uv2, int screenW, int screenH,
                       zTRndSimpleVertex v[4]) {
    if (p0.x >= float(screenW) || p0.y >= float(screenH) || p2.x < 0 || p2.y < 0) return false;
    const float maxSize[2] = {float(screenW - 1), float(screenH - 1)};
    for (int a = 0; a < 2; a++) {
        if (p0[a] < 0) {
            if (p2[a] != p0[a]) uv0[a] += (-p0[a]) / (p2[a] - p0[a]) * (uv2[a] - uv0[a]);
            p0[a] = 0;
        }
        if (p2[a] > maxSize[a]) {
            // Uses the start already clipped above; it lies on the same line, so the proportion
            // still holds.
            if (p2[a] != p0[a]) uv2[a] = uv0[a] + (maxSize[a] - p0[a]) / (p2[a] - p0[a]) * (uv2[a] - uv0[a]);
            p2[a] = maxSize[a];
        }
    }
    // Corners run around the rectangle from p0. Only pos and uv are written; z and colour remain
    // the caller's.
    v[0].pos = p0;
    v[0].uv = uv0;
    v[2].pos = p2;
    v[2].uv = uv2;
    v[1].pos = zVEC2(p2.x, p0.y);
    v[1].uv = zVEC2(uv2.x, uv0.y);
    v[3].pos = zVEC2(p0.x, p2.y);
    v[3].uv = zVEC2(uv0.x, uv2.y);
    return true;
}

// Cuts the rectangle at tile borders. With 4 columns, u from 0.125 to 0.625 and x from 0 to 200, t
// runs from 0.5 to 2.5: three pieces, 0..50, 50..150 and 150..200, with local u 0.5..1, 0..1 and
// 0..0.5.
int zRnd_SplitTiles(const zVEC2& pos1, const zVEC2& pos2, const zVEC2& uv1, const zVEC2& uv2, int tilesX,
                    int tilesY, zTRndTilePiece* out, int maxOut) {
    const int tiles[2] = {tilesX, tilesY};
    zVEC2 t1, t2;
    int first[2], count[2];
    float step[2];
    for (int a = 0; a < 2; a++) {
        t1[a] = uv1[a] * float(tiles[a]);
        t2[a] = uv2[a] * float(tiles[a]);
        // At a coordinate of 1, floor gives the tile count itself, one past the last tile, hence
        // the limit.
        first[a] = std::min(tiles[a] - 1, int(std::floor(t1[a])));
        const int last = std::min(tiles[a] - 1, int(std::floor(t2[a])));
        count[a] = last - first[a] + 1;
        const float span = t2[a] - t1[a];
        step[a] = span != 0 ? (pos2[a] - pos1[a]) / span : 0;
    }
    // Per axis: the screen start/end and local start/end of piece k.
    auto piece = [&](int a, int k, float& s0, float& s1, float& l0, float& l1) {
        const float span = t2[a] - t1[a];
        // The screen position of the first tile border after the start. Later borders follow at
        // multiples of step.
        const float firstEdge =
            span != 0 ? pos1[a] + (NextInteger(t1[a]) - t1[a]) / span * (pos2[a] - pos1[a]) : pos2[a];
        if (k == 0) {
            s0 = pos1[a];
            l0 = t1[a] - std::floor(t1[a]);
        } else {
            s0 = firstEdge + float(k - 1) * step[a];
            l0 = 0;
        }
        if (k == count[a] - 1) {
            s1 = pos2[a];
            l1 = LastLocal(t2[a]);
        } else {
            s1 = firstEdge + float(k) * step[a];
            l1 = 1;
        }
    };
    int n = 0;
    for (int row = 0; row < count[1]; row++) {
        for (int col = 0; col < count[0]; col++) {
            if (n >= maxOut) return n;
            zTRndTilePiece& p = out[n++];
            piece(0, col, p.pos0.x, p.pos2.x, p.uv0.x, p.uv2.x);
            piece(1, row, p.pos0.y, p.pos2.y, p.uv0.y, p.uv2.y);
            p.column = first[0] + col;
            p.row = first[1] + row;
        }
    }
    return n;
}

void zCRenderer::DrawTile(zCTexture* texture, const zVEC2& pos1, const zVEC2& pos2, float z, const zVEC2& uv1,
                          const zVEC2& uv2, zCOLOR color) {
    // Shared by all calls. Depth and colour are set once here, as the clipping rewrites only
    // positions and texture coordinates.
    static zTRndSimpleVertex vert[4];
    for (zTRndSimpleVertex& v : vert) {
        v.z = z;
        v.color = color;
    }
    if (texture) TouchTileTexture(texture);
    int screenW = 0, screenH = 0;
    GetScreenSize(screenW, screenH);

    int tilesX = 0, tilesY = 0;
    if (!texture || !GetTileCounts(texture, tilesX, tilesY)) {
        if (zRnd_ClipTileQuad(pos1, pos2, uv1, uv2, screenW, screenH, vert)) DrawPolySimple(texture, vert, 4);
        return;
    }

    // With wrapping on, filtering at a tile's border could blend in texels from its opposite side.
    // The old setting is put back at the end.
    const int wrapBefore = GetTextureWrapEnabled();
    SetTextureWrapEnabled(0);
    // A drawing spans at most every tile once per axis.
    const int maxPieces = tilesX * tilesY;
    zTRndTilePiece stackPieces[64];
    // Up to 64 pieces, such as 8 x 8 tiles, fit on the stack; 16 x 8 needs the heap array, which
    // is deleted after the loop.
    zTRndTilePiece* pieces = maxPieces <= 64 ? stackPieces : new zTRndTilePiece[maxPieces];
    const int n = zRnd_SplitTiles(pos1, pos2, uv1, uv2, tilesX, tilesY, pieces, maxPieces);
    for (int i = 0; i < n; i++) {
        const zTRndTilePiece& p = pieces[i];
        if (!zRnd_ClipTileQuad(p.pos0, p.pos2, p.uv0, p.uv2, screenW, screenH, vert)) continue;
        // A start coordinate below zero gives a negative column or row, which is drawn with tile
        // 0.
        DrawPolySimple(SelectTile(texture, std::max(0, p.column), std::max(0, p.row)), vert, 4);
    }
    if (pieces != stackPieces) delete[] pieces;
    SetTextureWrapEnabled(wrapBefore);
}
