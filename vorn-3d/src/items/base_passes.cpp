/*
 * Draws the base look of an item model as a series of passes picked by its id; an id without a
 * case gets one body pass with the caller's flags and alpha. Steps bundles the model, frame, pose
 * and context that the passes share, and chained setters adjust a single pass without touching the
 * copy. Light, colour and the copy's fields stay in the context from one pass to the next, so a
 * setting has to come before the pass that needs it. Nothing resets them after the switch, so what
 * a case sets last is still there on return.
 */
#include "items/look.hpp"

#include "effects/random.hpp"
#include "items/time.hpp"

#include <cmath>

namespace vorn_3d::items::look {

namespace {

using namespace model::DrawFlags;

// One row's passes: B draws the body, M one mesh; a spec starts from the copy's blend values
// as they stand when the pass is made.
struct Steps {
    const model::Model& model;
    gfx::Frame& frame;
    model::Posed& posed;
    LookCtx& ctx;

    // Each setter returns the same object, so the calls chain on the temporary that spec() makes;
    // that temporary lives until the end of the full statement, which covers the B or M call it is
    // passed to.
    struct Spec : PassSpec {
        Spec& bm(std::int32_t v) {
            blend_mesh = v;
            return *this;
        }
        Spec& bl(float v) {
            blend_light = v;
            return *this;
        }
        Spec& u(float v) {
            blend_u = v;
            return *this;
        }
        Spec& v(float x) {
            blend_v = x;
            return *this;
        }
        Spec& hid(std::int32_t v) {
            hidden_mesh = v;
            return *this;
        }
        Spec& src(std::int32_t v) {
            source = v;
            return *this;
        }
    };

