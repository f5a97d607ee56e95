#pragma once
// A stream of game events: one JSON object per line ({"t": ..., "event": ..., fields...}) appended to a
// file, readable lines on a console, an in-memory capture for tests, and a running hash of the stream so
// that two runs can be compared event for event.
//
//   EventStream::Open("events.jsonl");
//   EventStream::Emit("custom", {{"team", "red"}, {"units", 2}});
//
// Every call is cheap when no sink is open (it returns at once). A game describes its own events on the
// console through SetReadable; other events print as "name key=value ...".
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class EventStream {
public:
    using Value = std::variant<int64_t, double, bool, std::string, std::vector<std::string>>;
    struct Field {
        std::string_view key;
        Value value;
        Field(std::string_view k, int v) : key(k), value(int64_t{v}) {}
        Field(std::string_view k, int64_t v) : key(k), value(v) {}
        Field(std::string_view k, double v) : key(k), value(v) {}
        Field(std::string_view k, float v) : key(k), value(double{v}) {}
        Field(std::string_view k, bool v) : key(k), value(v) {}
        Field(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
        Field(std::string_view k, std::string v) : key(k), value(std::move(v)) {}
        Field(std::string_view k, std::vector<std::string> v) : key(k), value(std::move(v)) {}
    };
    using Fields = std::initializer_list<Field>;

    // Appends to path (created when missing). Returns false and says why in error when it cannot.
    static bool Open(const std::string& path, std::string* error = nullptr);
    // Readable lines ("  12.3s  <text>") on out (stdout by default).
    static void SetConsole(bool on, std::FILE* out = nullptr);
    static bool console();
    static std::FILE* consoleOut();
    // With the console on: a summary every `seconds` of game time, printed by the game (0 = never).
    static void SetSummaryInterval(float seconds);
    static float summaryInterval();
    // Keeps every JSON line in memory too (tests); nullptr stops.
    static void SetCapture(std::vector<std::string>* lines);
    // Hashing of the stream (FNV-1a of every JSON line); on while any sink is open or by EnableHash.
    static void EnableHash(bool on);
    static uint64_t Hash();
    static void ResetHash();
    // Why a line did not reach the file (the first failure since Open); empty while every write succeeded.
    static const std::string& writeError();
    // Closes the file, stops the console and the capture.
    static void Close();
    static bool active();

    // The "t" of every event counts game seconds from the last Scene() call.
    static double Now();

    // {"t": ..., "event": event, fields...} in the order given.
    static void Emit(std::string_view event, Fields fields = {});
    // A scene load: restarts the clock of "t" and emits {"event": "scene", "name": name}.
    static void Scene(const std::string& name);

    // The console text of one event (without the time column); empty falls back to the generic form.
    using Readable = std::function<std::string(std::string_view event, Fields fields)>;
    static void SetReadable(Readable r);
    // A field's value as text (strings without quotes), "?" when missing; for Readable formatters.
    static std::string Get(Fields fields, std::string_view key);
    static const Value* Find(Fields fields, std::string_view key);
    // One console line (time column, then text); nothing when the console is off.
    static void PrintLine(const std::string& text);

    // Called by the sink side for each event, after formatting (the console printer, tests).
    using Listener = std::function<void(std::string_view event, const std::string& jsonLine)>;
    static void SetListener(Listener l);
};
