/*
 * Exercises the CloudSdk singleton on a headless engine whose clock moves only when a test steps
 * it, so delays are checked in game time. Remote values come from a JSON file in the world's data
 * folder or from small socket servers that run on a thread inside the test. Results come back
 * through task continuations, or by asking the task after the clock has moved. Since the singleton
 * outlives each test, the tests that use it start from an SdkWorld, which resets it; the
 * FetchLoopback tests need no engine.
 */
#include "platform/sdk/cloud_sdk.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdk/loopback_http.h"
#include "sdk_fixture.h"

namespace {
// Serves one HTTP response on 127.0.0.1 to the first connection.
struct OneShotServer {
    int fd = -1;
    int port = 0;
    std::thread thread;
    std::string request;
    // The constructor returns with the socket already listening, so a client may connect before
    // the thread reaches accept().
    explicit OneShotServer(std::string response) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero here, which makes the kernel pick a free one; getsockname() below
        // reads it back for url().
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 1);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // The response is captured by copy because the parameter is gone once the constructor
        // returns. The thread also holds `this`, so the server must stay where it was built.
        thread = std::thread([this, response] {
            int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            // One read is enough for the short request of these tests. It is stored before the
            // answer goes out, so a test that has the answer can look at the request.
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n > 0) request.assign(buf, static_cast<size_t>(n));
            // A client may hang up early, as with an oversized body. MSG_NOSIGNAL turns that into
            // an error return instead of a SIGPIPE that would end the test program.
            send(c, response.data(), response.size(), MSG_NOSIGNAL);
            close(c);
        });
    }
    ~OneShotServer() {
        // If no client ever came, the thread still sits in accept(). Shutting the socket down
        // wakes it, so the join below can finish.
        shutdown(fd, SHUT_RDWR);
        close(fd);
        if (thread.joinable()) thread.join();
    }
    std::string url(const std::string& path = "/config.json") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

// Answers the first connection one byte at a time, a byte every `gap`: a slow remote server.
struct TricklingServer {
    int fd = -1;
    int port = 0;
    // Set by the destructor on the test's thread and read by the server thread, hence atomic.
    std::atomic<bool> stop{false};
    std::thread thread;
    TricklingServer(std::string response, std::chrono::milliseconds gap) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 1);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this, response, gap] {
            int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            (void)recv(c, buf, sizeof buf, 0);
            for (char ch : response) {
                // The gap is slept in slices of 5 ms, 20 of them for a gap of 100 ms, so a stop is
                // noticed within about one slice.
                for (auto waited = std::chrono::milliseconds(0); waited < gap && !stop; waited += std::chrono::milliseconds(5))
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (stop || send(c, &ch, 1, MSG_NOSIGNAL) != 1) break;
            }
            close(c);
        });
    }
    ~TricklingServer() {
        // Must come before the join, or the destructor would sit out the rest of the trickled
        // answer.
        stop = true;
        shutdown(fd, SHUT_RDWR);
        close(fd);
        if (thread.joinable()) thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/config.json"; }
};

double SecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Content-Length is taken from the body, so the header always matches it. For the 23-byte body
// {"level_to_show_ad": 9} the whole answer is 94 bytes.
std::string HttpOk(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The world is the first member, so its reset of the SDK is over before the constructor body sets
// the defaults that the tests fall back on.
struct CloudTest : ::testing::Test {
    SdkWorld w;
    CloudSdk& sdk = CloudSdk::Instance();
    CloudRemoteConfig& remote = sdk.RemoteConfig();
    CloudTest() { remote.SetDefaultsAsync({{"level_to_show_ad", 3}, {"name", "x"}}); }
    // Fetch and activate, then run frames until the main-thread activation is done.
    bool FetchAndActivate() {
        bool done = false, activated = false;
        remote.FetchAndActivateAsync().ContinueWithOnMainThread([&](SdkTask<bool> t) {
            done = true;
            activated = t.Result();
        });
        // The fetch runs on the worker against a real socket, so frames go on until it answered, with
        // a bound in wall time that only a hung worker reaches.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The first 120 frames, 2 s of game time, run without a pause. After that each frame
        // sleeps 2 ms, which gives the worker real time to finish.
        for (int i = 0; !done && (i < 120 || std::chrono::steady_clock::now() < deadline); ++i) {
            w.world.Step(1);
            if (i >= 120) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(done);
        return activated;
    }
};
}  // namespace

// Each case builds its own world, so one case's settings file and clock cannot reach the next. A
// null file stands for the built-in delay of 0.5 s and status Available.
TEST(CloudSdk, DependencyCheckTakesItsDelayAndReportsTheConfiguredStatus) {
    struct Case {
        const char* file;
        double readyAfter;
        DependencyStatus status;
    };
    const Case cases[] = {
        {nullptr, 0.5, DependencyStatus::Available},
        {R"({"dependency_delay": 3, "dependency_status": "UnavailableMissing"})", 3.0,
         DependencyStatus::UnavailableMissing},
    };
    for (const auto& c : cases) {
        SdkWorld fresh;
        if (c.file) fresh.data.Write("cloud.json", c.file);
        auto task = CloudSdk::Instance().CheckAndFixDependenciesAsync();
        // The two steps bracket the due time: with a delay of 3 s the task is still open at 2.95 s
        // and complete at 3.05 s.
        fresh.world.Advance(c.readyAfter - 0.05);
        EXPECT_FALSE(task.IsCompleted());
        fresh.world.Advance(0.1);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.Result(), c.status);
    }
}

