#include "assets/text.hpp"

#include <vorn_client/log.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace vorn_3d::text {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::text");
}

// Strings are drawn over what is there, with no depth: the text view's state.
constexpr gfx::state::State TEXT_STATE{false, false, false, false, gfx::state::BLEND_ALPHA};

// Faces are opened at this design size; drawing sets the pixel size it needs.
constexpr std::uint32_t DESIGN_PX = 32;
// At most this many faces of one collection are looked at.
constexpr std::uint32_t MAX_FACES = 16;
// The character whose glyph marks a face as fit for the game's texts (帐).
constexpr char32_t PROBE_CHAR = 0x5E10;
// The baseline lies this far below the top of the line, in pixels per pixel size.
constexpr float ASCENT = 0.859375f;

constexpr char32_t REPLACEMENT = 0xFFFD;

// ---------------------------------------------------------------- UTF-8

// The character starting at s[i] and its length in bytes; length 0 when no valid UTF-8
// sequence starts there.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return {b0, 1};
    std::size_t len = 0;
    char32_t c = 0, min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        len = 2, c = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        len = 3, c = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        len = 4, c = b0 & 0x07, min = 0x10000;
    else
        return {0, 0};
    if (i + len > s.size())
        return {0, 0};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return {0, 0};
        c = c << 6 | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, len};
}

// The character starting at s[i]; moves i past it. A byte that starts no valid sequence reads
// as U+FFFD and moves one byte.
char32_t next_char(std::string_view s, std::size_t& i) {
    const auto [c, len] = decode(s, i);
    if (len == 0) {
        ++i;
        return REPLACEMENT;
    }
    i += len;
    return c;
}

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = decode(s, i).second;
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// ---------------------------------------------------------------- numbers

// An unsigned 32-bit decimal with an optional leading "+".
std::optional<std::uint32_t> parse_u32(std::string_view s) {
    if (s.starts_with('+'))
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(ch - '0');
        if (v > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// ---------------------------------------------------------------- faces

struct LibraryDone {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone>;

using FontBytes = std::shared_ptr<const std::vector<FT_Byte>>;

struct Face {
    FontBytes bytes;  // FreeType reads the face from these; they outlive it
    FT_Face face = nullptr;
    std::optional<std::string> name;
    std::uint32_t px = 0;  // the pixel size now set on the face

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        if (face != nullptr)
            FT_Done_Face(face);
    }

    bool set_px(std::uint32_t want) {
        if (px == want)
            return true;
        if (FT_Set_Pixel_Sizes(face, 0, want) != 0)
            return false;
        px = want;
        return true;
    }
};

std::string decode_utf16be(const FT_Byte* p, FT_UInt len) {
    std::string out;
    for (FT_UInt i = 0; i + 1 < len; i += 2) {
        char32_t c = static_cast<char32_t>(p[i] << 8 | p[i + 1]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < len) {
            const auto lo = static_cast<char32_t>(p[i + 2] << 8 | p[i + 3]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        append_utf8(out, (c >= 0xD800 && c <= 0xDFFF) ? REPLACEMENT : c);
    }
    return out;
}

// The face's full name: the US-English Windows record when there is one, else another Unicode
// record, else the Macintosh one, else FreeType's family and style.
std::optional<std::string> face_name(FT_Face face) {
    int best_rank = -1;
    std::string best;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt k = 0; k < count; ++k) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, k, &n) != 0 || n.name_id != TT_NAME_ID_FULL_NAME)
            continue;
        int rank = -1;
        if (n.platform_id == TT_PLATFORM_MICROSOFT &&
            (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_UCS_4))
            rank = n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3 : 2;
        else if (n.platform_id == TT_PLATFORM_APPLE_UNICODE)
            rank = 1;
        else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN)
            rank = 0;
        if (rank <= best_rank)
            continue;
        best_rank = rank;
        if (rank >= 1) {
            best = decode_utf16be(n.string, n.string_len);
        } else {
            best.clear();
            for (FT_UInt i = 0; i < n.string_len; ++i)
                append_utf8(best, n.string[i]);  // the ASCII range of Mac Roman is Latin-1's
        }
    }
    if (best_rank >= 0 && !best.empty())
        return best;
    if (face->family_name == nullptr)
        return std::nullopt;
    std::string name = face->family_name;
    if (face->style_name != nullptr && *face->style_name != '\0')
        name += std::string(" ") + face->style_name;
    return name;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Names that make a face the regular one. The Noto collections hold the Japanese face first;
