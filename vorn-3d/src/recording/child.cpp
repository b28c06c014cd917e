/*
 * Starts a child process with its standard streams on pipes or on /dev/null, and keeps its pid and
 * this side's pipe ends in a move-only owner that closes and reaps them. `run` shows the order the
 * calls need: start, read the error pipe to its end, close it, then wait. Failures of system calls
 * come back as the system's message text, while the child's own failure is carried in its wait
 * status.
 */
#include "recording/child.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn_3d::recording {

namespace {

std::string os_error(int error) { return std::system_category().message(error); }

// Resets the descriptor to -1, so closing twice is harmless and cannot hit a number the system has
// since given to another file.
void close_fd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Both ends close on exec: the child keeps only the copies made onto its own streams.
std::expected<std::pair<int, int>, std::string> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(os_error(errno));
    return std::pair{fds[0], fds[1]};
}

}  // namespace

// On success the returned `Child` owns the write end of the input pipe and the read end of the
// error pipe, either being -1 if not asked for. On failure every pipe end opened so far is closed.
std::expected<Child, std::string> Child::start(const Spawn& spawn) {
    int in_read = -1, in_write = -1, err_read = -1, err_write = -1;
    const auto cleanup = [&] {
        close_fd(in_read);
        close_fd(in_write);
        close_fd(err_read);
        close_fd(err_write);
    };
    if (spawn.pipe_input) {
        auto p = make_pipe();
        if (!p)
            return std::unexpected(p.error());
        std::tie(in_read, in_write) = *p;
    }
    if (spawn.pipe_error) {
        auto p = make_pipe();
        if (!p) {
            cleanup();
            return std::unexpected(p.error());
        }
        std::tie(err_read, err_write) = *p;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not carry the close-on-exec flag, so it survives into the program
    // while the original pipe ends vanish.
    if (in_read >= 0)
        posix_spawn_file_actions_adddup2(&actions, in_read, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard output joins the error pipe only if that pipe exists; `output_to_error` without
    // `pipe_error` still discards the output.
    if (err_write >= 0 && spawn.output_to_error)
        posix_spawn_file_actions_adddup2(&actions, err_write, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (err_write >= 0)
        posix_spawn_file_actions_adddup2(&actions, err_write, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // This process ignores SIGPIPE while it records; the child gets the default back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    // An empty mask keeps the child from inheriting signals that the calling thread has blocked.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv_text;
    argv_text.push_back(spawn.program.native());
    argv_text.insert(argv_text.end(), spawn.args.begin(), spawn.args.end());
    std::vector<char*> argv;
    // The pointers are taken only after `argv_text` is complete, because a growing vector would
    // move its strings and leave earlier pointers dangling.
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // No search through PATH takes place: a bare program name is looked for in the current
    // directory. The error is the return value, not `errno`.
    const int spawned =
        posix_spawn(&pid, spawn.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child's ends must be closed here. While this process held `err_write`, reading the error
    // pipe would never reach its end; while it held `in_read`, writing to a dead child would not
    // fail.
    close_fd(in_read);
    close_fd(err_write);
    if (spawned != 0) {
        cleanup();
        return std::unexpected(os_error(spawned));
    }
    return Child(pid, in_write, err_read);
}

// The source is left with -1 throughout, so its destructor closes nothing and waits for nobody.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_(std::exchange(other.input_, -1)),
      error_(std::exchange(other.error_, -1)) {}

// Input is closed before waiting, so a child that reads to the end of its input can finish. The
// wait blocks until the child ends.
Child::~Child() {
    close_input();
    close_error();
    (void)wait();
}

void Child::close_input() { close_fd(input_); }
void Child::close_error() { close_fd(error_); }

std::expected<int, std::string> Child::wait() {
    if (pid_ < 0)
        return std::unexpected(std::string("the child was already waited for"));
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // Forgotten even when waiting failed, since a reaped pid may be reused by an unrelated
    // process.
    pid_ = -1;
    if (got < 0)
        return std::unexpected(os_error(errno));
    // This is the raw wait status, not the exit code; `describe_status` and `succeeded` decode it.
    return status;
}

std::string describe_status(int status) {
    if (WIFEXITED(status))
        return fmt::format("exit status: {}", WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return fmt::format("signal: {}", WTERMSIG(status));
    return fmt::format("status {}", status);
}

bool succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string read_all(int fd, std::size_t limit) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the limit the bytes are still read but dropped, so the child never stalls on a full
        // pipe. With a limit of 6000 and two full reads, the first adds 4096 bytes and the second
        // 1904.
        const std::size_t room = limit > out.size() ? limit - out.size() : 0;
        out.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
    return out;
}

std::expected<void, std::string> write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // A pipe may take only part of the bytes, so the loop goes on from `done`. A closed reader
        // shows up as an error here only while SIGPIPE is ignored.
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(os_error(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::expected<Ran, std::string> run(Spawn spawn) {
    spawn.pipe_input = false;
    spawn.pipe_error = true;
    auto child = Child::start(spawn);
    if (!child)
        return std::unexpected(child.error());
    Ran ran;
    // Reading comes before waiting: a child blocked on a full error pipe would never exit, and the
    // wait would never return.
    ran.error = read_all(child->error());
    child->close_error();
    auto status = child->wait();
    if (!status)
        return std::unexpected(status.error());
    ran.status = *status;
    return ran;
}

}  // namespace vorn_3d::recording
