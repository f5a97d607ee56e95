#pragma once
// The engine log: warning and error lines to the console and a log file; a capture sink for tests.
#include <spdlog/spdlog.h>
#include <spdlog/fmt/fmt.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Log {
public:
    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a) { Logger().info(f, std::forward<A>(a)...); }
    template <class... A> static void Warning(fmt::format_string<A...> f, A&&... a) { Logger().warn(f, std::forward<A>(a)...); }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a) { Logger().error(f, std::forward<A>(a)...); }

    // Adds a file sink writing to path (the data folder's log); replaces an earlier one. At 5 MB the
    // file rolls over to "<stem>.1<ext>", "<stem>.2<ext>"; three files are kept in all.
    static void OpenFile(const std::string& path);
    static void CloseFile();
    // Console lines at info level and up when verbose, warnings and up otherwise.
    static void SetConsoleVerbose(bool verbose);
    // Only errors on the console (the terminal demo keeps its lines readable; the file gets everything).
    static void SetConsoleLevelErrorsOnly();
    static void SetConsoleEnabled(bool enabled);
    static spdlog::logger& Logger();
};

// Collects every line logged while it lives (tests read it back).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Number of captured lines that contain text.
    int Count(const std::string& text) const;
    std::vector<std::string> Lines() const;
    void Clear();

private:
    std::shared_ptr<spdlog::sinks::sink> sink_;
};
