/*
 * Renders finished frames through OpenGL into an offscreen colour and depth target, then blits the
 * picture to a caller's framebuffer or reads it back as bytes. The constructor prepares programs,
 * buffers and the white texture; after that, `begin_frame` may clear ahead of time, and `submit`
 * uploads a frame's matrices, vertices and indices in bulk before walking its commands in order.
 * Pipelines and samplers are made on first use and kept. `applied` mirrors the context's
 * fixed-function state so that only differences reach GL, which means code changing that state
 * directly must update the mirror too. Broken preconditions end the process through `stop`.
 */
#include "gfx/gfx.hpp"

#include "gfx/gl.hpp"
#include "gfx/shader.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace vorn_3d::gfx {

namespace detail {
// The precision argument bounds the print because a string_view need not end in a zero byte.
// Aborting runs no destructors, so GL objects are left to the process's end.
void stop(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}
}  // namespace detail

using detail::stop;

std::string_view debug_name(Format format) {
    switch (format) {
        case Format::Rgba8Unorm:
            return "Rgba8Unorm";
        case Format::Bgra8Unorm:
            return "Bgra8Unorm";
        case Format::Bgra8UnormSrgb:
            return "Bgra8UnormSrgb";
    }
    // Reached only by a value that is none of the enumerators; `check_readback` prints this name
    // in its message.
    return "Unknown";
}

namespace {

// One column-major 4 × 4 float matrix: 16 values of 4 bytes, copied straight from a `View`.
constexpr std::uint32_t MATRIX_BYTES = 64;
constexpr std::uint32_t FIRST_VIEW_CAPACITY = 64;
// Counted in bytes: 1,048,576 bytes hold 29,127 vertices of 36 bytes. The index buffer starts at a
// quarter of it, 65,536 indices.
constexpr std::uint64_t FIRST_VERTEX_CAPACITY = 1u << 20;

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::gfx");
}

// A "pipeline": the program and the fixed-function state one draw state implies.
struct Pipeline {
    // The defaults equal the state that `init` leaves in the context, so a default `Pipeline` can
    // stand for it in `applied`. Change one side and the other must follow.
    GLuint program = 0;
    bool blend = false;
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
    bool depth_test = false;
    bool depth_write = false;
    bool cull = false;
};

struct BlendFactors {
    GLenum src, dst;
};

// Modes outside 0..5 draw unblended, like mode 0.
std::optional<BlendFactors> blend_factors(std::uint8_t mode) {
    switch (mode) {
        // With a source alpha of 0.25 the result is 0.25 × source + 0.75 × destination.
        case state::BLEND_ALPHA:
            return BlendFactors{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        case state::BLEND_ADD:
            return BlendFactors{GL_ONE, GL_ONE};
        // The source colour is only a factor here: a source of 0.25 over 0.8 leaves 0.8 × 0.75 =
        // 0.6, and black leaves the destination as it was.
        case state::BLEND_DARKEN:
            return BlendFactors{GL_ZERO, GL_ONE_MINUS_SRC_COLOR};
        case state::BLEND_BRIGHTEN:
            return BlendFactors{GL_ONE_MINUS_SRC_COLOR, GL_ONE};
        // The destination is scaled by the source: 0.5 over 0.8 gives 0.4, and white changes
        // nothing.
        case state::BLEND_MULTIPLY:
            return BlendFactors{GL_ZERO, GL_SRC_COLOR};
        default:
            return std::nullopt;
    }
}

// Returns a shader object that the caller must delete. A failed compile stops the program with as
// much of the driver's log as fits the buffer, so callers need no error path.
GLuint compile(GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        stop(fmt::format("the shader does not compile: {}", info));
    }
    return shader;
}

// Neither shader is deleted here, because `init` links the same vertex shader into both programs.
GLuint link(GLuint vertex, GLuint fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        stop(fmt::format("the shader does not link: {}", info));
    }
    // A deleted shader lives on while it is attached to a program; detaching lets the caller's
    // later delete release it at once.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glUniformBlockBinding(program, glGetUniformBlockIndex(program, "View"), shader::VIEW_BINDING);
    // `glUniform1i` writes to the current program, so the program has to be in use first. The
    // sampler reads texture unit 0, the unit `init` makes active and `submit` binds textures and
    // samplers on. The program stays current on return.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex"), 0);
    return program;
}