// their Simplified Chinese face is the one for the game's texts.
bool regular_rule(std::string_view name) {
    return (contains(name, "Songti SC") && contains(name, "Bold")) || name == "SimSun" ||
           name == "STSong" || name == "宋體-簡 粗體" ||
           (name.starts_with("Noto ") && contains(name, " CJK SC"));
}

bool bold_rule(std::string_view name) {
    return (contains(name, "Songti SC") && contains(name, "Black")) || name == "宋體-簡 黑體";
}

// The whole file, or nothing when it is not a readable regular file.
FontBytes read_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    auto bytes = std::make_shared<std::vector<FT_Byte>>(size);
    if (!in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size)))
        return nullptr;
    return bytes;
}

std::shared_ptr<Face> open_face(FT_Library lib, const FontBytes& bytes, std::uint32_t index) {
    // Higher bits of FreeType's face index pick instances of variable fonts, not faces.
    if (lib == nullptr || index > 0xFFFF)
        return nullptr;
    auto f = std::make_shared<Face>();
    f->bytes = bytes;
    if (FT_New_Memory_Face(lib, bytes->data(), static_cast<FT_Long>(bytes->size()),
                           static_cast<FT_Long>(index), &f->face) != 0) {
        f->face = nullptr;
        return nullptr;
    }
    f->name = face_name(f->face);
    f->set_px(DESIGN_PX);
    return f;
}

std::string name_or(const std::shared_ptr<Face>& f, std::string_view absent) {
    return f && f->name ? *f->name : std::string(absent);
}

// ---------------------------------------------------------------- glyphs

struct Key {
    char32_t c = 0;
    std::uint32_t px = 0;
    bool bold = false;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        return std::hash<std::uint64_t>{}(std::uint64_t{k.c} << 33 | std::uint64_t{k.px} << 1 |
                                          std::uint64_t{k.bold});
    }
};

// The advance of glyph `index` at `px`, in (fractional) pixels.
float advance(const Face& f, FT_UInt index, std::uint32_t px) {
    FT_Fixed units = 0;
    if (f.face->units_per_EM == 0 || FT_Get_Advance(f.face, index, FT_LOAD_NO_SCALE, &units) != 0)
        return 0.0f;
    return static_cast<float>(units) * static_cast<float>(px) /
           static_cast<float>(f.face->units_per_EM);
}

struct Raster {
    Glyph metrics;  // x and y not yet placed
    std::vector<std::uint8_t> coverage;
};

// Rasterises the face's glyph for `c` (glyph 0 when it has none). A glyph that could not fit
// even an empty atlas keeps only its advance.
Raster rasterize(Face& f, char32_t c, std::uint32_t px) {
    Raster r;
    const FT_UInt index = FT_Get_Char_Index(f.face, c);
    r.metrics.advance = advance(f, index, px);
    if (px > ATLAS || !f.set_px(px) ||
        FT_Load_Glyph(f.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return r;
    const FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0 || bm.width >= ATLAS - 1 || bm.rows >= ATLAS - 1)
        return r;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO)
        return r;
    r.metrics.width = bm.width;
    r.metrics.height = bm.rows;
    r.metrics.xmin = static_cast<float>(slot->bitmap_left);
    r.metrics.top = -static_cast<float>(slot->bitmap_top);
    r.coverage.resize(std::size_t{bm.width} * bm.rows);
    const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    for (unsigned row = 0; row < bm.rows; ++row) {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* src =
            bm.pitch >= 0 ? bm.buffer + std::ptrdiff_t{bm.pitch} * row
                          : bm.buffer + std::ptrdiff_t{-bm.pitch} * (bm.rows - 1 - row);
        std::uint8_t* dst = r.coverage.data() + std::size_t{row} * bm.width;
        for (unsigned col = 0; col < bm.width; ++col) {
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[col] = (src[col / 8] >> (7 - col % 8) & 1) != 0 ? 255 : 0;
            else
                dst[col] = static_cast<std::uint8_t>(std::min(255, src[col] * 255 / grays));
        }
    }
    return r;
}

