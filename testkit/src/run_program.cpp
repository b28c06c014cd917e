/*
 * Runs a program to its end in a child process and returns its exit status and everything it
 * wrote. The output goes to files in a temporary folder, so a talkative child cannot block on a
 * full pipe while the parent waits.
 */
#include "testkit/run_program.hpp"

#include "testkit/temp_dir.hpp"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testkit {

namespace fs = std::filesystem;

Ended run_program(const fs::path& program, const std::vector<std::string>& args,
                  const fs::path& cwd, const std::vector<std::string>& env) {
    TempDir streams;
    const fs::path out = streams / "out";
    const fs::path err = streams / "err";
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer to the strings in argv_text, which must not change from here until the
    // exec.
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = env;
    // A sanitized build hands its sanitizer settings on to the program it runs.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            env_text.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Status 126 means the child could not be set up, 127 that the program did not start.
        // _exit keeps the child from flushing stdio buffers copied from the parent.
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Ended ended;
    if (pid < 0)
        return ended;
    int wstatus = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and is reported as -1.
    ended.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    ended.out = streams.read("out");
    ended.err = streams.read("err");
    return ended;
}

}  // namespace testkit