// Writes `bytes` through `fill` into the buffer bound at `target`, grown to a power of two when
// it is too small. The buffer's storage stays from frame to frame: mapping it with its contents
// invalidated lets the driver hand fresh memory while the GPU may still read the last frame's,
// and the frame's list is written into it once, with no copy of its own to upload.
template <class Fill>
void write_buffer(GLenum target, std::uint64_t& capacity, std::uint64_t bytes, Fill fill) {
    // `capacity` is in bytes and must describe the buffer bound at `target`. A list of 1,500,000
    // bytes grows it to 2,097,152, so a slowly growing frame does not reallocate every time. The
    // buffer keeps its name, and the vertex array's references to it stay valid.
    if (bytes > capacity) {
        capacity = std::bit_ceil(bytes);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    // Mapping a range of length zero is a GL error, so an empty list leaves here.
    if (bytes == 0)
        return;
    // Unmapping fails only when the storage was lost meanwhile (a mode switch): write again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        void* out = glMapBufferRange(target, 0, static_cast<GLsizeiptr>(bytes),
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (out == nullptr)
            stop(fmt::format("a buffer of {} bytes cannot be mapped (0x{:04x})", bytes,
                             glGetError()));
        // May run a second time, so `fill` has to write the complete contents on each call and not
        // consume its source.
        fill(out);
        if (glUnmapBuffer(target) == GL_TRUE)
            return;
    }
    log().warn("a buffer's storage was lost twice while it was written");
}

// Clamps a view rectangle to the frame's area; NaN counts as 0.
glm::vec4 clamp_rect(glm::vec4 r, glm::uvec2 size) {
    const float sw = static_cast<float>(size.x), sh = static_cast<float>(size.y);
    // Only the part inside the area is kept: (600, 10, 100, 50) in a 640 × 480 area becomes (600,
    // 10, 40, 50). The comparison is false for NaN, which selects the 0 branch.
    const float x = r.x > 0.0f ? std::min(r.x, sw) : 0.0f;
    const float y = r.y > 0.0f ? std::min(r.y, sh) : 0.0f;
    float w = r.z < sw - x ? r.z : sw - x;
    float h = r.w < sh - y ? r.w : sh - y;
    // Written as a negation so that NaN is caught as well as small and negative sizes; a view is
    // at least one unit wide and high.
    if (!(w >= 1.0f))
        w = 1.0f;
    if (!(h >= 1.0f))
        h = 1.0f;
    return {x, y, w, h};
}

// Stops the program for a format that has no read-back. The colour target is RGBA8 for every
// format, so both that have one read its bytes as they are, in RGBA order.
void check_readback(Format format) {
    if (format != Format::Rgba8Unorm && format != Format::Bgra8Unorm)
        stop(fmt::format("no readback of {}", debug_name(format)));
}

}  // namespace

struct Gfx::Impl {
    std::shared_ptr<Device> device;
    Format format;
    // True when clip space depth runs 0..1 as in Direct3D; the vertex shader source is generated
    // to match whichever convention is in force.
    bool clip_control = false;

    GLuint programs[2] = {};  // [alpha_test]
    GLuint vao = 0;

    // One uniform buffer holds the matrices of all the frame's views, each at a multiple of
    // `view_stride`. The capacity counts views, whereas the vertex and index capacities below
    // count bytes.
    GLuint views = 0;
    std::uint32_t view_stride = MATRIX_BYTES;
    std::uint32_t view_capacity = 0;
    // CPU copy of the matrices laid out with the buffer's stride, so that one upload carries them
    // all.
    std::vector<std::byte> view_staging;
    // GL hands a read-back's rows bottom first. With the pack-invert extension the driver writes
    // them top first as it copies them out; without it they are turned in place after, through
    // this one kept row.
    bool pack_invert = false;
    std::vector<std::uint8_t> readback_row;

    GLuint vertices = 0;
    std::uint64_t vertex_capacity = 0;
    GLuint indices = 0;  // the frame's index list, read by indexed draws
    std::uint64_t index_capacity = 0;

    // References to the mapped values survive a rehash, which lets `pipeline` return one while
    // later calls add entries.
    std::unordered_map<state::State, Pipeline> pipelines;
    // Keyed by filter in the high byte and wrap in the low one: Linear with Repeat is 0x0101.
    // Textures share these objects, so freeing a texture must not delete its sampler.
    std::unordered_map<std::uint16_t, GLuint> samplers;
    // The position is the `TexId`. Freeing empties a slot without removing it, which keeps later
    // ids in place and stops an old id from naming a new texture.
    std::vector<std::optional<Texture>> table;