// A quad as `Frame::bitmap` lays it out: six vertices, texture coordinates in this order.
void set_uv(std::span<gfx::Vertex, 6> quad, const Glyph& g) {
    const float f = static_cast<float>(ATLAS);
    const float u0 = static_cast<float>(g.x) / f, v0 = static_cast<float>(g.y) / f;
    const float u1 = static_cast<float>(g.x + g.width) / f;
    const float v1 = static_cast<float>(g.y + g.height) / f;
    const glm::vec2 uv[6] = {{u0, v0}, {u0, v1}, {u1, v1}, {u0, v0}, {u1, v1}, {u1, v0}};
    for (int i = 0; i < 6; ++i)
        quad[i].uv = uv[i];
}

// A glyph's quad recorded since the last flush: its first vertex in the frame.
struct Use {
    std::uint32_t vertex = 0;
    Key key;
};

}  // namespace

// ---------------------------------------------------------------- free functions

std::optional<FaceChoice> parse_face_choice(std::string_view font) {
    const auto hash = font.rfind('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = font.substr(hash + 1);
    const auto comma = rest.find(',');
    const auto regular = parse_u32(rest.substr(0, comma));
    if (!regular)
        return std::nullopt;
    FaceChoice choice{std::string(font.substr(0, hash)), *regular, std::nullopt};
    if (comma != std::string_view::npos)
        choice.bold = parse_u32(rest.substr(comma + 1));
    return choice;
}

std::uint32_t pixel_size(float size, float scale) {
    const float px = std::round((size - 1.0f) * scale);
    if (!(px >= 4.0f))
        return 4;  // also NaN
    if (px >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(px);
}

// ---------------------------------------------------------------- Text

struct Text::Impl {
    Library library;  // declared before the faces, so it is released after them
    std::shared_ptr<Face> regular;
    std::shared_ptr<Face> bold;
    std::vector<Upload> pending;
    std::unordered_map<Key, Glyph, KeyHash> glyphs;
    glm::uvec2 cursor{1, 1};
    std::uint32_t shelf = 0;
    gfx::TexId atlas = gfx::WHITE;
    float scale = 1.0f;
    std::uint64_t resets = 0;
    // The quads drawn since the last flush and the frame they went into. When the atlas runs
    // full mid-frame, these glyphs are placed afresh and their quads re-pointed, so the frame
    // never shows glyphs that new ones overwrote.
    const gfx::Frame* frame = nullptr;
    std::vector<Use> uses;
    bool recording = false;
    std::vector<std::string> drawn;

    void choose_faces(const std::optional<std::string>& font,
                      std::span<const std::filesystem::path> candidates);
    Face* face_for(bool bold_text) const { return bold_text ? bold.get() : regular.get(); }

    std::optional<glm::uvec2> place(std::uint32_t width, std::uint32_t height);
    void start_afresh();
    std::optional<Glyph> store(const Key& key, const Raster& raster);
    Glyph add(gfx::Frame& frame, const Key& key, Face& face);
    void keep_frame_glyphs(gfx::Frame& frame);
};

void Text::Impl::choose_faces(const std::optional<std::string>& font,
                              std::span<const std::filesystem::path> candidates) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0)
        library.reset(lib);

    if (font && valid_utf8(*font)) {
        if (auto choice = parse_face_choice(*font)) {
            const FontBytes bytes = read_file(choice->file);
            if (!bytes) {
                log().warn("font file not readable: {}", choice->file);
                return;
            }
            regular = open_face(library.get(), bytes, choice->regular);
            if (choice->bold)
                bold = open_face(library.get(), bytes, *choice->bold);
            log().info("text font: {} ({}), bold: {}", choice->file, name_or(regular, "?"),
                       name_or(bold, "smeared regular"));
            return;
        }
    }

    std::vector<std::filesystem::path> files;
    if (font)
        files.emplace_back(*font);
    files.insert(files.end(), candidates.begin(), candidates.end());
    for (const auto& file : files) {
        const FontBytes bytes = read_file(file);
        if (!bytes)
            continue;
        std::shared_ptr<Face> reg, bld, standby;
        for (std::uint32_t i = 0; i < MAX_FACES; ++i) {
            auto f = open_face(library.get(), bytes, i);
            if (!f)
                break;
            if (!reg && f->name && regular_rule(*f->name))
                reg = f;
            if (!bld && f->name && bold_rule(*f->name))
                bld = f;
            if (!standby && FT_Get_Char_Index(f->face, PROBE_CHAR) != 0)
                standby = f;
        }
        if (!reg)
            reg = standby;
        if (reg) {
            regular = std::move(reg);
            bold = std::move(bld);
            log().info("text font: {} ({}), bold: {}", file.string(), name_or(regular, "?"),
                       name_or(bold, "smeared regular"));
            return;
        }
    }
    log().warn("no font with Chinese glyphs found; text will not show (pass --font FILE)");
}

