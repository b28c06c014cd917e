#pragma once
// Runs a program as a child process for tests: its exit status and what it wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

struct Ended {
    int status = -1;  // the exit status; -1 when it did not exit normally or could not start
    std::string out;
    std::string err;
};

// Runs `program` with `args` in `cwd` under exactly the environment `env` (and the sanitizer
// settings of a sanitized build).
Ended run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd, const std::vector<std::string>& env);

}  // namespace testkit