    // The render pass's colour and depth targets, remade when the target size changes.
    GLuint fbo = 0, color_rb = 0, depth_rb = 0;
    // Size of the existing targets and therefore of the picture that `read_back` returns.
    std::uint32_t target_w = 0, target_h = 0;
    std::uint64_t targets_made = 0;
    // What `begin_frame` cleared the targets to, until the next submission takes it.
    struct ClearedAhead {
        glm::vec4 clear;
        std::uint32_t width, height;
    };
    std::optional<ClearedAhead> cleared_ahead;
    // Counts submissions that used a clear made by `begin_frame`, not the calls to it.
    std::uint64_t clears_ahead = 0;

    Pipeline applied;  // the fixed-function state now in the context

    Impl(std::shared_ptr<Device> d, Format f) : device(std::move(d)), format(f) {}
    ~Impl();

    void init();
    GLuint sampler(Filter filter, Wrap wrap);
    const Pipeline& pipeline(const state::State& s);
    void apply(const Pipeline& p);
    void ensure_targets(std::uint32_t w, std::uint32_t h);
    void clear_targets(glm::vec4 clear, std::uint32_t w, std::uint32_t h);
    void upload(const Frame& frame, std::uint32_t view_count);
};

// Runs once, from the constructor, before any other use of the context. It creates the objects
// that live as long as the renderer and ends by forcing the fixed-function state to known values.
void Gfx::Impl::init() {
    device->make_current();
    clip_control = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    // Frame matrices produce depth in 0..1 (`screen_space` maps to 1..0), while GL's default clip
    // range is −1..1.
    if (clip_control)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDepthRange(0.0, 1.0);

    const GLuint vs = compile(GL_VERTEX_SHADER, shader::vertex_source(clip_control));
    for (int alpha_test = 0; alpha_test < 2; ++alpha_test) {
        const GLuint fs = compile(GL_FRAGMENT_SHADER, shader::fragment_source(alpha_test != 0));
        programs[alpha_test] = link(vs, fs);
        glDeleteShader(fs);
    }
    glDeleteShader(vs);

    GLint align = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    // Each view's offset must be a multiple of the driver's alignment: with 256 the stride is 256,
    // with 16 it stays at the matrix's 64.
    view_stride = std::max<std::uint32_t>(MATRIX_BYTES, static_cast<std::uint32_t>(align));
    view_capacity = FIRST_VIEW_CAPACITY;
    view_staging.assign(std::size_t{view_capacity} * view_stride, std::byte{0});
    glGenBuffers(1, &views);
    glBindBuffer(GL_UNIFORM_BUFFER, views);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(view_staging.size()), nullptr,
                 GL_DYNAMIC_DRAW);

    glGenVertexArrays(1, &vao);
    // Bound before the index buffer and the attribute pointers, because the vertex array records
    // both; binding it later would leave them out of it.
    glBindVertexArray(vao);
    glGenBuffers(1, &indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);  // kept by the vertex array
    index_capacity = FIRST_VERTEX_CAPACITY / 4;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index_capacity), nullptr,
                 GL_DYNAMIC_DRAW);
    glGenBuffers(1, &vertices);
    vertex_capacity = FIRST_VERTEX_CAPACITY;
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_capacity), nullptr,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(shader::POSITION);
    glEnableVertexAttribArray(shader::UV);
    glEnableVertexAttribArray(shader::COLOR);
    // Each pointer captures the buffer now bound to GL_ARRAY_BUFFER, so `vertices` must already be
    // bound. Offsets and stride come from `Vertex` and follow its layout.
    glVertexAttribPointer(shader::POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, pos)));
    glVertexAttribPointer(shader::UV, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glVertexAttribPointer(shader::COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));

    glGenFramebuffers(1, &fbo);
    // Read-backs are the only pixel packing here: set once, the driver's copy turns every one.
    pack_invert = epoxy_has_gl_extension("GL_MESA_pack_invert");
    if (pack_invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);

    // A known fixed-function state to apply differences against.
    glActiveTexture(GL_TEXTURE0);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    // Equal depth passes, so coplanar geometry drawn later appears over what came before.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // `link` left the second program in use; unbinding it makes the context agree with the default
    // `Pipeline` stored next.
    glUseProgram(0);
    applied = Pipeline{};
    log().debug("renderer on {}; view stride {} bytes; clip control {}", device->name(),
                view_stride, clip_control);
}