    // Takes a snapshot: a later write to the copy does not reach a spec already made, so the cases
    // write to the copy first and call this afterwards.
    Spec spec(std::uint32_t flags, float alpha) const { return Spec{ctx.spec(flags, alpha)}; }
    void B(const PassSpec& s) { body_pass(model, frame, posed, ctx, s); }
    void M(std::size_t mesh, const PassSpec& s) { mesh_pass(model, frame, posed, ctx, mesh, s); }
    // Read from the copy at each call, so it follows a write to copy.hidden_mesh made earlier in
    // the same case.
    std::int32_t h() const { return ctx.copy.hidden_mesh; }
    // Replaces the light for the following passes too, until the next call.
    void light(glm::vec3 l) { ctx.light = l; }
    void colour(glm::vec4 c) { ctx.colour = c; }
};

// Two random offsets from the instance's state: u from the second draw, v from the first.
glm::vec2 random_offsets(std::uint32_t& rng) {
    // The first draw ends up in v, the reverse of the helper of the same name in attribute.cpp, so
    // the two cannot stand in for each other without changing the offsets.
    const std::int32_t r1 = effects::draw(rng);
    const std::int32_t r2 = effects::draw(rng);
    return {0.1f * static_cast<float>(r2 % 10), 0.1f * static_cast<float>(r1 % 10)};
}

}  // namespace

void base_passes(const model::Model& model, std::uint32_t id, gfx::Frame& frame,
                 model::Posed& posed, LookCtx& ctx, std::uint32_t F, float A) {
    Steps s{model, frame, posed, ctx};
    model::Draw& copy = ctx.copy;
    const game_clock::Time t = copy.time;
    // A copy of the light as the caller set it. s.light overwrites ctx.light, so cases that scale
    // the caller's light or return to it need this value.
    const glm::vec3 L = ctx.light;
    const glm::vec3 white(1.0f);
    // Time folded into a repeating ramp of 4 seconds: 9500 ms gives 1500. The next line does the
    // same over 2 seconds.
    const std::int32_t k4000 = whole_ms(t) % 4000;
    const std::int32_t k2000 = whole_ms(t) % 2000;

    switch (id) {
        case 588:
            s.B(s.spec(TEXTURED, A));
            // The sheen passes are added only when the caller asks for SHEEN; the first is tinted,
            // and the light is set to white before the second.
            if (F & SHEEN) {
                s.light({0.75f, 0.55f, 0.5f});
                s.M(0, s.spec(GLOW | SHEEN_ORBIT, A));
                s.light(white);
                s.M(0, s.spec(TEXTURED | SHEEN | GLOW, A));
            }
            break;
        case 653:
            s.M(0, s.spec(TEXTURED | SHEEN_STILL, A).bm(0));
            // The same mesh again, multiplied over the pass before it; v moves one whole texture
            // every 10 seconds.
            s.M(0, s.spec(TEXTURED | MULTIPLY, A).bm(0).v(0.0001f * t).src(Source::SHEEN));
            s.M(1, s.spec(TEXTURED, A).bm(0));
            break;
        case 654:
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            s.M(2, s.spec(TEXTURED, A).bm(2).bl(0.7f * wave(t, 0.0008) + 0.5f));
            s.M(1, s.spec(TEXTURED, A).bm(1));
            // Set just before mesh 3 so that the body and meshes 1 and 2 keep the caller's colour.
            s.colour({0.43f, 0.14f, 0.6f, 1.0f});
            s.M(3, s.spec(SHEEN | GLOW, A).bm(3).u(0.0001f * t).v(0.0005f * t));
            break;
        case 655:
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            s.M(0, s.spec(TEXTURED, 1.0f).bm(0).u(0.0005f * t).v(0.0005f * t));
            // Written after the body pass, which therefore still used the old hidden mesh; the new
            // value stays in the copy after the return.
            copy.hidden_mesh = 0;
            copy.stream_mesh = 1;
            s.M(1, s.spec(TEXTURED, 1.0f).bm(-1).v(0.0005f * t));
            break;
        case 656:
            // Both passes of mesh 0 run with stream_mesh at 0, and it goes back to -1 once they
            // are done.
            copy.stream_mesh = 0;
            s.M(0, s.spec(TEXTURED, A));
            s.light({1.0f, 0.7f, 0.4f});
            // u runs from -0.7 up to about 0.9 over the 4 seconds: at 2000 ms it is 0.8 - 0.7 =
            // 0.1.
            s.M(0, s.spec(TEXTURED | GLOW, A)
                       .u(static_cast<float>(k4000) * 0.0004f - 0.7f)
                       .src(Source::CHROME));
            s.light(glm::vec3(0.7f));
            copy.stream_mesh = -1;
            break;
        case 657: {
            s.B(s.spec(TEXTURED, A));
            s.M(0, s.spec(TEXTURED, A).bm(0).v(copy.blend_u));
            const float k = 0.03f * wave(t, 0.0015) + 0.3f;
            s.light({k, k, k + 0.1f});
            s.M(2, s.spec(TEXTURED, A).bm(-2).v(copy.blend_u));
            // Kept equal to the alpha given to the mesh 1 pass below.
            copy.alpha = 0.5f;
            s.light({0.4f, 0.4f, 0.8f});
            s.M(1, s.spec(TEXTURED, 0.5f).bm(-2).v(copy.blend_u));
            break;
        }
        case 659:
            // The body leaves mesh 1 out because the next two passes draw it on their own, at
            // fixed alphas that do not depend on A.
            copy.hidden_mesh = 1;
            s.B(s.spec(TEXTURED, A).hid(1));
            s.M(1, s.spec(TEXTURED, 0.5f).bm(0).src(Source::LAVA));
            s.M(1, s.spec(TEXTURED, 0.7f).bm(1).v(0.0009f * t));
            break;
        case 665: {
            s.colour({L, 1.0f});
            // There is no body pass here: the meshes are drawn one by one in this order, and
            // neither F nor A is used.
            s.M(3, s.spec(TEXTURED, 1.0f).bm(-1));
            s.M(1, s.spec(TEXTURED, 1.0f).bm(-1));
            s.M(1, s.spec(TEXTURED, wave(t, 0.01)).bm(1));
            s.M(0, s.spec(TEXTURED | SHEEN, 1.0f).bm(0).v(0.001f * t).src(Source::SHEEN));
            // Scaling by the red part of the caller's light dims the glow along with the rest: a
            // wave of 1 gives 1.0 at full light and 0.5 at a red of 0.5.
            const float k = (0.5f * wave(t, 0.001) + 0.5f) * L.r;
            s.light(glm::vec3(k));
            s.M(2, s.spec(TEXTURED | GLOW, 1.0f).bm(2).u(0.0001f * t).v(-0.0005f * t));
            break;
        }
        case 1665: {
            s.B(s.spec(F, A).hid(s.h()));
            const float k = (0.5f * wave(t, 0.001) + 0.3f) * L.r;
            s.light(glm::vec3(k));
            s.M(2, s.spec(TEXTURED, 1.0f).bm(2).u(0.001f * t).v(-0.0005f * t));
            break;
        }
        case 1666:
            // Written before both specs are made, so the body and the mesh 0 pass start from this
            // same light.
            copy.blend_light = 0.6f * wave(t, 0.001) + 0.4f;
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            s.M(0, s.spec(TEXTURED, A).bm(0));
            break;
        case 1667:
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            s.light({0.1f, 0.3f, 1.0f});
            // These writes come after the body pass and are repeated with other values before mesh
            // 1, so the three specs each start from different blend values.
            copy.blend_mesh = 0;
            copy.blend_light = 0.6f * wave(t, 0.001) + 0.4f;
            s.M(0, s.spec(TEXTURED, A));
            s.light({0.6f, 0.8f, 1.0f});
            copy.blend_mesh = 1;
            copy.blend_light = 1.0f;
            s.M(1, s.spec(TEXTURED, A).v(0.0003f * t).src(Source::SHEEN));
            break;
        case 1668:
            copy.hidden_mesh = 2;
            // Set ahead of the body pass, so the body's spec starts from mesh 2 and full light as
            // well, though it leaves mesh 2 out.
            copy.blend_mesh = 2;
            copy.blend_light = 1.0f;
            s.B(s.spec(TEXTURED, A).hid(2));
            s.M(2, s.spec(TEXTURED, A).u(0.0005f * t).v(0.0005f * t));
            break;
        case 1669:
            copy.blend_light = 1.0f;
            copy.blend_u = 0.0008f * t;
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            copy.blend_light = 0.3f * wave(t, 0.001) + 0.7f;
            // u is set back to 0 for this pass because its spec would otherwise start from the
            // moving offset written for the body.
            s.M(1, s.spec(SHEEN | GLOW, A).bm(0).u(0.0f));
            break;
        case 1670:
            s.B(s.spec(F, A));
            s.M(1, s.spec(TEXTURED | GLOW, A).bm(1).bl(1.0f));
            s.M(3, s.spec(TEXTURED | GLOW, A).bm(3).bl(1.0f));
            break;
        case 1671:
            s.M(0, s.spec(TEXTURED, A).bm(-1));
            s.M(0, s.spec(TEXTURED | MULTIPLY, A).bm(0).v(-0.0001f * t).src(Source::SHEEN));
            break;
        case 1672:
        case 2703:
        case 3206: {
            const bool energy = id == 3206;
            // The ramp starts at -0.3. For 3206 it restarts every 2 seconds just below 0.1, for
            // the others every 4 seconds just below 0.5; at 1000 ms both give -0.1.
            const float k = static_cast<float>(energy ? k2000 : k4000) * 0.0002f - 0.3f;
            copy.stream_mesh = 0;
            s.M(0, s.spec(TEXTURED, A));
            s.M(0,
                s.spec(TEXTURED | GLOW, A).u(k).v(k).src(energy ? Source::ENERGY : Source::BAND));
            copy.stream_mesh = -1;
            break;
        }
        case 2180:
            s.B(s.spec(F, A).hid(s.h()));
            s.M(1, s.spec(TEXTURED, 1.0f).bm(1).u(0.0001f * t).v(0.0005f * t));
            break;
        case 2685:
            // The 0x100 bit is taken out of the flags, and the body is drawn under a light of 0.1
            // instead.
            if (F & 0x100) {
                s.light(glm::vec3(0.1f));
                s.B(s.spec(F & ~0x100u, A));
            } else {
                s.B(s.spec(F, A));
            }
            break;
        case 2700:
        case 3204:
            s.M(0, s.spec(TEXTURED | SHEEN_STILL, A).bm(0));
            s.M(0, s.spec(TEXTURED | MULTIPLY, 1.0f).bm(0).v(-0.0001f * t).src(Source::SHEEN));
            s.M(1, s.spec(TEXTURED, A).bm(-1));
            break;
        case 2701:
            // Green is dropped for the multiplied pass only; the caller's light returns before the
            // next one. The plain body comes last, after both sheen passes.
            s.light({0.8f * L.r, 0.0f, 0.8f * L.b});
            s.M(0, s.spec(TEXTURED | MULTIPLY, 1.0f).bm(0).u(-0.0002f * t).src(Source::SHEEN));
            s.light(L);
            s.M(0, s.spec(SHEEN | GLOW, 1.0f).bm(0).src(Source::BAB));
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            break;
        case 2702: {
            s.colour({L, 1.0f});
            // These four meshes share the caller's light as their colour. Mesh 5 is left out of
            // the list because it is drawn in plain white further down.
            for (const std::size_t m : {0, 1, 2, 6})
                s.M(m, s.spec(TEXTURED, 1.0f).bm(-1));
            const float k = 0.3f * wave(t, 0.002) + 0.5f;
            s.M(3, s.spec(TEXTURED, 1.0f).bm(3).bl(k));
            s.M(4, s.spec(TEXTURED, 1.0f).bm(4).bl(k));
            s.colour(glm::vec4(1.0f));
            s.M(5, s.spec(TEXTURED, 1.0f).bm(-1));
            break;
        }
        case 2704:
            copy.hidden_mesh = 1;
            s.B(s.spec(TEXTURED, A).hid(1));
            s.M(1, s.spec(TEXTURED, 1.0f).bm(1));
            // Mesh 2 is already part of the body pass, so these two passes add to it.
            s.M(2, s.spec(TEXTURED | GLOW, 1.0f).bm(-1));
            s.M(2, s.spec(TEXTURED | GLOW | SHEEN_WIDE, 0.5f).bm(-1));
            break;
        case 3205:
            s.B(s.spec(F, A));
            s.M(1, s.spec(SHEEN | GLOW, A).bm(1).bl(0.2f));
            s.colour(glm::vec4(1.0f));
            s.M(0, s.spec(TEXTURED | GLOW, A).bm(0).bl(wave(t, 0.005)));
            s.M(0, s.spec(GLOW | SHEEN_ORBIT, A).bm(0));
            break;
        case 3207:
            copy.hidden_mesh = 1;
            s.B(s.spec(TEXTURED, A).hid(1));
            s.M(1, s.spec(TEXTURED | GLOW, 1.0f).bm(1).u(0.0009f * t).v(0.0009f * t));
            break;
        case 3721: {
            // Light and colour are both lowered to 0.3 for the FLAT pass of mesh 2, then both
            // raised to the full L for the passes that follow.
            s.light(0.3f * L);
            s.colour({0.3f * L, 1.0f});
            s.M(2, s.spec(FLAT, 1.0f).bm(-1));
            s.light(L);
            s.colour({L, 1.0f});
            s.M(2, s.spec(SHEEN | GLOW, 1.0f).bm(2).v(0.01f * t).src(Source::SHEEN));
            s.M(0, s.spec(TEXTURED, 1.0f).bm(-1));
            // Moves the instance's random state on by two draws at each call, so the offsets
            // change from call to call and do not follow the clock.
            const glm::vec2 r = random_offsets(posed.rng);
            s.M(1, s.spec(TEXTURED, 1.0f).bm(1).u(r.x).v(r.y));
            const float k = (0.4f * wave(t, 0.001) + 0.6f) * L.r;
            s.light(glm::vec3(k));
            s.colour({k, k, k, 1.0f});
            s.M(2, s.spec(TEXTURED | GLOW, 1.0f).bm(2).u(0.0001f * t).v(0.0005f * t));
            break;
        }
        case 3722: {
            // The fourth part of the colour matches the alpha of the pass below it, here and in
            // the two settings that follow: 0.8, 0.5 and 1.0.
            s.colour({L, 0.8f});
            s.M(1, s.spec(TEXTURED, 0.8f).bm(-1));
            s.colour({L, 0.5f});
            s.M(3, s.spec(TEXTURED, 0.5f).bm(-1));
            s.colour({L, 1.0f});
            s.M(0, s.spec(TEXTURED, 1.0f).bm(-1));
            s.M(2, s.spec(TEXTURED, 1.0f).bm(2).u(0.0005f * t));
            const glm::vec2 r = random_offsets(posed.rng);
            s.M(3, s.spec(TEXTURED, 1.0f).bm(3).u(r.x).v(r.y));
            break;
        }
        case 4745:
        case 5257:
        case 5769:
        case 6281:
            // The sheen is drawn first and the textured body after it, both with the same mesh
            // left out.
            s.B(s.spec(TEXTURED | SHEEN, A).hid(s.h()).src(Source::BAB));
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            break;
        case 4761:
        case 4766:
        case 5273:
        case 5278:
        case 5790:
            // F is not used for these ids: whatever flags the caller gives, the body is only
            // textured.
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            break;
        case 6784:
            s.light({0.8f, 0.6f, 1.0f});
            s.B(s.spec(SHEEN | GLOW, A).bl(0.5f).hid(s.h()).src(Source::BAB));
            s.light(white);
            s.B(s.spec(TEXTURED, A).hid(s.h()));
            break;
        case 6814:
            s.light({1.0f, 0.7f, 0.5f});
            s.colour({1.0f, 0.7f, 0.5f, 1.0f});
            s.M(2, s.spec(TEXTURED, A));
            s.M(0, s.spec(TEXTURED | GLOW, A));
            // The counter goes from 0 to 15 and back to 0, one step for each call, not by time.
            // Divided by 4 as a whole number it gives 0 to 3, so u holds each quarter of the
            // texture for four calls: 7 gives 0.25 and 8 gives 0.5.
            posed.counter = posed.counter + 1 > 15 ? 0 : posed.counter + 1;
            s.light({0.9f, 0.6f, 0.3f});
            s.M(1,
                s.spec(TEXTURED | GLOW, A).bm(1).u(0.25f * static_cast<float>(posed.counter / 4)));
            s.light(white);
            break;
        case 6817: {
            s.light(white);
            s.colour(glm::vec4(1.0f));
            s.M(1, s.spec(TEXTURED, A));
            // The absolute value folds the sine into 0 to 1, so the glow peaks about every 3.14
            // seconds. Mesh 0 then gets a light of 0.1 to 0.4 and mesh 1 one of 0 to 0.8.
            const auto k = static_cast<float>(std::abs(std::sin(static_cast<double>(t) * 0.001)));
            s.light(glm::vec3(0.3f * k + 0.1f));
            s.M(0, s.spec(TEXTURED | GLOW, A).bm(0));
            s.light(glm::vec3(0.8f * k));
            s.M(1, s.spec(TEXTURED | GLOW, A).bm(1).src(Source::SWORD));
            break;
        }
        case 6818:
            // An exact comparison: a caller's light that differs at all from full white takes the
            // other branch, which draws only mesh 0, in white.
            if (L == white) {
                s.colour(glm::vec4(1.0f));
                s.B(s.spec(TEXTURED, A).hid(s.h()));
            } else {
                s.light(white);
                s.colour(glm::vec4(1.0f));
                s.M(0, s.spec(TEXTURED, A));
            }
            break;
        case 7294:
            s.B(s.spec(F, A));
            s.light({0.8f, 0.4f, 0.1f});
            s.B(s.spec(SHEEN | GLOW, A));
            break;
        case 7295:
            s.B(s.spec(F, A));
            s.light({0.3f, 0.8f, 1.0f});
            // Only mesh 0 gets the glow here, while 7294 above puts it over the whole body.
            s.M(0, s.spec(SHEEN | GLOW, A));
            break;
        case 7297:
        case 7809: {
            const std::int32_t h = s.h();
            // Of meshes 0 and 1 the one that is not hidden is drawn, so a hidden mesh of 0 gives
            // mesh 1. With another value, such as the default -1, nothing is drawn; the check also
            // keeps 1 - h from going negative before the cast.
            if (h != 0 && h != 1)
                break;
            const auto m = static_cast<std::size_t>(1 - h);
            s.light(white);
            s.colour(glm::vec4(1.0f));
            s.M(m, s.spec(TEXTURED, 1.0f));
            if (id == 7809) {
                s.light({0.1f, 0.5f, 1.0f});
                s.M(m, s.spec(SHEEN_STILL | GLOW, 1.0f));
                s.M(m, s.spec(SHEEN | GLOW, 1.0f));
            }
            break;
        }
        case 7301:
            s.light(white);
            s.colour(glm::vec4(1.0f));
            s.M(0, s.spec(TEXTURED, 1.0f));
            s.light({0.0f, 0.5f, 1.0f});
            s.M(1, s.spec(SHEEN | GLOW, 1.0f));
            break;
        default:
            s.B(s.spec(F, A));
            break;
    }
}

}  // namespace vorn_3d::items::look
