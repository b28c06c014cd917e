/*
 * Opens an OpenGL 3.3 core context on EGL's surfaceless platform and hands it out as a `Device`.
 * `headless_device` takes the process-wide display from `shared_display`, checks its extensions,
 * creates a context, makes it current and only then asks GL for its version and names. Each device
 * holds a share of the display, which is terminated once the last share is gone. A step that fails
 * returns a message instead of a device.
 */
#include "gfx/headless.hpp"

#include <vorn_client/log.hpp>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <mutex>

namespace vorn_3d::gfx {

namespace {

// Reading the error also resets it to EGL_SUCCESS, so this is called once, right after the failing
// call and before another EGL call.
std::string egl_error() {
    return fmt::format("EGL error 0x{:04x}", eglGetError());
}

// Compares whole space-separated words, since a substring search would also find a name inside a
// longer extension's name. A null list, which eglQueryString returns on failure, counts as empty.
bool has_word(const char* list, std::string_view word) {
    if (list == nullptr)
        return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        if (rest.substr(0, space) == word)
            return true;
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

// The surfaceless display is one per process: EGL hands out the same handle for the same
// platform, and terminating it would pull it from under every other device.
struct Display {
    EGLDisplay handle = EGL_NO_DISPLAY;
    ~Display() {
        if (handle != EGL_NO_DISPLAY)
            eglTerminate(handle);
    }
};

std::expected<std::shared_ptr<Display>, std::string> shared_display() {
    static std::mutex mutex;
    // A weak pointer, so the cache does not keep the display open: once the last device drops it,
    // the next call opens it again.
    static std::weak_ptr<Display> cached;
    std::lock_guard lock(mutex);
    if (auto display = cached.lock())
        return display;

    if (!has_word(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
        return std::unexpected(std::string("a graphics adapter: EGL has no surfaceless platform"));
    auto display = std::make_shared<Display>();
    display->handle =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display->handle == EGL_NO_DISPLAY)
        return std::unexpected("a graphics adapter: no surfaceless display (" + egl_error() + ")");
    EGLint major = 0, minor = 0;
    if (eglInitialize(display->handle, &major, &minor) == EGL_FALSE) {
        // Cleared so that the destructor does not terminate a display that was never initialised.
        display->handle = EGL_NO_DISPLAY;
        return std::unexpected("a graphics adapter: eglInitialize failed (" + egl_error() + ")");
    }
    cached = display;
    return display;
}

class HeadlessDevice final : public Device {
public:
    HeadlessDevice(std::shared_ptr<Display> display, EGLContext context)
        : display_(std::move(display)), context_(context) {}
    // EGL only marks a context for destruction while it is current, so it is unbound first.
    // `display_` is released after this body, so the display outlives the context.
    ~HeadlessDevice() override {
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_->handle, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_->handle, context_);
    }
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    void make_current() override {
        if (eglGetCurrentContext() == context_)
            return;
        eglMakeCurrent(display_->handle, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    }
    std::string_view name() const override { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

private:
    std::shared_ptr<Display> display_;
    EGLContext context_;
    std::string name_;
};

}  // namespace

std::expected<std::shared_ptr<Device>, std::string> headless_device() {
    auto display = shared_display();
    if (!display)
        return std::unexpected(display.error());
    // Copied out here because `display` is moved into the device below while the handle is still
    // needed.
    const EGLDisplay dpy = (*display)->handle;
    const char* extensions = eglQueryString(dpy, EGL_EXTENSIONS);
    if (!has_word(extensions, "EGL_KHR_surfaceless_context"))
        return std::unexpected(std::string("a graphics device: EGL has no surfaceless contexts"));
    // Without this, eglCreateContext would make an OpenGL ES context, EGL's default API for a
    // thread.
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE)
        return std::unexpected("a graphics device: no desktop OpenGL (" + egl_error() + ")");

    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!has_word(extensions, "EGL_KHR_no_config_context")) {
        const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint found = 0;
        if (eglChooseConfig(dpy, want, &config, 1, &found) == EGL_FALSE || found < 1)
            return std::unexpected(std::string("a graphics device: no OpenGL configuration"));
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    const EGLContext context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return std::unexpected("a graphics device: no OpenGL 3.3 core context (" + egl_error() +
                               ")");
    // From here the device owns the context, so the error returns below destroy it as well.
    auto device = std::make_shared<HeadlessDevice>(*std::move(display), context);
    if (eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_FALSE)
        return std::unexpected("a graphics device: eglMakeCurrent failed (" + egl_error() + ")");
    // epoxy reports 10 × major + minor, so 33 is 3.3. This and glGetString read the current
    // context, so both come after eglMakeCurrent.
    if (epoxy_gl_version() < 33)
        return std::unexpected(fmt::format("a graphics device: OpenGL {}.{} is below 3.3",
                                           epoxy_gl_version() / 10, epoxy_gl_version() % 10));
    device->set_name(fmt::format("{} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                                 reinterpret_cast<const char*>(glGetString(GL_VERSION))));
    vorn_client::log::logger("vorn_3d::gfx").debug("windowless device: {}", device->name());
    return device;
}

}  // namespace vorn_3d::gfx
