#include "platform/core/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace {
struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::sinks::sink> file;
    bool consoleEnabled = true;
};

LogState& State() {
    static LogState s = [] {
        LogState st;
        st.console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        st.console->set_level(spdlog::level::warn);
        st.console->set_pattern("%^[%l]%$ %v");
        st.logger = std::make_shared<spdlog::logger>("engine", st.console);
        st.logger->set_level(spdlog::level::info);
        st.logger->flush_on(spdlog::level::warn);
        return st;
    }();
    return s;
}

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};
}  // namespace

spdlog::logger& Log::Logger() { return *State().logger; }

void Log::OpenFile(const std::string& path) {
    auto& s = State();
    auto& sinks = s.logger->sinks();
    if (s.file) sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
    try {
        s.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        s.file->set_level(spdlog::level::info);
        sinks.push_back(s.file);
    } catch (const std::exception& e) {
        s.file.reset();
        s.logger->error("cannot open the log file {}: {}", path, e.what());
    }
}

void Log::SetConsoleVerbose(bool verbose) {
    State().console->set_level(verbose ? spdlog::level::info : spdlog::level::warn);
}

void Log::SetConsoleLevelErrorsOnly() { State().console->set_level(spdlog::level::err); }

void Log::SetConsoleEnabled(bool enabled) {
    auto& s = State();
    auto& sinks = s.logger->sinks();
    bool present = std::find(sinks.begin(), sinks.end(), s.console) != sinks.end();
    if (enabled && !present) sinks.insert(sinks.begin(), s.console);
    if (!enabled && present) sinks.erase(std::remove(sinks.begin(), sinks.end(), s.console), sinks.end());
}

LogCapture::LogCapture() : sink_(std::make_shared<CaptureSink>()) {
    sink_->set_level(spdlog::level::trace);
    State().logger->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    auto& sinks = State().logger->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

int LogCapture::Count(const std::string& text) const {
    auto& lines = static_cast<CaptureSink&>(*sink_).lines;
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::vector<std::string> LogCapture::Lines() const { return static_cast<CaptureSink&>(*sink_).lines; }

void LogCapture::Clear() { static_cast<CaptureSink&>(*sink_).lines.clear(); }
