/*
 * Formats each event as one JSON line and passes it to whichever outputs are set. Emit does the
 * main work: it stamps the time, builds the line in a shared buffer, folds it into the hash, then
 * serves the file, the capture, the console and the listener in that order. All state sits in one
 * static object behind S() and has no lock, so calls must come from one thread at a time. Scene
 * moves the clock's origin, which Now subtracts from game time.
 */
#include "platform/core/event_stream.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <spdlog/fmt/fmt.h>

#include "platform/core/engine.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};

struct State {
    std::unique_ptr<std::FILE, FileCloser> file;
    bool console = false;
    std::FILE* consoleOut = nullptr;
    float summaryInterval = 0;
    // Not owned: the caller's vector must outlive its use here, until SetCapture(nullptr) or
    // Close.
    std::vector<std::string>* capture = nullptr;
    bool hashOn = false;
    uint64_t hash = 1469598103934665603ull;
    double origin = 0;
    EventStream::Listener listener;
    EventStream::Readable readable;
    std::string line;  // reused buffer
    std::string writeError;
};

// Built on the first call, so it also works from another file's static initialisers.
State& S() {
    static State s;
    return s;
}

void AppendEscaped(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                else out.push_back(c);
        }
    }
    out.push_back('"');
}

void AppendValue(std::string& out, const EventStream::Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) fmt::format_to(std::back_inserter(out), "{}", *i);
    else if (auto* d = std::get_if<double>(&v)) fmt::format_to(std::back_inserter(out), "{:.3f}", *d);
    else if (auto* b = std::get_if<bool>(&v)) out += *b ? "true" : "false";
    else if (auto* s = std::get_if<std::string>(&v)) AppendEscaped(out, *s);
    else if (auto* l = std::get_if<std::vector<std::string>>(&v)) {
        out.push_back('[');
        for (size_t k = 0; k < l->size(); ++k) {
            if (k) out += ", ";
            AppendEscaped(out, (*l)[k]);
        }
        out.push_back(']');
    }
}

// Only a plain string loses its quotes; strings inside a list keep their quotes and escapes, since
// the list goes through AppendValue.
std::string ValueText(const EventStream::Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    std::string out;
    AppendValue(out, v);
    return out;
}

// Tries the game's formatter first, then the generic form: "custom" at 12.34 with team "red" and
// units 2 gives "   12.3s  custom team=red units=2".
std::string ConsoleLine(std::string_view event, double t, EventStream::Fields fields) {
    std::string body;
    if (S().readable) body = S().readable(event, fields);
    if (body.empty()) {
        if (event == "scene") body = fmt::format("scene {}", EventStream::Get(fields, "name"));
        else {
            body = std::string(event);
            for (auto& f : fields) body += fmt::format(" {}={}", f.key, ValueText(f.value));
        }
    }
    return fmt::format("{:7.1f}s  {}", t, body);
}

}  // namespace

bool EventStream::Open(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        if (error) *error = fmt::format("cannot open events file {}: {}", path, std::strerror(errno));
        return false;
    }
    // Replaced only after the new file has opened, so a failed Open leaves the earlier file in
    // use.
    S().file.reset(f);
    S().writeError.clear();
    return true;
}

void EventStream::SetConsole(bool on, std::FILE* out) {
    S().console = on;
    // Emit and PrintLine use this pointer unchecked, so it must be non-null whenever the console
    // is on.
    S().consoleOut = out ? out : stdout;
}

bool EventStream::console() { return S().console; }
std::FILE* EventStream::consoleOut() { return S().consoleOut ? S().consoleOut : stdout; }
void EventStream::SetSummaryInterval(float seconds) { S().summaryInterval = seconds > 0 ? seconds : 0; }
float EventStream::summaryInterval() { return S().console ? S().summaryInterval : 0; }
void EventStream::SetCapture(std::vector<std::string>* lines) { S().capture = lines; }
void EventStream::EnableHash(bool on) { S().hashOn = on; }
uint64_t EventStream::Hash() { return S().hash; }
void EventStream::ResetHash() { S().hash = 1469598103934665603ull; }
void EventStream::SetListener(Listener l) { S().listener = std::move(l); }
void EventStream::SetReadable(Readable r) { S().readable = std::move(r); }

const std::string& EventStream::writeError() { return S().writeError; }

// The hash and its switch, the clock origin, the formatter, the summary interval and writeError
// all survive a Close.
void EventStream::Close() {
    S().file.reset();
    S().console = false;
    S().capture = nullptr;
    S().listener = nullptr;
}

bool EventStream::active() {
    auto& s = S();
    return s.file || s.console || s.capture || s.hashOn || s.listener;
}

double EventStream::Now() { return Time::timeAsDouble - S().origin; }

// With duplicate keys the first wins. The pointer refers into the caller's list and is valid only
// as long as that list.
const EventStream::Value* EventStream::Find(Fields fields, std::string_view key) {
    for (auto& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

std::string EventStream::Get(Fields fields, std::string_view key) {
    auto* v = Find(fields, key);
    return v ? ValueText(*v) : std::string("?");
}

void EventStream::Emit(std::string_view event, Fields fields) {
    auto& s = S();
    if (!active()) return;
    double t = Now();
    std::string& line = s.line;
    line.clear();
    fmt::format_to(std::back_inserter(line), "{{\"t\": {:.3f}, \"event\": ", t);
    AppendEscaped(line, event);
    for (auto& f : fields) {
        line += ", ";
        AppendEscaped(line, f.key);
        line += ": ";
        AppendValue(line, f.value);
    }
    line.push_back('}');

    // Runs for every emitted event, whatever hashOn says; that flag only keeps active() true when
    // no other output is set. The time is part of the line, so a shift in timing changes the hash
    // too.
    for (unsigned char c : line) {
        s.hash ^= c;
        s.hash *= 1099511628211ull;
    }
    s.hash ^= '\n';
    s.hash *= 1099511628211ull;

    if (s.file) {
        // Flushing per event puts each line in the file at once. The chain stops at the first
        // failing call, and only the first error since Open is kept.
        bool ok = std::fputs(line.c_str(), s.file.get()) >= 0 && std::fputc('\n', s.file.get()) != EOF &&
                  std::fflush(s.file.get()) == 0;
        if (!ok && s.writeError.empty()) s.writeError = std::strerror(errno);
    }
    if (s.capture) s.capture->push_back(line);
    if (s.console) {
        std::fprintf(s.consoleOut, "%s\n", ConsoleLine(event, t, fields).c_str());
        std::fflush(s.consoleOut);
    }
    // Comes last, so this line is already written when a listener emits another one.
    if (s.listener) {
        std::string copy = line;  // the listener may emit in turn
        s.listener(event, copy);
    }
}

void EventStream::Scene(const std::string& name) {
    // Set before Emit so that the scene event itself is timed from the new origin.
    S().origin = Time::timeAsDouble;
    Emit("scene", {{"name", name}});
}

// Reaches the console only; the text enters neither the file nor the hash.
void EventStream::PrintLine(const std::string& text) {
    auto& s = S();
    if (!s.console) return;
    std::fprintf(s.consoleOut, "%7.1fs  %s\n", Now(), text.c_str());
    std::fflush(s.consoleOut);
}
