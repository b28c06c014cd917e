#include "model/bmd.hpp"

#include "base/math.hpp"
#include "data/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

namespace vorn_3d::bmd {

namespace {

// Deciphers bytes [from, to) of `in` into the same places of `dst`. The running byte before
// byte k is in[k - 1] + addend (the start value before byte 0), so no output depends on another:
// any stretch can be deciphered on its own, and 16 bytes go at a time (one table row against
// the block, less the block seen one byte back).
void decipher_range(std::span<const std::uint8_t> in, const data::FileCipher& cipher,
                    std::uint8_t* dst, std::size_t from, std::size_t to) {
    using Block = std::uint8_t __attribute__((vector_size(16)));
    Block table;
    std::memcpy(&table, cipher.table.data(), 16);
    const Block addend = Block{} + cipher.addend;
    const std::uint8_t* src = in.data();
    std::size_t k = from;
    if (k == 0 && k < to) {
        dst[0] = static_cast<std::uint8_t>((src[0] ^ cipher.table[0]) - cipher.start);
        k = 1;
    }
    // Block starts stay on multiples of 16 so the table lines up; bytes before go one by one.
    for (; k < to && k % 16 != 0; ++k)
        dst[k] = static_cast<std::uint8_t>((src[k] ^ cipher.table[k % 16]) -
                                           (src[k - 1] + cipher.addend));
    for (; k + 16 <= to; k += 16) {
        Block here, before;
        std::memcpy(&here, src + k, 16);
        std::memcpy(&before, src + k - 1, 16);
        const Block plain = (here ^ table) - (before + addend);
        std::memcpy(dst + k, &plain, 16);
    }
    for (; k < to; ++k) {
        dst[k] = static_cast<std::uint8_t>((src[k] ^ cipher.table[k % 16]) -
                                           (src[k - 1] + cipher.addend));
    }
}

// An enciphered body deciphered step by step just ahead of the reads, so each step is still in
// the cache when it is parsed. Every byte is written before it is read: the buffer is made
// without a fill.
class LazyPlain {
public:
    LazyPlain(std::span<const std::uint8_t> in, const data::FileCipher& cipher)
        : in_(in),
          cipher_(cipher),
          plain_(std::make_unique_for_overwrite<std::uint8_t[]>(in.size())) {}

    std::span<const std::uint8_t> bytes() const { return {plain_.get(), in_.size()}; }
    // Makes bytes [0, end) ready, a step at least at a time.
    void ready(std::size_t end) {
        if (end <= ready_)
            return;
        end = std::min(in_.size(), std::max(end, ready_ + kStep));
        decipher_range(in_, cipher_, plain_.get(), ready_, end);
        ready_ = end;
    }

private:
    static constexpr std::size_t kStep = 64 * 1024;
    std::span<const std::uint8_t> in_;
    const data::FileCipher& cipher_;
    std::unique_ptr<std::uint8_t[]> plain_;
    std::size_t ready_ = 0;
};

// One fixed-size record of the body. Values are little-endian: on such a host one load each,
// else the bytes are swapped.
class Record {
public:
    explicit Record(const std::uint8_t* p) : p_(p) {}

    std::uint16_t u16_at(std::size_t at) const { return little<std::uint16_t>(at); }
    std::int16_t i16_at(std::size_t at) const { return static_cast<std::int16_t>(u16_at(at)); }
    float f32_at(std::size_t at) const { return std::bit_cast<float>(little<std::uint32_t>(at)); }
    glm::vec3 vec3_at(std::size_t at) const { return {f32_at(at), f32_at(at + 4), f32_at(at + 8)}; }
    std::uint8_t u8_at(std::size_t at) const { return p_[at]; }
    void skip(std::size_t n) { p_ += n; }

private:
    template <class T>
    T little(std::size_t at) const {
        T v;
        std::memcpy(&v, p_ + at, sizeof v);
        if constexpr (std::endian::native == std::endian::big)
            v = std::byteswap(v);
        return v;
    }

    const std::uint8_t* p_;
};

// Bounded little-endian reads over the body. The first short read records the body offset at
// which the value would have started; every later read is a no-op.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> body) : body_(body) {}
    // Over an enciphered body, deciphered as the reads reach it.
    explicit Reader(LazyPlain& plain) : body_(plain.bytes()), plain_(&plain) {}

    bool failed() const { return failed_; }
    std::size_t fail_offset() const { return fail_at_; }
    std::size_t left() const { return body_.size() - pos_; }

    // Makes sure `n` bytes remain; otherwise fails at the current position.
    bool need(std::size_t n) {
        if (failed_)
            return false;
        if (left() < n)
            return fail(pos_);
        ready(pos_ + n);
        return true;
    }

    // Makes sure `count` records of `size` bytes remain; otherwise fails at the first record
    // that does not fit. Checked before a list is made, so nothing is allocated for a short
    // file.
    bool need_records(std::uint64_t count, std::size_t size) {
        if (failed_)
            return false;
        if (std::uint64_t{left()} / size < count)
            return fail(pos_ + left() / size * size);
        ready(pos_ + static_cast<std::size_t>(count) * size);
        return true;
    }