Gfx::Impl::~Impl() {
    if (!device)
        return;
    // GL deletes act on the current context, so it is made current first. Names that are still 0,
    // such as targets never created, are ignored by GL.
    device->make_current();
    for (auto& slot : table)
        if (slot)
            glDeleteTextures(1, &slot->gl_texture);
    for (auto& [key, s] : samplers)
        glDeleteSamplers(1, &s);
    for (GLuint p : programs)
        glDeleteProgram(p);
    glDeleteBuffers(1, &views);
    glDeleteBuffers(1, &vertices);
    glDeleteBuffers(1, &indices);
    glDeleteVertexArrays(1, &vao);
    glDeleteRenderbuffers(1, &color_rb);
    glDeleteRenderbuffers(1, &depth_rb);
    glDeleteFramebuffers(1, &fbo);
}

// Returns the shared sampler for a combination, creating it on first request. A sampler object
// overrides the texture's own filter and wrap settings, which is why `create_texture` sets neither
// on the texture.
GLuint Gfx::Impl::sampler(Filter filter, Wrap wrap) {
    const auto key = static_cast<std::uint16_t>(static_cast<unsigned>(filter) << 8 |
                                                static_cast<unsigned>(wrap));
    if (auto it = samplers.find(key); it != samplers.end())
        return it->second;
    GLuint s = 0;
    glGenSamplers(1, &s);
    const GLint address = wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint texel = filter == Filter::Linear ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, address);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, address);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, address);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, texel);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, texel);  // one level: no mipmap filtering
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, 32.0f);
    glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    samplers.emplace(key, s);
    return s;
}

// Translates a draw state once and caches the result under the state itself. `submit` calls it for
// the frame's draws before drawing, so the later lookups find their entry.
const Pipeline& Gfx::Impl::pipeline(const state::State& s) {
    if (auto it = pipelines.find(s); it != pipelines.end())
        return it->second;
    Pipeline p;
    p.program = programs[s.alpha_test ? 1 : 0];
    // An unblended mode leaves the factors at their defaults; `apply` does not look at them while
    // blending is off.
    if (auto f = blend_factors(s.blend)) {
        p.blend = true;
        p.src = f->src;
        p.dst = f->dst;
    }
    p.depth_test = s.depth_test;
    // GL writes no depth while the depth test is disabled, so folding the two flags together
    // spares `apply` a mask change without effect.
    p.depth_write = s.depth_test && s.depth_write;
    p.cull = s.cull;
    return pipelines.emplace(s, p).first->second;
}

// Brings the context from `applied` to `p`, calling GL for differences only and recording each
// one. Going from an opaque state to one that differs only in culling costs a single call.
void Gfx::Impl::apply(const Pipeline& p) {
    auto toggle = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    if (applied.program != p.program) {
        glUseProgram(p.program);
        applied.program = p.program;
    }
    if (applied.blend != p.blend) {
        toggle(GL_BLEND, p.blend);
        applied.blend = p.blend;
    }
    // Factors matter only while blending is on. An unblended pipeline leaves the old ones in both
    // context and mirror, so returning to the earlier blend mode needs just the enable.
    if (p.blend && (applied.src != p.src || applied.dst != p.dst)) {
        glBlendFunc(p.src, p.dst);
        applied.src = p.src;
        applied.dst = p.dst;
    }
    if (applied.depth_test != p.depth_test) {
        toggle(GL_DEPTH_TEST, p.depth_test);
        applied.depth_test = p.depth_test;
    }
    if (applied.depth_write != p.depth_write) {
        glDepthMask(p.depth_write ? GL_TRUE : GL_FALSE);
        applied.depth_write = p.depth_write;
    }
    if (applied.cull != p.cull) {
        toggle(GL_CULL_FACE, p.cull);
        applied.cull = p.cull;
    }
}

