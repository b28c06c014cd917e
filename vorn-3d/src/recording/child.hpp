#pragma once
// A child process started from an argv array (never through a shell), with its standard input
// and standard error as pipes when asked. The child is always waited for: by `wait`, or at the
// latest when the object goes, after its input was closed.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vorn_3d::recording {

struct Spawn {
    std::filesystem::path program;
    std::vector<std::string> args;  // after the program name; passed byte for byte
    bool pipe_input = false;        // else /dev/null
    bool pipe_error = false;        // else /dev/null
    bool output_to_error = false;   // standard output into the error pipe; else /dev/null
};

class Child {
public:
    // The error is the system's text.
    static std::expected<Child, std::string> start(const Spawn& spawn);
    Child(Child&& other) noexcept;
    Child& operator=(Child&&) = delete;
    ~Child();

    // The write end of the child's input and the read end of its error output (-1 when not
    // piped or already closed).
    int input() const { return input_; }
    int error() const { return error_; }
    void close_input();
    void close_error();

    // Waits for the child (once); the error is the system's text.
    std::expected<int, std::string> wait();

private:
    Child(pid_t pid, int input, int error) : pid_(pid), input_(input), error_(error) {}
    pid_t pid_ = -1;
    int input_ = -1;
    int error_ = -1;
};

// "exit status: N" or "signal: N" for a status from `waitpid`.
std::string describe_status(int status);
bool succeeded(int status);

// Reads `fd` to its end, keeping at most `limit` bytes (the rest is read and dropped).
std::string read_all(int fd, std::size_t limit = 64 * 1024);

// Writes all of `bytes` to `fd`; the error is the system's text.
std::expected<void, std::string> write_all(int fd, const std::uint8_t* bytes, std::size_t size);

// Runs `spawn` to its end with its error output collected: (status, error output).
struct Ran {
    int status = 0;
    std::string error;
};
std::expected<Ran, std::string> run(Spawn spawn);

}  // namespace vorn_3d::recording
