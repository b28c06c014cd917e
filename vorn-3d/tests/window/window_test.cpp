// The program's window on a display server of its own (Xvfb): it opens, takes synthetic key
// and mouse input, draws the game's cursor where the mouse is, and ends with status 0 when it
// is asked to close. The screen is read back from Xvfb's frame buffer file and kept as a PNG.

#include <testkit/render.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process started from an argument list (never a shell).
struct Child {
    pid_t pid = -1;
    int out = -1;  // the read end of its standard output (or of fd 3 for Xvfb), or -1

    Child() = default;
    Child(Child&& o) noexcept : pid(std::exchange(o.pid, -1)), out(std::exchange(o.out, -1)) {}
    Child& operator=(Child&&) = delete;
    ~Child() { stop(SIGKILL); }
    void stop(int sig) {
        if (pid > 0) {
            ::kill(pid, sig);
            int status = 0;
            ::waitpid(pid, &status, 0);
            pid = -1;
        }
        if (out >= 0) {
            ::close(out);
            out = -1;
        }
    }
};

// Starts `argv` with `env` added to the environment; `pipe_fd` (1 or 3) is connected to `out`,
// and standard error goes to `err` when given.
std::optional<Child> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           std::optional<int> pipe_fd, const fs::path& err = {}) {
    // The inherited environment, less the variables given (a duplicate would not replace).
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        const std::string_view inherited(*e);
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
            const auto key = v.substr(0, v.find('=') + 1);
            return inherited.starts_with(key);
        });
        if (!replaced)
            envs.emplace_back(inherited);
    }
    for (const auto& e : env)
        envs.push_back(e);
    std::vector<char*> a, v;
    for (const auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : envs)
        v.push_back(const_cast<char*>(s.c_str()));
    v.push_back(nullptr);

    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipe_fd) {
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return std::nullopt;
        posix_spawn_file_actions_adddup2(&actions, fds[1], *pipe_fd);
    }
    // A child with a log file runs in the log's folder, where its screenshots land.
    const std::string cwd = err.empty() ? std::string() : err.parent_path().string();
    if (!err.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    Child c;
    const int rc = posix_spawnp(&c.pid, a[0], &actions, nullptr, a.data(), v.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_fd)
        ::close(fds[1]);
    if (rc != 0) {
        if (pipe_fd)
            ::close(fds[0]);
        return std::nullopt;
    }
    c.out = pipe_fd ? fds[0] : -1;
    return c;
}

// Everything the child writes until it ends.
std::string read_all(int fd) {
    std::string out;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// Runs a tool to its end; its standard output.
std::string run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    auto c = spawn(argv, env, 1);
    if (!c)
        return {};
    std::string out = read_all(c->out);
    int status = 0;
    ::waitpid(c->pid, &status, 0);
    c->pid = -1;
    return out;
}

// An XWD file of a 24-bit screen (32 bits a pixel, BGRX) as RGBA.
std::optional<testkit::Picture> read_xwd(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), {});
    auto u32 = [&](std::size_t i) -> std::uint32_t {
        const std::size_t at = i * 4;
        return at + 4 <= b.size() ? (std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                                     std::uint32_t{b[at + 2]} << 8 | b[at + 3])
                                  : 0;
    };
    const std::uint32_t header = u32(0), width = u32(4), height = u32(5), bpp = u32(11),
                        line = u32(12), colours = u32(19);
    if (bpp != 32 || width == 0 || height == 0)
        return std::nullopt;
    const std::size_t start = std::size_t{header} + std::size_t{colours} * 12;
    if (start + std::size_t{line} * height > b.size())
        return std::nullopt;
    testkit::Picture p{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* px = &b[start + std::size_t{y} * line + std::size_t{x} * 4];
            std::uint8_t* out = &p.rgba[(std::size_t{y} * width + x) * 4];
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
            out[3] = 255;
        }
    return p;
}

fs::path here() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