// The next free spot for a width × height bitmap, starting a new row when this one is full;
// none when the atlas has no room left.
std::optional<glm::uvec2> Text::Impl::place(std::uint32_t width, std::uint32_t height) {
    if (cursor.x + width >= ATLAS) {
        cursor.y += shelf + 1;
        cursor.x = 1;
        shelf = 0;
    }
    if (cursor.y + height >= ATLAS)
        return std::nullopt;
    const glm::uvec2 at = cursor;
    cursor.x += width + 1;
    shelf = std::max(shelf, height);
    return at;
}

void Text::Impl::start_afresh() {
    glyphs.clear();
    pending.clear();
    cursor = {1, 1};
    shelf = 0;
    ++resets;
}

// Places a rasterised glyph, queues its bitmap and enters it in the map; none when the atlas
// has no room for it.
std::optional<Glyph> Text::Impl::store(const Key& key, const Raster& raster) {
    Glyph g = raster.metrics;
    const auto at = place(g.width, g.height);
    if (!at)
        return std::nullopt;
    g.x = at->x;
    g.y = at->y;
    if (g.width != 0 && g.height != 0) {
        Upload up{g.x, g.y, g.width, g.height, {}};
        up.rgba.resize(raster.coverage.size() * 4);
        for (std::size_t i = 0; i < raster.coverage.size(); ++i) {
            up.rgba[i * 4 + 0] = 255;
            up.rgba[i * 4 + 1] = 255;
            up.rgba[i * 4 + 2] = 255;
            up.rgba[i * 4 + 3] = raster.coverage[i];
        }
        pending.push_back(std::move(up));
    }
    glyphs.emplace(key, g);
    return g;
}

// Starts the atlas afresh, then gives the glyphs of the quads already recorded into `frame`
// new places and points those quads at them. A glyph that no longer fits (one frame drew more
// than the atlas holds) has its quads collapsed to nothing rather than show another glyph.
void Text::Impl::keep_frame_glyphs(gfx::Frame& target) {
    start_afresh();
    std::vector<Use> kept;
    kept.reserve(uses.size());
    for (const Use& use : uses) {
        std::optional<Glyph> g;
        if (auto it = glyphs.find(use.key); it != glyphs.end())
            g = it->second;
        else if (Face* face = face_for(use.key.bold))
            g = store(use.key, rasterize(*face, use.key.c, use.key.px));
        std::span<gfx::Vertex, 6> quad(target.vertices.data() + use.vertex, 6);
        if (g) {
            set_uv(quad, *g);
            kept.push_back(use);
        } else {
            for (auto& v : quad)
                v.pos = quad[0].pos;
        }
    }
    uses = std::move(kept);
}

Glyph Text::Impl::add(gfx::Frame& target, const Key& key, Face& face) {
    const Raster raster = rasterize(face, key.c, key.px);
    if (auto g = store(key, raster))
        return *g;
    keep_frame_glyphs(target);
    if (auto g = store(key, raster))
        return *g;
    // The frame's own glyphs fill the atlas: its earlier quads give way to this one.
    for (const Use& use : uses) {
        std::span<gfx::Vertex, 6> quad(target.vertices.data() + use.vertex, 6);
        for (auto& v : quad)
            v.pos = quad[0].pos;
    }
    uses.clear();
    start_afresh();
    return store(key, raster).value_or(Glyph{});
}

Text::Text(gfx::Gfx& gfx, const std::optional<std::string>& font, float scale)
    : Text(gfx, font, scale, [] {
          static const std::vector<std::filesystem::path> paths(CANDIDATES.begin(),
                                                                CANDIDATES.end());
          return std::span<const std::filesystem::path>(paths);
      }()) {}

Text::Text(gfx::Gfx& gfx, const std::optional<std::string>& font, float scale,
           std::span<const std::filesystem::path> candidates)
    : impl_(std::make_unique<Impl>()) {
    impl_->scale = scale;
    impl_->choose_faces(font, candidates);
    const std::vector<std::uint8_t> zeros(std::size_t{ATLAS} * ATLAS * 4, 0);
    impl_->atlas = gfx.create_texture(ATLAS, ATLAS, ATLAS, ATLAS, zeros, true, gfx::Filter::Nearest,
                                      gfx::Wrap::Clamp);
}