// Expects a width and height above zero, which `begin_frame` and `submit` check. A change of size
// discards the old picture; the framebuffer object itself is kept and given new attachments.
void Gfx::Impl::ensure_targets(std::uint32_t w, std::uint32_t h) {
    if (color_rb != 0 && target_w == w && target_h == h)
        return;
    glDeleteRenderbuffers(1, &color_rb);
    glDeleteRenderbuffers(1, &depth_rb);
    glGenRenderbuffers(1, &color_rb);
    glGenRenderbuffers(1, &depth_rb);
    glBindRenderbuffer(GL_RENDERBUFFER, color_rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(w),
                          static_cast<GLsizei>(h));
    glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(w),
                          static_cast<GLsizei>(h));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        stop(fmt::format("render target {}×{} is incomplete (0x{:04x})", w, h, status));
    target_w = w;
    target_h = h;
    ++targets_made;
}

// The clear is flushed on its own, so a software rasteriser clears while the frame's draws are
// set up: clearing both targets is about a quarter of a light frame's rasterising.
void Gfx::Impl::clear_targets(glm::vec4 clear, std::uint32_t w, std::uint32_t h) {
    ensure_targets(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (!applied.depth_write) {  // clearing honours the depth mask
        glDepthMask(GL_TRUE);
        // Recorded in the mirror so that the next pipeline without depth writes turns the mask off
        // again.
        applied.depth_write = true;
    }
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
}

void Gfx::Impl::upload(const Frame& frame, std::uint32_t view_count) {
    // Growth doubles in powers of two: 65 views raise the capacity from 64 to 128. Staging and GL
    // buffer are resized together because the upload copies from one into the other at the same
    // offsets.
    if (view_count > view_capacity) {
        view_capacity = std::bit_ceil(view_count);
        view_staging.assign(std::size_t{view_capacity} * view_stride, std::byte{0});
        glBindBuffer(GL_UNIFORM_BUFFER, views);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(view_staging.size()), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (view_count > 0) {
        // Slots are numbered by the order of view commands, and `submit` counts them the same way
        // when it binds a matrix. With a stride of 256 the third view lies at byte 512.
        std::size_t i = 0;
        for (const Cmd& cmd : frame.cmds)
            if (const auto* v = std::get_if<View>(&cmd))
                std::memcpy(view_staging.data() + i++ * view_stride, &v->matrix, MATRIX_BYTES);
        glBindBuffer(GL_UNIFORM_BUFFER, views);
        glBufferSubData(GL_UNIFORM_BUFFER, 0,
                        static_cast<GLsizeiptr>(std::size_t{view_count} * view_stride),
                        view_staging.data());
    }

    const std::uint64_t bytes = std::uint64_t{frame.vertices.size()} * sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    write_buffer(GL_ARRAY_BUFFER, vertex_capacity, bytes,
                 [&](void* out) { std::memcpy(out, frame.vertices.data(), bytes); });
    const std::uint64_t index_bytes = std::uint64_t{frame.indices.size()} * sizeof(std::uint32_t);
    // Without this, the element buffer that is mapped and resized would be that of whichever
    // vertex array happened to be bound.
    glBindVertexArray(vao);  // the element buffer binding is the vertex array's
    write_buffer(GL_ELEMENT_ARRAY_BUFFER, index_capacity, index_bytes,
                 [&](void* out) { std::memcpy(out, frame.indices.data(), index_bytes); });
}

Gfx::Gfx(std::shared_ptr<Device> device, Format format)
    : impl_(std::make_unique<Impl>(std::move(device), format)) {
    impl_->init();
    static constexpr std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The table is still empty here, so the first texture gets id 0, the one `WHITE` and a default
    // `Draw` refer to.
    if (create_texture(1, 1, 1, 1, white, false, Filter::Nearest, Wrap::Repeat) != WHITE)
        stop("the white texture must be texture 0");
}

// Defined here, where `Impl` is complete, since destroying the owning pointer needs the full type.
Gfx::~Gfx() = default;
// Moving transfers the implementation pointer; a moved-from object may only be destroyed or
// assigned to, since the other methods dereference that pointer.
Gfx::Gfx(Gfx&&) noexcept = default;
Gfx& Gfx::operator=(Gfx&&) noexcept = default;

// Uploads four bytes a pixel for the whole storage, not just the used part, and returns the new
// slot's index. The table may reallocate, which invalidates references from `texture` and spans
// from `textures`.
TexId Gfx::create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t used_width,
                          std::uint32_t used_height, std::span<const std::uint8_t> pixels,
                          bool alpha, Filter filter, Wrap wrap) {
    auto& im = *impl_;
    // Widened before multiplying, so large dimensions cannot wrap in 32 bits and match a short
    // span.
    const std::uint64_t need = std::uint64_t{width} * height * 4;
    if (pixels.size() != need)
        stop(fmt::format("texture {}×{} needs {} bytes of pixels, got {}", width, height, need,
                         pixels.size()));
    im.device->make_current();
    Texture t{width, height, used_width, used_height, alpha, filter, wrap, 0, 0};
    glGenTextures(1, &t.gl_texture);
    glBindTexture(GL_TEXTURE_2D, t.gl_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Restricts the texture to level 0, the only one uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows go up top row first, so texture coordinate v = 0 is the picture's top.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    t.gl_sampler = im.sampler(filter, wrap);
    im.table.emplace_back(t);
    return static_cast<TexId>(im.table.size() - 1);
}

void Gfx::write_texture(TexId id, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                        std::uint32_t height, std::span<const std::uint8_t> pixels) {
    const Texture& t = texture(id);
    // The sums are 64-bit, so an x near the 32-bit limit cannot wrap round and pass as inside.
    if (std::uint64_t{x} + width > t.width || std::uint64_t{y} + height > t.height)
        stop(fmt::format("texture {} is {}×{}: no room for {}×{} at ({}, {})", id, t.width,
                         t.height, width, height, x, y));
    const std::uint64_t need = std::uint64_t{width} * height * 4;
    if (pixels.size() != need)
        stop(fmt::format("a {}×{} texture write needs {} bytes of pixels, got {}", width, height,
                         need, pixels.size()));
    // Comes after the checks, so an empty write still needs a valid id, a position inside the
    // texture and an empty span.
    if (width == 0 || height == 0)
        return;
    impl_->device->make_current();
    glBindTexture(GL_TEXTURE_2D, t.gl_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels.data());
}

// Returns the bytes of pixel storage released, 131,072 for a 256 × 128 texture, or 0 when the slot
// was freed before. A frame submitted later that still draws with this id stops the program in
// `texture`.
std::uint64_t Gfx::free_texture(TexId id) {
    auto& im = *impl_;
    if (id == WHITE)
        stop("the white texture is never freed");
    if (id >= im.table.size())
        stop(fmt::format("texture {} is beyond the table ({} slots)", id, im.table.size()));
    auto& slot = im.table[id];
    if (!slot)
        return 0;
    im.device->make_current();
    glDeleteTextures(1, &slot->gl_texture);
    const std::uint64_t bytes = std::uint64_t{slot->width} * slot->height * 4;
    slot.reset();
    return bytes;
}

// The returned reference points into the table: it ends with the next `create_texture` that
// reallocates or with the freeing of this id.
const Texture& Gfx::texture(TexId id) const {
    const auto& table = impl_->table;
    if (id >= table.size())
        stop(fmt::format("texture {} is beyond the table ({} slots)", id, table.size()));
    if (!table[id])
        stop(fmt::format("texture {} used after it was freed", id));
    return *table[id];
}

// Indexed by `TexId`; freed textures appear as empty entries.
std::span<const std::optional<Texture>> Gfx::textures() const {
    return impl_->table;
}

// Optional head start for a frame whose clear colour and size are already known. The result is
// used only if `submit` is then given exactly the same values; otherwise the targets are cleared
// again.
void Gfx::begin_frame(glm::vec4 clear, std::uint32_t width, std::uint32_t height) {
    auto& im = *impl_;
    // Dropped first, so a call with an empty size leaves no earlier clear on record.
    im.cleared_ahead.reset();
    if (width == 0 || height == 0)
        return;
    im.device->make_current();
    im.clear_targets(clear, width, height);
    im.cleared_ahead = Impl::ClearedAhead{clear, width, height};
}

// Placement comes from the arguments, not from the frame's own `origin` and `target`. The whole
// target is cleared, whatever part of it the views cover.
void Gfx::submit(const Frame& frame, Target target, std::uint32_t origin_x, std::uint32_t origin_y,
                 std::uint32_t target_width, std::uint32_t target_height) {
    auto& im = *impl_;
    if (target_width == 0 || target_height == 0)
        return;  // nothing to render into
    im.device->make_current();

    // The targets `begin_frame` cleared for this frame are used as they are; any other clear,
    // size or submission in between needs a clear of its own.
    const auto ahead = std::exchange(im.cleared_ahead, std::nullopt);
    if (ahead && ahead->clear == frame.clear && ahead->width == target_width &&
        ahead->height == target_height) {
        glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
        ++im.clears_ahead;
    } else {
        im.clear_targets(frame.clear, target_width, target_height);
    }

    std::uint32_t view_count = 0;
    for (const Cmd& cmd : frame.cmds)
        view_count += std::holds_alternative<View>(cmd) ? 1 : 0;
    im.upload(frame, view_count);
    const auto vertex_count = static_cast<std::uint32_t>(frame.vertices.size());
    const auto index_count = static_cast<std::uint32_t>(frame.indices.size());
    // A draw's run of the vertex or index list, clamped to the list.
    const auto drawn = [&](const Draw& d) {
        // A run of 6..30 in a list of 24 yields 18, and one whose start lies at or past its end
        // yields 0, so the subtraction cannot wrap.
        const std::uint32_t end = std::min(d.end, d.indexed ? index_count : vertex_count);
        return d.first < end ? end - d.first : 0;
    };
    std::uint64_t corners = 0;
    for (const Cmd& cmd : frame.cmds)
        if (const auto* d = std::get_if<Draw>(&cmd)) {
            // Called for its side effect of filling the cache. The same pass adds up the corners,
            // from which the flush points below are derived.
            im.pipeline(d->state);
            corners += drawn(*d);
        }

    glBindVertexArray(im.vao);

    // The frame is flushed once a quarter and once half of its corners are submitted, so a
    // rasteriser that starts on what it was handed (a software one does nothing before) works on
    // the first part (the ground, which covers most of the picture, comes early) while the rest
    // is set up, instead of on all of it only after the last draw.
    const std::uint64_t flush_at[] = {corners / 4, corners / 2};
    std::size_t flushed = 0;
    std::uint64_t submitted = 0;
    std::uint32_t view_index = 0;
    // Points into the frame's command list, which does not change during the loop. This and
    // `bound_tex` start empty because textures may have been bound by other methods since the last
    // frame.
    const state::State* bound_state = nullptr;
    std::optional<TexId> bound_tex;
    for (const Cmd& cmd : frame.cmds) {
        if (const auto* v = std::get_if<View>(&cmd)) {
            const glm::vec4 r = clamp_rect(v->rect, frame.size);
            // Both edges are rounded, not the size, so adjoining views meet without gap or
            // overlap: x = 10.4 with width 20.3 covers 10..31, and a neighbour starting at 30.7
            // starts at 31.
            const long x0 = std::lround(r.x + static_cast<float>(origin_x));
            const long x1 = std::lround(r.x + r.z + static_cast<float>(origin_x));
            const long y0 = std::lround(r.y + static_cast<float>(origin_y));
            const long y1 = std::lround(r.y + r.w + static_cast<float>(origin_y));
            const long w = std::max(1L, x1 - x0), h = std::max(1L, y1 - y0);
            // The one place where the top-left origin of frames meets GL's bottom-left one.
            glViewport(static_cast<GLint>(x0), static_cast<GLint>(long{target_height} - y0 - h),
                       static_cast<GLsizei>(w), static_cast<GLsizei>(h));
            glBindBufferRange(GL_UNIFORM_BUFFER, shader::VIEW_BINDING, im.views,
                              static_cast<GLintptr>(std::size_t{view_index} * im.view_stride),
                              MATRIX_BYTES);
            // Advances for each view command so that it stays in step with the slots `upload`
            // filled; being above 0 also tells draws that a view is in force.
            ++view_index;
            continue;
        }
        const auto& d = std::get<Draw>(cmd);
        if (view_index == 0)
            continue;  // no view yet: nothing to draw with
        // Compares states by value, so consecutive draws with equal states skip the pipeline
        // lookup.
        if (bound_state == nullptr || *bound_state != d.state) {
            im.apply(im.pipeline(d.state));
            bound_state = &d.state;
        }
        if (!bound_tex || *bound_tex != d.tex) {
            // Looked up before the run is measured, so even an empty draw with a freed texture
            // stops the program.
            const Texture& t = texture(d.tex);
            glBindTexture(GL_TEXTURE_2D, t.gl_texture);
            glBindSampler(0, t.gl_sampler);
            bound_tex = d.tex;
        }
        const std::uint32_t run = drawn(d);
        if (run == 0)
            continue;
        if (d.indexed) {
            // Drops a trailing partial triangle: 8 indices draw 6.
            const std::uint32_t count = run / 3 * 3;
            if (count > 0)
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(std::uintptr_t{d.first} * 4));
        } else {
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.first), static_cast<GLsizei>(run));
        }
        submitted += run;
        if (flushed < std::size(flush_at) && submitted >= flush_at[flushed]) {
            glFlush();
            // One large run can pass both marks: with 1,200 corners the marks are 300 and 600, and
            // a first run of 700 flushes once and skips past both.
            while (flushed < std::size(flush_at) && submitted >= flush_at[flushed])
                ++flushed;
        }
    }

    // Without a name the picture just stays in the renderer's own target, where `read_back` finds
    // it.
    if (auto name = target.framebuffer_name()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, im.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, *name);
        const auto w = static_cast<GLint>(target_width), h = static_cast<GLint>(target_height);
        // Source and destination rectangles are equal, so this is a one-to-one copy of colour
        // only.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
    }
    glFlush();
    // Takes one recorded error; it may stem from a GL call made before this frame. The frame is
    // kept and the program goes on.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        log().warn("GL error 0x{:04x} in a frame", error);
}