TEST_F(CloudTest, EventsBeforeCollectionAreKeptAndWrittenInOrderOnceItIsOn) {
    sdk.LogEvent("early");
    // Events() also gives an empty list when the file does not exist, so this holds whether or not
    // the log was created.
    EXPECT_TRUE(w.data.Events("analytics-cloud.jsonl").empty());
    sdk.SetAnalyticsCollectionEnabled(true);
    sdk.LogEvent("later", {{"level", 2}});
    EXPECT_EQ(w.data.Events("analytics-cloud.jsonl"), (std::vector<std::string>{"early", "later"}));
    std::ifstream in(w.data.File("analytics-cloud.jsonl"));
    std::string first, second;
    std::getline(in, first);
    // The second line is the one to parse, because only "later" was logged with parameters.
    std::getline(in, second);
    auto j = nlohmann::json::parse(second);
    EXPECT_TRUE(j["t"].is_number());
    EXPECT_EQ(j["params"]["level"], 2);
}

TEST_F(CloudTest, RemoteValuesFromAFileServeOnlyAfterActivation) {
    w.data.Write("remote-config.json", R"({"level_to_show_ad": 5, "name": "remote", "nested": {"a": 1}})");
    LogCapture log;
    EXPECT_EQ(remote.GetValue("level_to_show_ad").LongValue(), 3);
    EXPECT_EQ(remote.GetValue("level_to_show_ad").source(), ConfigValue::Source::Default);
    bool fetched = false;
    remote.FetchAsync().ContinueWith([&](SdkTask<bool> t) { fetched = t.Result(); });
    // Long enough for the fetch, which is due after 0.3 s.
    w.world.Advance(0.4);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(remote.GetValue("level_to_show_ad").LongValue(), 3) << "fetched, not yet active";
    EXPECT_TRUE(FetchAndActivate());
    EXPECT_EQ(remote.GetValue("level_to_show_ad").LongValue(), 5);
    EXPECT_EQ(remote.GetValue("name").StringValue(), "remote");
    // A key found neither in the document nor in the defaults reads as zero.
    EXPECT_EQ(remote.GetValue("missing").LongValue(), 0);
    // The nested object is reported but does not spoil the document, whose other fields were
    // served above. FetchAndActivate() fetches again, which makes the second message.
    EXPECT_EQ(log.Count("field \"nested\""), 2) << "each of the two fetches names it";
}

TEST_F(CloudTest, RemoteValueOfTheWrongTypeGivesTheDefault) {
    w.data.Write("remote-config.json", R"({"level_to_show_ad": "lots"})");
    EXPECT_TRUE(FetchAndActivate());
    // Capturing starts after activation, so the message counted below comes from reading the
    // value, not from fetching it.
    LogCapture log;
    EXPECT_EQ(remote.GetValue("level_to_show_ad").LongValue(), 3);
    EXPECT_EQ(log.Count("not a whole number"), 1);
}

TEST_F(CloudTest, BrokenOrMissingDocumentLeavesTheDefaults) {
    // The missing document has to come first, since a file written by a later pass stays in the
    // same data folder. The last text is valid JSON but not an object.
    for (const char* text : {static_cast<const char*>(nullptr), "{\"level_to_show_ad\": ", "[1, 2]"}) {
        SCOPED_TRACE(text ? text : "missing");
        if (text) w.data.Write("remote-config.json", text);
        EXPECT_FALSE(FetchAndActivate());
        EXPECT_EQ(remote.GetValue("level_to_show_ad").LongValue(), 3);
    }
}

TEST_F(CloudTest, RemoteValuesFromALoopbackUrl) {
    OneShotServer server(HttpOk(R"({"level_to_show_ad": 9})"));
    CloudSettings s;
    s.remoteConfigSource = server.url();
    sdk.Configure(s);
    EXPECT_TRUE(FetchAndActivate());
    EXPECT_EQ(remote.GetValue("level_to_show_ad").LongValue(), 9);
    // Searching backwards from position 0 can only match at the start, so this checks how the
    // request begins.
    EXPECT_EQ(server.request.rfind("GET /config.json HTTP/1.0\r\n", 0), 0u) << server.request;
}

