// The painted gradient captions of the window layer's dialogs.
#include "engine/window/zWin32_Caption.h"

#include <algorithm>

namespace {

// Paints dialog captions in software: a colour ramp or tinted texture, a shadowed title, buttons
// and an icon. ccDrawCaption has ccRenderCaption repaint when the cached picture does not fit the
// dialog, cuts the inactive and active versions out with ccCaptionImage and hands both over.
// Colours, sizes and depth come from the one shared ccSystem, while the picture stays in the
// caller's CUSTOMCAPTION. At 8 bits per pixel or fewer nothing is painted and the dialog gets no
// images.
const std::uint8_t kDither[8][8] = {
    {0, 11, 2, 14, 0, 12, 3, 15}, {7, 3, 10, 6, 8, 4, 11, 7},   {1, 13, 0, 12, 2, 14, 1, 12},
    {9, 5, 8, 4, 10, 6, 9, 5},    {0, 11, 3, 14, 0, 11, 3, 14}, {8, 4, 10, 6, 7, 3, 10, 6},
    {2, 13, 1, 12, 2, 13, 0, 12}, {9, 6, 9, 5, 9, 5, 8, 4},
};

int R(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int G(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int B(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
std::uint32_t Rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

// Title drawn into the rows [top, top + height) of the image only.
void Title(win32::Pixmap& img, int x, int y, int clipTop, int clipBottom, const std::string& title,
           std::uint32_t color) {
    win32::Pixmap line;
    // 0xFF000000 marks background that is not copied back. The shadow's 0x000000 lacks that top
    // byte, which sets black text apart from it. The strip is as high as the clip band, so a title
    // cannot spill into the other version's rows.
    line.Resize(img.width, clipBottom - clipTop, 0xFF000000u);
    win32::DrawText(line, x, y - clipTop, title.substr(0, 256), color);
    for (int yy = 0; yy < line.height; ++yy)
        for (int xx = 0; xx < line.width; ++xx) {
            std::uint32_t c = line.At(xx, yy);
            if (c != 0xFF000000u) img.Set(xx, clipTop + yy, c);
        }
}

void Button(win32::Pixmap& img, int x, int top, int w, int h, int kind) {
    const RECT r{x, top, x + w, top + h};
    img.Fill(r, 0xC0C0C0);
    img.Edge(r, true);
    const int cx = x + w / 2, cy = top + h / 2;
    if (kind == CC_BUTTON_CLOSE) {
        for (int d = -3; d <= 3; ++d) {
            img.Set(cx + d, cy + d, 0);
            img.Set(cx + d, cy - d, 0);
        }
    } else if (kind == CC_BUTTON_MINIMIZE) {
        img.Fill(RECT{cx - 3, cy + 2, cx + 3, cy + 4}, 0);
    } else {
        img.Frame(RECT{cx - 4, cy - 4, cx + 4, cy + 4}, 0);
        img.Fill(RECT{cx - 4, cy - 4, cx + 4, cy - 2}, 0);
    }
}

} // namespace

zTCaptionSystem& ccSystem() {
    static zTCaptionSystem s;
    return s;
}

std::uint32_t ccTextColor(std::uint32_t color) {
    // Black has brightness 0, which would be the divisor below.
    if (color == 0) return 0xFFFFFF;
    const long long brightness = 14471LL * R(color) + 35470LL * G(color) + 17595LL * B(color);
    if (brightness >= 0x300000) return color;
    // A factor in 1/256 steps that lifts the brightness to about 0x300000. For 0x000040 the
    // brightness is 17595 * 64 = 1126080, the factor 715, and blue becomes 64 * 715 / 256 = 178.
    // Greys from 47 up pass unchanged.
    const long long factor = 0x30000000LL / brightness;
    auto up = [&](int c) { return static_cast<int>(std::min<long long>(255, c * factor / 256)); };
    return Rgb(up(R(color)), up(G(color)), up(B(color)));
}

void ccRenderCaption(int outerWidth, const std::string& title, CUSTOMCAPTION& cap) {
    const zTCaptionSystem& sys = ccSystem();
    const std::uint32_t text[2] = {ccTextColor(sys.textInactive), ccTextColor(sys.textActive)};
    const std::uint32_t face[2] = {sys.captionInactive, sys.captionActive};
    const int H = sys.captionHeight, bw = sys.buttonWidth;
    cap.rendered = false;
    cap.title = title;
    if (sys.bpp <= 8) return; // the system's own caption
    int count = 0;
    for (int bit = 0; bit < 3; ++bit)
        if (cap.buttons & (1 << bit)) ++count;
    cap.inset = cap.thickFrame ? sys.frameBorder + 3 : 3;
    cap.width = outerWidth;
    cap.captionWidth = std::max(1, outerWidth - 2 * cap.inset);
    // Rounded up to a multiple of 4, so 297 becomes 300. The extra columns are painted too, but
    // ccCaptionImage leaves them out.
    cap.pitch = (cap.captionWidth + 3) & ~3;
    cap.image.Resize(cap.pitch, 2 * H + 1, 0);
    const int textLine = (H + sys.fontHeight) / 2 - H / 20;
    const int textX = 4 + (cap.icon ? bw : 0);

    for (int k = 0; k < 2; ++k) {
        const int top = k * H;
        win32::Pixmap& img = cap.image;
        // 1: the ramp, then every row as the first
        const int length = std::max(1, cap.captionWidth - bw * count);
        // A texture gets a ramp up to white, because step 5 multiplies its colours in.
        const int ch[3] = {cap.texture ? 255 : R(face[k]), cap.texture ? 255 : G(face[k]),
                           cap.texture ? 255 : B(face[k])};
        // The ramp climbs from black to the full colour at the first button; with a length of 200,
        // a channel of 128 is 64 at x = 100. The flat part runs 4 columns past the caption, enough
        // to cover the at most 3 columns of rounding.
        for (int x = 0; x < cap.pitch; ++x) {
            if (x < length)
                img.Set(x, top, Rgb(x * ch[0] / length, x * ch[1] / length, x * ch[2] / length));
            else if (x < length + bw * count + 4)
                img.Set(x, top, Rgb(ch[0], ch[1], ch[2]));
        }
        for (int y = 1; y < H; ++y)
            for (int x = 0; x < cap.pitch; ++x)
                img.Set(x, top + y, img.At(x, top));
        // 2: the shadow
        Title(img, textX, top + textLine - sys.fontHeight, top, top + H, title, 0x000000);
        // 3: the first row darker
        for (int x = 0; x < cap.pitch; ++x) {
            std::uint32_t c = img.At(x, top);
            img.Set(x, top, cap.texture ? 0x3F3F3F : Rgb(R(c) / 2, G(c) / 2, B(c) / 2));
        }
        // 4: soften
        for (int y = 1; y < H; ++y)
            for (int x = 1; x < cap.pitch; ++x) {
                // Works in place: the left and upper neighbours are already softened, so shades
                // trail down and to the right. The shadow is blurred this way, while the title,
                // drawn later, stays sharp.
                std::uint32_t c = img.At(x, top + y), l = img.At(x - 1, top + y), u = img.At(x, top + y - 1),
                              ul = img.At(x - 1, top + y - 1);
                img.Set(x, top + y,
                        Rgb((R(c) + R(l) + R(u) + R(ul)) / 4, (G(c) + G(l) + G(u) + G(ul)) / 4,
                            (B(c) + B(l) + B(u) + B(ul)) / 4));
            }
        // 5: the texture's tint
        if (cap.texture && cap.textureWidth > 0)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < cap.pitch; ++x) {
                    // The texture must hold 32 rows of textureWidth three-byte pixels; it repeats
                    // in both directions.
                    const std::uint8_t* t =
                        cap.texture + 3 * (static_cast<std::size_t>((y % 32) * cap.textureWidth) +
                                           static_cast<std::size_t>(x % cap.textureWidth));
                    std::uint32_t c = img.At(x, top + y);
                    // The active version takes blue at half strength: 255 tinted by 255 gives 254
                    // when inactive and 127 when active.
                    img.Set(x, top + y,
                            Rgb(R(c) * t[0] / 256, G(c) * t[1] / 256, B(c) * t[2] / (k ? 512 : 256)));
                }
        // 6: the title
        Title(img, textX - 1, top + textLine - sys.fontHeight - 1, top, top + H, title, text[k]);
        // 7: 17 levels below 24 bits
        if (sys.bpp < 24)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < cap.pitch; ++x) {
                    const int m = kDither[y % 8][x % 8];
                    std::uint32_t c = img.At(x, top + y);
                    // Rounds to a multiple of 17, up or down by position. For 40 the base is 34
                    // and the rest 6, so cells below 6 give 51 and the others 34.
                    auto d = [&](int v) { return std::min(255, 17 * (v / 17) + (m < v % 17 ? 17 : 0)); };
                    img.Set(x, top + y, Rgb(d(R(c)), d(G(c)), d(B(c))));
                }
        // 8: the buttons from the right
        const int bh = H - 4;
        // Slots are fixed: with a caption of 300 and buttons of 18, close starts at 280 and
        // maximize at 262, even when close is absent.
        int right = cap.captionWidth - 2;
        if (cap.buttons & CC_BUTTON_CLOSE) Button(img, right - bw, top + 2, bw, bh, CC_BUTTON_CLOSE);
        right -= bw;
        if (cap.buttons & CC_BUTTON_MAXIMIZE) Button(img, right - bw, top + 2, bw, bh, CC_BUTTON_MAXIMIZE);
        if (cap.buttons & CC_BUTTON_MINIMIZE)
            Button(img, right - 2 * bw + 2, top + 2, bw, bh, CC_BUTTON_MINIMIZE);
        // 9: the icon
        if (cap.icon)
            for (int y = 0; y < H - 2 && y < cap.icon->height; ++y)
                for (int x = 0; x < bw - 2 && x < cap.icon->width; ++x)
                    img.Set(1 + x, top + 1 + y, cap.icon->At(x, y));
    }
    cap.rendered = true;
}

win32::Pixmap ccCaptionImage(const CUSTOMCAPTION& cap, bool active) {
    win32::Pixmap out;
    if (!cap.rendered) return out;
    const int H = ccSystem().captionHeight;
    out.Resize(cap.captionWidth, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < cap.captionWidth; ++x)
            out.Set(x, y, cap.image.At(x, (active ? H : 0) + y));
    return out;
}

void ccDrawCaption(win32::Dialog& dialog, CUSTOMCAPTION& cap, bool active) {
    static thread_local win32::Pixmap s_active, s_inactive;
    const int outer = dialog.GetTemplate().width + 2 * win32::Dialog::kBorder;
    // Only width and title are compared. After a change to colours, buttons, icon or texture,
    // rendered must be cleared for the caption to be repainted.
    if (!cap.rendered || cap.width != outer || cap.title != dialog.GetTitle())
        ccRenderCaption(outer, dialog.GetTitle(), cap);
    if (!cap.rendered) {
        dialog.SetCaptionImages(nullptr, nullptr);
        return;
    }
    // The dialog receives the addresses of these images, so they are static and outlive the call.
    s_active = ccCaptionImage(cap, true);
    s_inactive = ccCaptionImage(cap, false);
    dialog.SetCaptionImages(&s_active, &s_inactive);
    dialog.SetActive(active);
}
