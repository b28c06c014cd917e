/*
 * Writes the extra models and pictures that the front screens need into a test data folder. The
 * logo is built with ModelBuilder, the sand is computed pixel by pixel, and the rest are pictures
 * of a single colour. All of them go through one sample::Folder made for the given root.
 */
#include "sample_parts.hpp"

#include "testkit/front_data.hpp"
#include "testkit/model_builder.hpp"
#include "testkit/texture_writer.hpp"

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

namespace testkit {

// Exceptions from the helpers become the error text. Files put before the failure are not removed
// here.
std::expected<void, std::string> write_front_extras(const std::filesystem::path& root) {
    try {
        const sample::Folder folder(root);
        // The logo: one upright gold plate, 900 × 300 units, facing the login camera.
        ModelBuilder logo("Logo03");
        logo.bone(-1);
        logo.action(1);
        const std::size_t mesh = logo.mesh("logo03.jpg", 0);
        // The corners run around the plate's edge in the plane y = 0, from -450 to 450 in x and
        // -150 to 150 in z.
        const auto a = logo.vertex(mesh, {-450.0f, 0.0f, -150.0f});
        const auto b = logo.vertex(mesh, {450.0f, 0.0f, -150.0f});
        const auto c = logo.vertex(mesh, {450.0f, 0.0f, 150.0f});
        const auto d = logo.vertex(mesh, {-450.0f, 0.0f, 150.0f});
        logo.quad(mesh, a, b, c, d);
        // The same corners in reverse order make the back face, so the plate shows from both sides
        // when culling is on.
        logo.quad(mesh, d, c, b, a);
        folder.put("Logo\\Logo03.bmd", logo.file());
        folder.picture("Logo\\logo03.jpg", 16, 16, solid_rgba(16, 16, {230, 190, 60, 255}));
        // Sand: a coarse stripe pattern, so the drift shows.
        std::vector<std::uint8_t> sand(32 * 32 * 4);
        for (std::uint32_t y = 0; y < 32; ++y)
            for (std::uint32_t x = 0; x < 32; ++x) {
                // Squares of 8 × 8 pixels alternate: (8, 0) sums to 1 and is light at 200, while
                // (8, 8) sums to 2 and is dark at 60.
                const std::uint8_t v = ((x / 8 + y / 8) % 2) ? 200 : 60;
                // Four bytes per pixel, row by row: x = 2, y = 1 starts at (32 + 2) × 4 = 136.
                const std::size_t at = (y * 32 + x) * 4;
                sand[at] = v;
                sand[at + 1] = v;
                sand[at + 2] = v;
                sand[at + 3] = 255;
            }
        folder.picture("Object9\\sand01.jpg", 32, 32, sand);
        folder.picture("Object9\\sand02.jpg", 32, 32, sand);
        folder.picture("Effect\\Impack03.jpg", 16, 16, solid_rgba(16, 16, {255, 200, 120, 255}));
        // The character bar, the message window and its buttons.
        struct Pic {
            const char* name;
            std::uint32_t w, h;
            std::array<std::uint8_t, 4> colour;
        };
        // The size here sets both the pixel buffer and the stored picture, so the two can't
        // disagree. The fourth colour value is alpha: 200 and 230 give see-through panels.
        const Pic pics[] = {
            {"Interface\\deco.tga", 64, 64, {120, 100, 60, 255}},
            {"Interface\\character_ex.tga", 64, 32, {20, 20, 40, 200}},
            {"Interface\\b_create.tga", 64, 128, {60, 140, 60, 255}},
            {"Interface\\server_menu_b_all.tga", 64, 128, {60, 60, 140, 255}},
            {"Interface\\b_connect.tga", 64, 128, {140, 140, 60, 255}},
            {"Interface\\b_delete.tga", 64, 128, {140, 60, 60, 255}},
            {"Interface\\message_back.tga", 512, 128, {30, 30, 30, 230}},
            {"Interface\\delete_secret_number.tga", 256, 32, {10, 10, 10, 255}},
            {"Interface\\message_ok_b_all.tga", 64, 128, {60, 120, 160, 255}},
            {"Interface\\loding_cancel_b_all.tga", 64, 128, {160, 80, 60, 255}},
        };
        for (const auto& p : pics)
            folder.picture(p.name, p.w, p.h, solid_rgba(p.w, p.h, p.colour));
    } catch (const std::exception& e) {
        return std::unexpected(std::string("front extras: ") + e.what());
    }
    return {};
}

}  // namespace testkit