// A server that trickles its answer is held to one deadline for the whole fetch, not one per read.
TEST(LoopbackHttp, ASlowServerIsCutOffAtTheFetchDeadline) {
    TricklingServer server(HttpOk(R"({"level_to_show_ad": 9})"), std::chrono::milliseconds(100));  // about 9 s
    const auto start = std::chrono::steady_clock::now();
    // The arguments after the address are the body limit in bytes and the deadline in
    // milliseconds. A byte arrives about every 100 ms, so a limit of 600 ms on each single read
    // would never expire.
    auto r = FetchLoopback(server.url(), 1000, 600);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(SecondsSince(start), 2.0) << r.error;
    EXPECT_NE(r.error.find("within 600 ms"), std::string::npos) << r.error;
}

// While a slow server holds a fetch, frames go on at full speed; leaving the game abandons the fetch.
TEST_F(CloudTest, ASlowRemoteServerHoldsNeitherTheFramesNorTheExit) {
    TricklingServer server(HttpOk(R"({"level_to_show_ad": 9})"), std::chrono::milliseconds(100));
    CloudSettings s;
    s.remoteConfigSource = server.url();
    sdk.Configure(s);
    bool done = false;
    remote.FetchAndActivateAsync().ContinueWithOnMainThread([&](SdkTask<bool>) { done = true; });
    auto start = std::chrono::steady_clock::now();
    w.world.Step(120);  // 2 s of game time: the fetch is due after 0.3 s
    // The fetch falls due near frame 18, so about a hundred frames run while the server is still
    // trickling.
    EXPECT_LT(SecondsSince(start), 1.0) << "the frames waited for the server";
    EXPECT_FALSE(done);
    EXPECT_EQ(remote.GetValue("level_to_show_ad").LongValue(), 3) << "the defaults serve meanwhile";
    start = std::chrono::steady_clock::now();
    // Reset with the fetch still in flight. The full answer would take over 9 s, so returning
    // within a second shows that nobody waited for it.
    Engine::Reset();
    EXPECT_LT(SecondsSince(start), 1.0) << "exit waited for the fetch";
}

TEST(LoopbackHttp, RefusesOtherHostsBadStatusAndOversizedBodies) {
    EXPECT_NE(FetchLoopback("http://example.com/x", 100).error.find("not this machine"), std::string::npos);
    EXPECT_NE(FetchLoopback("http://10.0.0.1:80/x", 100).error.find("not this machine"), std::string::npos);
    EXPECT_NE(FetchLoopback("https://127.0.0.1/x", 100).error.find("only http://"), std::string::npos);
    // 99999 is above 65535, the highest port number.
    EXPECT_NE(FetchLoopback("http://127.0.0.1:99999/x", 100).error.find("port"), std::string::npos);
    EXPECT_NE(FetchLoopback("http://127.0.0.1:1/a b", 100).error.find("spaces"), std::string::npos);
    {
        OneShotServer server("HTTP/1.0 404 Not Found\r\n\r\nnope");
        EXPECT_EQ(FetchLoopback(server.url(), 100).error, "HTTP status 404");
    }
    {
        // The body of 5000 bytes is five times the limit passed below.
        OneShotServer server(HttpOk(std::string(5000, 'x')));
        auto r = FetchLoopback(server.url(), 1000);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("larger than"), std::string::npos);
    }
    {
        OneShotServer server(HttpOk("{}"));
        // The name localhost is accepted as well as the numeric address.
        auto r = FetchLoopback("http://localhost:" + std::to_string(server.port) + "/", 100);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.body, "{}");
    }
}

TEST_F(CloudTest, PushTokenArrivesAfterReadinessAndMessagesOnTheMainThread) {
    std::vector<std::string> notices;
    const auto mainId = std::this_thread::get_id();
    sdk.TokenReceived.Add([&](const void*, TokenReceivedEventArgs a) {
        // Handlers may touch game state only if they run on the main thread, so the thread is
        // checked inside the handler itself.
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        notices.push_back(a.token.empty() ? "empty token" : "token");
    });
    sdk.MessageReceived.Add([&](const void*, MessageReceivedEventArgs a) { notices.push_back("from " + a.message.from); });
    sdk.CheckAndFixDependenciesAsync();
    // Readiness comes at 0.5 s by default, yet at 0.6 s there is still no token; it has arrived by
    // 0.8 s.
    w.world.Advance(0.6);
    EXPECT_TRUE(notices.empty());
    w.world.Advance(0.2);
    EXPECT_EQ(notices, std::vector<std::string>{"token"});
    sdk.DeliverMessage({"publisher", {{"k", "v"}}});
    w.world.Step(1);
    EXPECT_EQ(notices, (std::vector<std::string>{"token", "from publisher"}));
}
