/*
 * Builds two box-shaped monster models and the pictures that texture them, writes them under one
 * root folder, and reports a standard exception as an error string.
 */
#include "testkit/sample_monsters.hpp"

#include "sample_parts.hpp"
#include "testkit/model_builder.hpp"

#include <exception>

namespace testkit {

namespace {

// A one-bone model of two boxes (body and head) with one standing action of two keys.
ModelBuilder beast(const std::string& name, const std::string& texture, glm::vec3 half,
                   float head) {
    ModelBuilder b(name);
    b.bone(-1);
    b.action(2);
    const std::size_t mesh = b.mesh(texture, 0);
    // `half.x` and `half.y` are half extents but `half.z` is the full height from the ground: {30,
    // 30, 150} gives a body 60 wide and 150 tall.
    b.box(mesh, {-half.x, -half.y, 0.0f}, {half.x, half.y, half.z});
    // The head is centred on the body's −y face; for the Beast it spans z 42 to 78, 8 above the
    // body's top.
    b.box(mesh, {-head, -half.y - head, half.z * 0.6f}, {head, -half.y + head, half.z * 0.6f + 2 * head});
    return b;
}

}  // namespace

std::expected<void, std::string> write_sample_monsters(const std::filesystem::path& root) {
    try {
        const sample::Folder folder(root);
        folder.put("Monster\\Monster01.bmd",
                   beast("Beast", "beast_green.jpg", {40, 55, 70}, 18).file());
        folder.put("Monster\\Monster03.bmd",
                   beast("Brute", "beast_red.jpg", {30, 30, 150}, 20).file());
        // Picture names must match the textures passed to `beast` above.
        folder.picture("Monster\\beast_green.jpg", 32, 32,
                       sample::grained(32, 70, 170, 60, 20, 403));
        folder.picture("Monster\\beast_red.jpg", 32, 32,
                       sample::grained(32, 190, 50, 40, 20, 405));
    } catch (const std::exception& e) {
        // Files put before the failure are not removed here.
        return std::unexpected(std::string("sample monsters: ") + e.what());
    }
    return {};
}

}  // namespace testkit