Text::~Text() = default;
Text::Text(Text&&) noexcept = default;
Text& Text::operator=(Text&&) noexcept = default;

float Text::width(std::string_view text, float size) const {
    const Face* face = impl_->regular.get();
    if (face == nullptr)
        return 0.0f;
    const std::uint32_t px = pixel_size(size, impl_->scale);
    float sum = 0.0f;
    for (std::size_t i = 0; i < text.size();)
        sum += advance(*face, FT_Get_Char_Index(face->face, next_char(text, i)), px);
    return sum / impl_->scale;
}

float Text::draw(gfx::Frame& frame, std::string_view text, glm::vec4 color, bool bold, float x,
                 float y, float size) {
    auto& im = *impl_;
    if (im.recording && im.drawn.size() < 4096)
        im.drawn.emplace_back(text);
    // Quads remembered from another frame, or from this one before it was emptied, are gone.
    if (im.frame != &frame ||
        (!im.uses.empty() && std::size_t{im.uses.back().vertex} + 6 > frame.vertices.size())) {
        im.uses.clear();
        im.frame = &frame;
    }
    const float scale = im.scale;
    const std::uint32_t px = pixel_size(size, scale);
    const float start = std::round(x * scale);
    const float baseline = std::round(y * scale + static_cast<float>(px) * ASCENT);
    const float atlas = static_cast<float>(ATLAS);
    float pen = start;
    for (std::size_t i = 0; i < text.size();) {
        const Key key{next_char(text, i), px, bold};
        Glyph g;
        if (auto it = im.glyphs.find(key); it != im.glyphs.end()) {
            g = it->second;
        } else {
            Face* face = im.face_for(bold);
            if (face == nullptr)
                continue;
            g = im.add(frame, key, *face);
        }
        if (g.width != 0 && g.height != 0) {
            const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
            im.uses.push_back({static_cast<std::uint32_t>(frame.vertices.size()), key});
            // Consecutive quads of one texture and state merge into one draw command, so the
            // whole string stays one draw.
            frame.bitmap(im.atlas, TEXT_STATE,
                         {(pen + g.xmin) / scale, (baseline + g.top) / scale, w / scale, h / scale},
                         {static_cast<float>(g.x) / atlas, static_cast<float>(g.y) / atlas,
                          w / atlas, h / atlas},
                         color);
        }
        pen += g.advance;
    }
    return (pen - start) / scale;
}

void Text::flush(gfx::Gfx& gfx) {
    auto& im = *impl_;
    for (const Upload& up : im.pending)
        gfx.write_texture(im.atlas, up.x, up.y, up.width, up.height, up.rgba);
    im.pending.clear();
    im.uses.clear();
    im.frame = nullptr;
}

float Text::scale() const {
    return impl_->scale;
}

void Text::set_scale(float scale) {
    impl_->scale = scale;
}

bool Text::has_regular() const {
    return impl_->regular != nullptr;
}

bool Text::has_bold() const {
    return impl_->bold != nullptr;
}

std::optional<std::string> Text::regular_name() const {
    return impl_->regular ? impl_->regular->name : std::nullopt;
}

std::optional<std::string> Text::bold_name() const {
    return impl_->bold ? impl_->bold->name : std::nullopt;
}

gfx::TexId Text::atlas() const {
    return impl_->atlas;
}

glm::uvec2 Text::cursor() const {
    return impl_->cursor;
}

std::uint32_t Text::shelf() const {
    return impl_->shelf;
}

std::span<const Upload> Text::pending() const {
    return impl_->pending;
}

std::optional<Glyph> Text::glyph(char32_t c, std::uint32_t px, bool bold) const {
    const auto it = impl_->glyphs.find(Key{c, px, bold});
    if (it == impl_->glyphs.end())
        return std::nullopt;
    return it->second;
}

std::size_t Text::glyph_count() const {
    return impl_->glyphs.size();
}

std::uint64_t Text::resets() const {
    return impl_->resets;
}

void Text::record_drawn(bool on) {
    impl_->recording = on;
}

std::vector<std::string> Text::take_drawn() {
    return std::exchange(impl_->drawn, {});
}

}  // namespace vorn_3d::text
