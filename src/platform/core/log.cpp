/*
 * Sends all logging through one spdlog logger whose single sink is a fan-out; the console, the log
 * file and the test captures attach to that. A line must pass the logger's level first and then
 * the level of each sink. Everything is built on the first call to Logs().
 */
#include "platform/core/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace {
// The log file rolls over at this size; the current file and the older ones, kLogFilesKept in all.
constexpr size_t kLogFileBytes = 5 * 1024 * 1024;
// The rotating sink counts only the older files, hence the minus one in OpenFile.
constexpr size_t kLogFilesKept = 3;

// Worker threads log too, so sinks come and go through a locked fan-out sink, never the logger's own list.
struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fanout;
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::sinks::sink> file;
    bool consoleEnabled = true;
};

LogState& Logs() {
    static LogState s = [] {
        LogState st;
        st.console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        st.console->set_level(spdlog::level::warn);
        st.console->set_pattern("%^[%l]%$ %v");
        st.fanout = std::make_shared<spdlog::sinks::dist_sink_mt>();
        st.fanout->set_level(spdlog::level::trace);
        st.fanout->add_sink(st.console);
        st.logger = std::make_shared<spdlog::logger>("engine", st.fanout);
        // Applies before the sinks, so even a capture set to trace sees nothing below info.
        st.logger->set_level(spdlog::level::info);
        // Warnings and errors are flushed at once; info lines may wait in the file's buffer.
        st.logger->flush_on(spdlog::level::warn);
        return st;
    }();
    return s;
}

// base_sink already holds mutex_ when it calls sink_it_, so that method must not lock it again.
// Snapshot and Reset are called from outside and take the lock themselves.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> Snapshot() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines;
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines.clear();
    }

protected:
    std::vector<std::string> lines;
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is only a view for the length of the call, so the text is copied, without
        // level or time.
        lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};
}  // namespace

spdlog::logger& Log::Logger() { return *Logs().logger; }

void Log::OpenFile(const std::string& path) {
    auto& s = Logs();
    // Detached before the new file is tried, so after a failure there is no file logging.
    if (s.file) s.fanout->remove_sink(s.file);
    try {
        s.file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kLogFileBytes, kLogFilesKept - 1);
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        s.file->set_level(spdlog::level::info);
        // Added last, so no line is written with the default pattern.
        s.fanout->add_sink(s.file);
    } catch (const std::exception& e) {
        s.file.reset();
        s.logger->error("cannot open the log file {}: {}", path, e.what());
    }
}

void Log::CloseFile() {
    auto& s = Logs();
    if (s.file) s.fanout->remove_sink(s.file);
    s.file.reset();
}

void Log::SetConsoleVerbose(bool verbose) {
    Logs().console->set_level(verbose ? spdlog::level::info : spdlog::level::warn);
}

void Log::SetConsoleLevelErrorsOnly() { Logs().console->set_level(spdlog::level::err); }

void Log::SetConsoleEnabled(bool enabled) {
    auto& s = Logs();
    // Removing first keeps a repeated enable from attaching the sink twice and doubling each line.
    s.fanout->remove_sink(s.console);
    if (enabled) s.fanout->add_sink(s.console);
}

LogCapture::LogCapture() : sink_(std::make_shared<CaptureSink>()) {
    sink_->set_level(spdlog::level::trace);
    Logs().fanout->add_sink(sink_);
}

// The fan-out shares ownership, so without this the sink would live on and keep collecting.
LogCapture::~LogCapture() { Logs().fanout->remove_sink(sink_); }

// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(const std::string& text) const {
    auto lines = Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::vector<std::string> LogCapture::Lines() const { return static_cast<CaptureSink&>(*sink_).Snapshot(); }

void LogCapture::Clear() { static_cast<CaptureSink&>(*sink_).Reset(); }