std::vector<std::uint8_t> Gfx::render_to_pixels(const Frame& frame) {
    std::vector<std::uint8_t> pixels;
    render_to_pixels(frame, pixels);
    return pixels;
}

// Checks the format before any rendering. The target has exactly the size of the frame's area, so
// the picture fills it from the corner.
void Gfx::render_to_pixels(const Frame& frame, std::vector<std::uint8_t>& pixels) {
    check_readback(impl_->format);
    submit(frame, Target::offscreen(), 0, 0, frame.size.x, frame.size.y);
    // `submit` did nothing for an empty size, and the targets may still hold an earlier picture,
    // which must not be returned as this one.
    if (frame.size.x == 0 || frame.size.y == 0) {
        pixels.clear();
        return;
    }
    read_back(pixels);
}

std::vector<std::uint8_t> Gfx::read_back() {
    std::vector<std::uint8_t> pixels;
    read_back(pixels);
    return pixels;
}

// Fills `pixels` with the targets' present contents, top row first, 4 bytes a pixel, reusing the
// vector's storage when it is large enough. The read waits for the drawing submitted before it.
void Gfx::read_back(std::vector<std::uint8_t>& pixels) {
    auto& im = *impl_;
    check_readback(im.format);
    // No targets exist until something was cleared or submitted, so there is no picture yet.
    if (im.color_rb == 0) {
        pixels.clear();
        return;
    }
    im.device->make_current();
    // A multiple of 4, so the pack alignment set in `init` adds no padding and the rows lie end to
    // end.
    const std::size_t row = std::size_t{im.target_w} * 4;
    const std::size_t rows = im.target_h;
    pixels.resize(row * rows);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, static_cast<GLsizei>(im.target_w), static_cast<GLsizei>(im.target_h),
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (im.pack_invert)
        return;
    im.readback_row.resize(row);
    // Swaps rows from the outside in: of 5 rows, 0 and 4 then 1 and 3 change places, and the
    // middle one stays. Targets are at least one row high, so `rows - 1` does not wrap.
    for (std::size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = pixels.data() + top * row;
        std::uint8_t* b = pixels.data() + bottom * row;
        std::memcpy(im.readback_row.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, im.readback_row.data(), row);
    }
}

// Blocks until the GPU has completed everything submitted, unlike the flushes in `submit`, which
// only hand the work over.
void Gfx::wait_idle() {
    impl_->device->make_current();
    glFinish();
}

Format Gfx::format() const {
    return impl_->format;
}

Stats Gfx::stats() const {
    const auto& im = *impl_;
    // Filled by position, so the order must match the fields of `Stats`. The cache sizes reveal
    // how many distinct states and samplers have been used so far, as entries are not evicted.
    return Stats{im.pipelines.size(), im.samplers.size(), im.targets_made, im.view_stride,
                 im.view_capacity,    im.vertex_capacity, im.clears_ahead};
}

}  // namespace vorn_3d::gfx
