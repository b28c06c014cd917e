/*
 * Collects log lines in memory while a LogCapture exists. The constructor registers a sink and
 * applies the given filter, and the destructor takes the sink out again. Queries work on a
 * snapshot, so logging may go on while a test looks through the lines.
 */
#include <testkit/log_capture.hpp>

#include <spdlog/sinks/base_sink.h>

namespace testkit {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> snapshot() {
        // base_sink holds this same mutex while it calls sink_it_, so a copy made under it never
        // sees a half-added line.
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void reset() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The message holds views that last only for this call, so the text is copied into
        // strings.
        lines_.push_back(LogLine{msg.level, std::string(msg.logger_name.begin(), msg.logger_name.end()),
                                 std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

private:
    std::vector<LogLine> lines_;
};

namespace {
// The filter in force before the first capture; tests run one capture at a time.
vorn_client::log::Filter& saved_filter() {
    static vorn_client::log::Filter f;
    return f;
}
}  // namespace

LogCapture::LogCapture(std::string_view filter) : sink_(std::make_shared<Sink>()) {
    vorn_client::log::add_sink(sink_);
    vorn_client::log::set_filter(vorn_client::log::Filter::parse(filter));
}

LogCapture::~LogCapture() {
    vorn_client::log::remove_sink(sink_);
    vorn_client::log::set_filter(saved_filter());
}

std::vector<LogLine> LogCapture::lines() const { return sink_->snapshot(); }

std::vector<LogLine> LogCapture::lines_of(std::string_view target) const {
    std::vector<LogLine> out;
    for (auto& line : sink_->snapshot()) {
        // Matches the target itself and anything nested below it: "net" takes "net" and
        // "net::frame" but not "network".
        if (line.target == target ||
            (line.target.starts_with(target) && std::string_view(line.target).substr(target.size()).starts_with("::"))) {
            out.push_back(line);
        }
    }
    return out;
}

bool LogCapture::contains(std::string_view text) const {
    for (auto& line : sink_->snapshot()) {
        if (line.message.find(text) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::clear() { sink_->reset(); }

}  // namespace testkit
