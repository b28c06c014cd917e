#pragma once
// Captures log lines while it lives, for tests that check what was logged.

#include <vorn_client/log.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

struct LogLine {
    vorn_client::log::Level level;
    std::string target;
    std::string message;
};

class LogCapture {
public:
    // Captures every line of `filter` (default: everything) until destroyed; the filter in force
    // before is restored afterwards.
    explicit LogCapture(std::string_view filter = "trace");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Lines whose target is `target` or below it.
    std::vector<LogLine> lines_of(std::string_view target) const;
    // Does any line contain `text` in its message?
    bool contains(std::string_view text) const;
    void clear();

    class Sink;

private:
    std::shared_ptr<Sink> sink_;
};

}  // namespace testkit