    std::uint8_t u8() { return need(1) ? body_[pos_++] : 0; }
    std::uint16_t u16() {
        if (!need(2))
            return 0;
        const auto v = static_cast<std::uint16_t>(body_[pos_] | (body_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint16_t count() { return static_cast<std::uint16_t>(std::max<std::int16_t>(i16(), 0)); }

    // Calls `read(record)` for each of `count` records of `size` bytes, already checked with
    // `need_records`, and moves past them. The loop runs on a local cursor, so the stores of
    // what is read never make it reload the reader's position.
    template <class Read>
    void each(std::size_t count, std::size_t size, Read read) {
        Record record(body_.data() + pos_);
        for (std::size_t i = 0; i < count; ++i) {
            read(i, std::as_const(record));
            record.skip(size);
        }
        pos_ += count * size;
    }

    // A 32-byte text field: up to the first zero byte, as UTF-8 with replacements.
    std::string text32() {
        if (!need(32))
            return {};
        const char* p = reinterpret_cast<const char*>(body_.data() + pos_);
        const std::size_t len = static_cast<std::size_t>(std::find(p, p + 32, '\0') - p);
        pos_ += 32;
        return data::utf8_lossy(std::string_view(p, len));
    }

private:
    void ready(std::size_t end) {
        if (plain_ != nullptr)
            plain_->ready(end);
    }

    bool fail(std::size_t at) {
        failed_ = true;
        fail_at_ = at;
        return false;
    }

    std::span<const std::uint8_t> body_;
    LazyPlain* plain_ = nullptr;  // for an enciphered body
    std::size_t pos_ = 0;
    bool failed_ = false;
    std::size_t fail_at_ = 0;
};

constexpr std::size_t kVertexSize = 16;
constexpr std::size_t kNormalSize = 20;
constexpr std::size_t kTexCoordSize = 8;
constexpr std::size_t kTriangleSize = 64;
constexpr std::size_t kVec3Size = 12;
// The fewest bytes a mesh, an action and a bone can take, to bound what is reserved for
// their lists before they are read.
constexpr std::size_t kMinMeshSize = 5 * 2 + 32;
constexpr std::size_t kMinActionSize = 3;
constexpr std::size_t kMinBoneSize = 1;

bool read_mesh(Reader& r, Mesh& mesh) {
    const std::uint16_t vertex_count = r.count();
    const std::uint16_t normal_count = r.count();
    const std::uint16_t tex_count = r.count();
    const std::uint16_t triangle_count = r.count();
    mesh.texture = r.u16();

    if (!r.need_records(vertex_count, kVertexSize))
        return false;
    mesh.vertices.reserve(vertex_count);
    r.each(vertex_count, kVertexSize, [&](std::size_t, const Record& v) {
        mesh.vertices.push_back({v.i16_at(0), v.vec3_at(4)});
    });
    if (!r.need_records(normal_count, kNormalSize))
        return false;
    mesh.normals.reserve(normal_count);
    r.each(normal_count, kNormalSize, [&](std::size_t, const Record& n) {
        mesh.normals.push_back({n.i16_at(0), n.vec3_at(4), n.i16_at(16)});
    });
    if (!r.need_records(tex_count, kTexCoordSize))
        return false;
    mesh.tex_coords.reserve(tex_count);
    r.each(tex_count, kTexCoordSize, [&](std::size_t, const Record& c) {
        mesh.tex_coords.emplace_back(c.f32_at(0), c.f32_at(4));
    });
    if (!r.need_records(triangle_count, kTriangleSize))
        return false;
    mesh.triangles.resize(triangle_count);
    r.each(triangle_count, kTriangleSize, [&](std::size_t i, const Record& f) {
        Triangle& t = mesh.triangles[i];
        t.corners = f.u8_at(0);
        for (std::size_t k = 0; k < 4; ++k) {
            t.vertices[k] = f.u16_at(2 + 2 * k);
            t.normals[k] = f.u16_at(10 + 2 * k);
            t.tex_coords[k] = f.u16_at(18 + 2 * k);
        }
    });
    mesh.texture_name = r.text32();
    if (r.failed())
        return false;
    mesh.script = TextureScript::parse(mesh.texture_name);
    return true;
}

bool read_action(Reader& r, Action& action) {
    action.key_count = r.count();
    action.lock_positions = r.u8() != 0;
    if (r.failed())
        return false;
    if (action.lock_positions && action.key_count > 0) {
        if (!r.need_records(action.key_count, kVec3Size))
            return false;
        action.positions.reserve(action.key_count);
        r.each(action.key_count, kVec3Size,
               [&](std::size_t, const Record& p) { action.positions.push_back(p.vec3_at(0)); });
    }
    return true;
}

// Turns rotation keys into quaternions as `math::euler_to_quaternion` does, bit for bit. An
// angle equal (in its bits, so -0 and NaNs stay apart) to the same axis's angle of the key
// before reuses its sine and cosine: keys of a bone often hold an axis still.
class RecentHalfAngles {
public:
    glm::quat quaternion(const glm::vec3& angles) {
        return math::quaternion_of(half(0, angles.x), half(1, angles.y), half(2, angles.z));
    }

private:
    const math::HalfAngle& half(std::size_t axis, float angle) {
        const auto bits = std::bit_cast<std::uint32_t>(angle);
        if (!known_[axis] || bits_[axis] != bits) {
            halves_[axis] = math::half_angle(angle);
            bits_[axis] = bits;
            known_[axis] = true;
        }
        return halves_[axis];
    }

    std::array<math::HalfAngle, 3> halves_{};
    std::array<std::uint32_t, 3> bits_{};
    std::array<bool, 3> known_{};
};

std::expected<Bmd, std::string> read_body(Reader r) {
    const auto truncated = [&r] {
        return std::unexpected(fmt::format("bmd: truncated at byte {}", r.fail_offset()));
    };
    Bmd model;
    model.name = r.text32();
    const std::uint16_t mesh_count = r.u16();
    const std::uint16_t bone_count = r.u16();
    const std::uint16_t action_count = r.u16();
    if (r.failed())
        return truncated();

    model.meshes.reserve(std::min<std::size_t>(mesh_count, r.left() / kMinMeshSize));
    for (std::uint16_t i = 0; i < mesh_count; ++i) {
        if (!read_mesh(r, model.meshes.emplace_back()))
            return truncated();
    }
    model.actions.reserve(std::min<std::size_t>(action_count, r.left() / kMinActionSize));
    for (std::uint16_t i = 0; i < action_count; ++i) {
        if (!read_action(r, model.actions.emplace_back()))
            return truncated();
    }

    model.bones.reserve(std::min<std::size_t>(bone_count, r.left() / kMinBoneSize));
    std::uint64_t bone_actions = 0;
    RecentHalfAngles halves;
    for (std::uint16_t i = 0; i < bone_count; ++i) {
        Bone& bone = model.bones.emplace_back();
        bone.dummy = r.u8() != 0;
        if (r.failed())
            return truncated();
        if (bone.dummy)
            continue;
        bone.name = r.text32();
        bone.parent = r.i16();
        if (r.failed())
            return truncated();
        bone_actions += model.actions.size();
        if (bone_actions > kMaxBoneActions) {
            return std::unexpected(std::string("bmd: too many bone actions"));
        }
        bone.actions.reserve(model.actions.size());
        for (const Action& action : model.actions) {
            const std::uint16_t k = action.key_count;
            // Positions then rotations: 2k records of 12 bytes.
            if (!r.need_records(std::uint64_t{k} * 2, kVec3Size))
                return truncated();
            BoneAction& ba = bone.actions.emplace_back();
            ba.keys.resize(k);
            r.each(k, kVec3Size,
                   [&](std::size_t j, const Record& p) { ba.keys[j].position = p.vec3_at(0); });
            r.each(k, kVec3Size, [&](std::size_t j, const Record& p) {
                BoneKey& key = ba.keys[j];
                key.rotation = p.vec3_at(0);
                key.quaternion = halves.quaternion(key.rotation);
            });
        }
    }
    return model;
}

}  // namespace

std::optional<TextureScript> TextureScript::parse(std::string_view texture_name) {
    const std::string_view considered = texture_name.substr(0, 32);
    const auto underscore = considered.find('_');
    if (underscore == std::string_view::npos)
        return std::nullopt;
    std::string_view script = considered.substr(underscore + 1);
    if (const auto dot = script.find('.'); dot != std::string_view::npos) {
        script = script.substr(0, dot);
    }
    if (script.empty())
        return std::nullopt;
    TextureScript out;
    for (const char c : script.substr(0, 4)) {
        switch (c) {
            case 'R':
                out.r = true;
                break;
            case 'H':
                out.h = true;
                break;
            case 'S':
                out.s = true;
                break;
            case 'N':
                out.n = true;
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::vector<std::uint8_t> decipher(std::span<const std::uint8_t> in,
                                   const data::FileCipher& cipher) {
    std::vector<std::uint8_t> out(in.size());
    decipher_range(in, cipher, out.data(), 0, in.size());
    return out;
}

std::expected<Bmd, std::string> Bmd::parse(std::span<const std::uint8_t> bytes,
                                           const data::FileCipher& cipher) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "BMD", 3) != 0) {
        return std::unexpected(std::string("bmd: not a BMD file"));
    }
    const std::uint8_t version = bytes[3];
    if (version == 10)
        return read_body(Reader(bytes.subspan(4)));
    if (version == 12) {
        if (bytes.size() < 8)
            return std::unexpected(std::string("bmd: truncated header"));
        const std::uint64_t n = std::uint64_t{bytes[4]} | (std::uint64_t{bytes[5]} << 8) |
                                (std::uint64_t{bytes[6]} << 16) | (std::uint64_t{bytes[7]} << 24);
        if (n + 8 > bytes.size()) {
            return std::unexpected(std::string("bmd: encrypted size past the end"));
        }
        LazyPlain body(bytes.subspan(8, static_cast<std::size_t>(n)), cipher);
        return read_body(Reader(body));
    }
    return std::unexpected(fmt::format("bmd: unknown version {:#x}", version));
}

}  // namespace vorn_3d::bmd
