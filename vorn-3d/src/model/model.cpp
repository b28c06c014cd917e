/*
 * Turns the bytes of a model file into a drawable `Model`. The `Ctx` overload wraps the scene's
 * textures in a `CacheSource` and forwards to the `DataDir` overload, which reads and parses the
 * file and hands the result to `with_textures`. There a mesh's stored texture name is cut down to
 * a file name, classified and looked up through the `TextureSource`. A read or parse error ends
 * the load, while a missing texture leaves an empty slot, so the per-mesh vectors stay aligned
 * with the mesh list.
 */
#include "model/model.hpp"

#include "assets/ctx.hpp"
#include "data/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace vorn_3d::model {

std::optional<Loaded> CacheSource::load(std::string_view path, std::uint8_t filter,
                                        std::uint8_t wrap) {
    const auto id = ctx_.textures.load(ctx_.gfx, ctx_.data, path,
                                       filter == 0 ? gfx::Filter::Nearest : gfx::Filter::Linear,
                                       wrap == 0 ? gfx::Wrap::Clamp : gfx::Wrap::Repeat);
    if (!id)
        return std::nullopt;
    return Loaded{*id, ctx_.gfx.texture(*id).alpha};
}

// The prefix is tested from the first character, so a name that still carries its folder comes out
// plain; `with_textures` therefore passes the result of `texture_file`.
TexKind TexKind::of(std::string_view name) {
    const std::string l = data::ascii_lower(name);
    if (l.starts_with("ski") || l.starts_with("level"))
        return Skin;
    if (l.starts_with("hair"))
        return Hair;
    return Plain;
}

std::string texture_file(std::string_view name) {
    const auto sep = name.find_last_of("\\/");
    const std::string_view part = sep == std::string_view::npos ? name : name.substr(sep + 1);
    // The first dot ends the stem, not the last: "Data\Skin.TGA" becomes "Skin.tga", while
    // "wall.a.tga" becomes "wall.jpg". A name without a dot gets no extension.
    const auto dot = part.find('.');
    if (dot == std::string_view::npos)
        return std::string(part);
    const bool tga = dot + 1 < part.size() && (part[dot + 1] == 't' || part[dot + 1] == 'T');
    return fmt::format("{}{}", part.substr(0, dot), tga ? ".tga" : ".jpg");
}

Model Model::with_textures(bmd::Bmd bmd, TextureSource& textures, std::string_view texture_folder,
                           std::uint8_t wrap, std::uint8_t filter) {
    Model m;
    // The parameter is moved from here, so the meshes are read through `m.bmd` afterwards.
    m.bmd = std::move(bmd);
    const std::size_t n = m.bmd.meshes.size();
    m.textures.reserve(n);
    m.alpha.reserve(n);
    m.kinds.reserve(n);
    std::string path;
    for (const bmd::Mesh& mesh : m.bmd.meshes) {
        const std::string name = texture_file(mesh.texture_name);
        m.kinds.push_back(TexKind::of(name));
        std::optional<Loaded> loaded;
        const std::string l = data::ascii_lower(name);
        // Unnamed and "hid" meshes skip the load but still get their entries below, which keeps
        // the indices matched.
        if (!name.empty() && !l.starts_with("hid")) {
            // A .tga texture is loaded with filter 0, whatever the caller asked for.
            const std::uint8_t f = l.ends_with(".tga") ? 0 : filter;
            path.assign(texture_folder);
            path += name;
            loaded = textures.load(path, f, wrap);
        }
        m.textures.push_back(loaded ? std::optional(loaded->id) : std::nullopt);
        m.alpha.push_back(loaded && loaded->alpha);
    }
    return m;
}

std::expected<Model, std::string> Model::load_textured(const data::DataDir& data,
                                                       TextureSource& textures,
                                                       std::string_view folder,
                                                       std::string_view file,
                                                       std::string_view texture_folder,
                                                       std::uint8_t wrap, std::uint8_t filter) {
    // No separator is inserted, so `folder` has to end with its own.
    const std::string path = fmt::format("{}{}", folder, file);
    auto bytes = data.read(path);
    if (!bytes)
        return std::unexpected(fmt::format("{}: {}", path, bytes.error().message));
    auto parsed = bmd::Bmd::parse(*bytes, data.keys().model);
    if (!parsed)
        return std::unexpected(fmt::format("{}: {}", path, parsed.error()));
    return with_textures(*std::move(parsed), textures, texture_folder, wrap, filter);
}

std::expected<Model, std::string> Model::load_textured(Ctx& ctx, std::string_view folder,
                                                       std::string_view file,
                                                       std::string_view texture_folder,
                                                       std::uint8_t wrap, std::uint8_t filter) {
    CacheSource source(ctx);
    return load_textured(ctx.data, source, folder, file, texture_folder, wrap, filter);
}

}  // namespace vorn_3d::model
