#include <testkit/picture_fixture.hpp>

#include <testkit/pictures.hpp>
#include <testkit/texture_writer.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace testkit {

namespace fs = std::filesystem;
using namespace vorn_3d;

std::vector<std::uint8_t> bands_rgba(std::uint32_t width, std::uint32_t height,
                                     std::span<const Rgba> colours) {
    std::vector<std::uint8_t> px(std::size_t{width} * height * 4);
    if (colours.empty())
        return px;
    const std::uint32_t band =
        std::max<std::uint32_t>(1, height / static_cast<std::uint32_t>(colours.size()));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::size_t c = 0; c < 4; ++c)
                px[(std::size_t{y} * width + x) * 4 + c] =
                    colours[std::min<std::size_t>(y / band, colours.size() - 1)][c];
    return px;
}

int count_pixels(const Picture& picture, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
                 std::uint32_t y1, const std::function<bool(Rgba)>& test) {
    int n = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            n += test(picture.at(x, y)) ? 1 : 0;
    return n;
}

int light(const Picture& picture, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
          std::uint32_t y1, int level) {
    return count_pixels(picture, x0, x1, y0, y1, [level](Rgba c) { return c[1] > level; });
}

std::expected<Ctx, std::string> open_ctx(const fs::path& root) {
    auto data = data::DataDir::open(root);
    if (!data)
        return std::unexpected(fmt::format("the data folder does not open: {}", data.error()));
    auto made = gfx::headless_ctx(*std::move(data));
    if (!made)
        return std::unexpected(fmt::format("no windowless GL context: {}", made.error()));
    return made;
}

void PictureTest::solid(std::string_view path, std::uint32_t width, std::uint32_t height,
                        Rgba colour) const {
    const auto px = solid_rgba(width, height, colour);
    write_file(dir / path,
               path.ends_with(".ozj") ? ozj_file(width, height, px) : ozt_file(width, height, px));
}

void PictureTest::jpg(std::string_view name, std::uint32_t width, std::uint32_t height,
                      Rgba colour) const {
    solid(fmt::format("Interface/{}.ozj", name), width, height, colour);
}

void PictureTest::tga(std::string_view name, std::uint32_t width, std::uint32_t height,
                      Rgba colour) const {
    solid(fmt::format("Interface/{}.ozt", name), width, height, colour);
}

void PictureTest::open(bool with_text) {
    open(dir.path(), with_text);
}

void PictureTest::open(const fs::path& root, bool with_text) {
    auto made = open_ctx(root);
    ASSERT_TRUE(made) << made.error();
    ctx.emplace(*std::move(made));
    if (!with_text)
        return;
    text.emplace(ctx->gfx, std::string(PICTURE_FONT), 1.0f);
    ASSERT_TRUE(text->has_regular()) << "no regular face in " << PICTURE_FONT;
}

std::expected<Picture, std::string> PictureTest::snap(const gfx::Frame& frame,
                                                      const std::string& name) {
    if (!ctx)
        return std::unexpected("no scene context to render with");
    if (text)
        text->flush(ctx->gfx);
    return render_png(ctx->gfx, frame, pictures_dir() / name);
}

Picture PictureTest::picture(const gfx::Frame& frame, const std::string& name) {
    auto pic = snap(frame, name);
    EXPECT_TRUE(pic) << pic.error();
    return pic ? *std::move(pic) : Picture{};
}

}  // namespace testkit