TEST(Window, OpensTakesInputDrawsAndCloses) {
    const fs::path program = here() / "vorn-3d";
    ASSERT_TRUE(fs::exists(program)) << program << " is not built";
    testkit::TempDir dir;
    ASSERT_TRUE(testkit::write_sample_data(dir / "data"));
    // A red arrow-sized cursor the game draws at the mouse.
    fs::create_directories(dir / "data" / "Interface");
    {
        const auto pixels = testkit::solid_rgba(16, 16, {255, 0, 0, 255});
        const auto file = testkit::ozt_file(16, 16, pixels);
        std::ofstream(dir / "data" / "Interface" / "Cursor.ozt", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    fs::create_directories(dir / "fb");

    auto xvfb = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       "-fbdir", (dir / "fb").string()},
                      {}, 3);
    ASSERT_TRUE(xvfb) << "Xvfb could not start";
    std::string number;
    for (char ch; ::read(xvfb->out, &ch, 1) == 1 && ch != '\n';)
        number.push_back(ch);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    const std::string display = "DISPLAY=:" + number;

    auto game = spawn({program.string(), "--data-dir", (dir / "data").string(), "--offline",
                       "0,120,130"},
                      {display, "SDL_AUDIODRIVER=dummy", "VORN3D_LOG=info", "HOME=" + dir.path().string()},
                      std::nullopt, dir / "err");
    ASSERT_TRUE(game);

    // Generous waits that end as soon as it happens: a sanitized program on a loaded machine
    // takes a long while to open its window.
    std::string id;
    const auto end = std::chrono::steady_clock::now() + 120s;
    int status = 0;
    while (id.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(::waitpid(game->pid, &status, WNOHANG), 0) << "the program ended early";
        id = run({"xdotool", "search", "--name", "^VORN$"}, {display});
        if (auto nl = id.find('\n'); nl != std::string::npos)
            id.resize(nl);
    }
    ASSERT_FALSE(id.empty()) << "no window appeared";
    ASSERT_EQ(::waitpid(game->pid, &status, WNOHANG), 0) << "the program ended early";

    // Keys and the mouse; the cursor follows the mouse into the window.
    run({"xdotool", "key", "--window", id, "a", "1", "Return", "F2"}, {display});
    run({"xdotool", "mousemove", "--window", id, "200", "150"}, {display});
    run({"xdotool", "click", "1"}, {display});
    const std::string geometry = run({"xdotool", "getwindowgeometry", "--shell", id}, {display});
    int wx = 0, wy = 0, ww = 0, wh = 0;
    for (std::size_t at = 0; at < geometry.size();) {
        const auto nl = geometry.find('\n', at);
        const std::string entry = geometry.substr(at, nl - at);
        std::sscanf(entry.c_str(), "X=%d", &wx);
        std::sscanf(entry.c_str(), "Y=%d", &wy);
        std::sscanf(entry.c_str(), "WIDTH=%d", &ww);
        std::sscanf(entry.c_str(), "HEIGHT=%d", &wh);
        at = nl == std::string::npos ? geometry.size() : nl + 1;
    }
    // The settings' window size (no settings file: the default).
    EXPECT_GE(ww, 800);
    EXPECT_GE(wh, 600);

    // A few redraws later the screen shows the cursor over the black picture.
    std::optional<testkit::Picture> screen;
    const auto shown_by = std::chrono::steady_clock::now() + 60s;
    auto red_at = [&](const testkit::Picture& p, int x, int y) {
        const auto c = p.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        return c[0] > 200 && c[1] < 50 && c[2] < 50;
    };
    while (std::chrono::steady_clock::now() < shown_by) {
        std::this_thread::sleep_for(100ms);
        screen = read_xwd(dir / "fb" / "Xvfb_screen0");
        if (screen && red_at(*screen, wx + 205, wy + 155))
            break;
    }
    ASSERT_TRUE(screen) << "the frame buffer could not be read";
    fs::create_directories(here().parent_path() / "pictures");
    EXPECT_TRUE(testkit::write_png(here().parent_path() / "pictures" / "window.png", *screen));
    EXPECT_TRUE(red_at(*screen, wx + 205, wy + 155)) << "no cursor at the mouse";
    EXPECT_TRUE(testkit::pixel_near(*screen, static_cast<std::uint32_t>(wx + ww * 3 / 4),
                                    static_cast<std::uint32_t>(wy + wh * 2 / 3), {0, 0, 0, 255}));
    EXPECT_FALSE(red_at(*screen, wx + 195, wy + 145));

    // Asked to close (as a window manager's close does, through SDL's quit), it ends cleanly.
    ::kill(game->pid, SIGTERM);
    ASSERT_EQ(::waitpid(game->pid, &status, 0), game->pid);
    game->pid = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    xvfb->stop(SIGTERM);

    // The log shows the window's scale and that F2 reached the game as a screenshot key.
    std::ifstream err_file(dir / "err");
    const std::string err((std::istreambuf_iterator<char>(err_file)), {});
    EXPECT_NE(err.find("vorn_3d::window: display scale: 1"), std::string::npos) << err;
    EXPECT_NE(err.find("screenshot saved: ss-kelvor-"), std::string::npos) << err;
    bool shot = false;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        shot = shot || entry.path().filename().string().starts_with("ss-kelvor-");
    EXPECT_TRUE(shot) << "no screenshot in the working folder";
}

}  // namespace
