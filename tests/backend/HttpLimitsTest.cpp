// The HTTP layer under hostile or careless clients, over raw sockets: slow and idle connections, floods of
// headers, malformed lengths, pipelining, a saturated store, too many connections.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "backend/Server.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

using Clock = std::chrono::steady_clock;
// Post() sends the same token the server is started with, so a refusal of such a request comes
// from a limit and not from the token check.
const char* const TOKEN = "limits-token";

// One parsed answer: head is the status line and headers without the closing blank line, body
// holds exactly the bytes Content-Length announced.
struct Answer {
    int status = 0;
    std::string head;
    std::string body;
};

// Speaks HTTP by hand on one blocking loopback socket, so a test decides which bytes go out and
// when. Bytes received but not yet consumed stay in buffer_ between calls, because one recv may
// bring several answers or part of one.
class RawClient {
public:
    // The wait bounds each single recv, not a whole Read(): every arriving chunk starts it anew.
    explicit RawClient(int port, std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The kernel can complete the handshake before the server accepts, so success here does
        // not mean the server counts the connection yet; WaitForConnections() is for that.
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // The option takes seconds and microseconds apart: 1500 ms becomes 1 s and 500 * 1000 =
        // 500000 us.
        timeval timeout{static_cast<time_t>(wait.count() / 1000),
                        static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    ~RawClient() { close(fd_); }
    // The destructor closes fd_, so a copy would close the same descriptor twice.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would kill the test
    // process with SIGPIPE; this way it returns false. A partial send counts as a failure too.
    bool Send(const std::string& bytes) {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The next `count` answers, as far as they arrive before the receive time-out or the end of the stream.
    std::vector<Answer> Read(size_t count) {
        std::vector<Answer> answers;
        while (answers.size() < count) {
            // An answer is taken only when its head and whole body are in the buffer; otherwise
            // one more recv is made and the search starts again from the front.
            size_t headEnd = buffer_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                Answer a;
                a.head = buffer_.substr(0, headEnd);
                // "HTTP/1.1 " is nine characters long, so "HTTP/1.1 503 ..." yields 503.
                a.status = std::stoi(a.head.substr(9, 3));
                // Without a Content-Length the body counts as empty, which suits an interim 100
                // answer. Lower() keeps the text's length, so the offset it finds also fits the
                // original head.
                size_t length = 0;
                if (size_t at = Lower(a.head).find("content-length:"); at != std::string::npos)
                    length = std::stoul(a.head.substr(at + 15));
                if (buffer_.size() >= headEnd + 4 + length) {
                    a.body = buffer_.substr(headEnd + 4, length);
                    // Only this answer is removed, so the next pipelined one starts at offset 0.
                    buffer_.erase(0, headEnd + 4 + length);
                    answers.push_back(std::move(a));
                    continue;
                }
            }
            // A time-out, a close or an error ends the loop with fewer answers than asked for, so
            // callers check the size before indexing.
            if (!Receive()) break;
        }
        return answers;
    }
    // True when the server closed the connection (before the receive time-out).
    bool Closed() {
        // Receive() returns false on a time-out as well as on a close; closed_ tells the two
        // apart.
        while (Receive()) {
        }
        return closed_;
    }

private:
    static std::string Lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    bool Receive() {
        char chunk[65536];
        ssize_t n = recv(fd_, chunk, sizeof(chunk), 0);
        if (n == 0) closed_ = true;
        // A reset counts as closed: a server that closes with unread input makes the kernel send
        // one. A time-out leaves closed_ false.
        if (n < 0 && (errno == ECONNRESET || errno == EPIPE)) closed_ = true;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};

// extra is either empty or whole header lines, each with its own CRLF, since it is placed right
// before Content-Length.
std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
    return fmt::format(
        "POST {} HTTP/1.1\r\nHost: t\r\nNubrisk-Token: {}\r\nContent-Type: application/json\r\n"
        "{}Content-Length: {}\r\n\r\n{}",
        path, TOKEN, extra, body.size(), body);
}

const std::string VERSION = R"({"bundleId":"b","platform":"p"})";

// Each test calls Start() itself, after choosing its limits; the server then runs on its own
// thread until TearDown().
class HttpLimitsTest : public ::testing::Test {
protected:
    void Start(HttpLimits limits = {}) {
        ServerSettings settings;
        settings.port = 0;
        settings.token = TOKEN;
        settings.limits = limits;
        server_ = std::make_unique<Server>(*store, settings);
        // Port 0 lets the system pick a free port, so clients can connect only after Bind() has
        // returned the real one.
        port_ = server_->Bind();
        thread_ = std::thread([this] { server_->Run(); });
    }
    void TearDown() override {
        // server_ is null if a test ends before Start(). Stop() must come before join(), which
        // waits for Run() to return.
        if (server_) {
            server_->Stop();
            thread_.join();
        }
    }
    // Polls because accepting goes on in the server's thread after the clients' connect() calls
    // have returned; gives up after 10 s.
    bool WaitForConnections(size_t count) {
        auto until = Clock::now() + std::chrono::seconds(10);
        while (server_->Connections() < count && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server_->Connections() >= count;
    }

    // Declared before server_ so that it is destroyed after the server built on it.
    TestStore store{StoreKind::SQLITE};
    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// Hundreds of connections that send nothing or a byte now and then take no worker from the others.
TEST_F(HttpLimitsTest, SlowAndIdleConnectionsDelayNoOne) {
    Start();
    std::vector<std::unique_ptr<RawClient>> hostile;
    for (int i = 0; i < 600; ++i) hostile.push_back(std::make_unique<RawClient>(port_));
    // The first 300 leave a header line unfinished, the other 300 stay silent.
    for (int i = 0; i < 300; ++i) hostile[i]->Send("POST /tracking/events HTTP/1.1\r\nHo");
    ASSERT_TRUE(WaitForConnections(600));
    std::vector<std::thread> devices;
    std::atomic<int> answered{0};
    for (int d = 0; d < 50; ++d)
        devices.emplace_back([&] {
            httplib::Client client("127.0.0.1", port_);
            // A delayed answer shows up as a failed request after 2 s and is missing from the
            // count of 50 * 5 = 250.
            client.set_read_timeout(2, 0);
            for (int i = 0; i < 5; ++i) {
                auto res = client.Post("/rc/build", {{"Nubrisk-Token", TOKEN}}, VERSION, "application/json");
                if (res && res->status == 200) ++answered;
            }
        });
    for (auto& t : devices) t.join();
    EXPECT_EQ(answered.load(), 250);
}

TEST_F(HttpLimitsTest, SlowSendersAndIdleConnectionsAreCutOffAtTheDeadline) {
    HttpLimits limits;
    limits.requestDeadline = std::chrono::milliseconds(500);
    Start(limits);
    RawClient idle(port_), dripping(port_), served(port_);
    const std::string request = Post("/rc/build", VERSION);
    // Answered, kept alive, then idle: closed at the deadline as well.
    ASSERT_TRUE(served.Send(request));
    ASSERT_EQ(served.Read(1).size(), 1u);
    // A byte every 100 ms: alive, but the request is not whole in time.
    for (size_t i = 0; i < 10 && dripping.Send(request.substr(i, 1)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(dripping.Closed());
    EXPECT_TRUE(idle.Closed());
    EXPECT_TRUE(served.Closed());
}

TEST_F(HttpLimitsTest, MalformedOrOversizedRequestsAreRefusedAtOnceAndClosed) {
    Start();
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    std::string manyHeaders, hugeHeaders;
    for (int i = 0; i < 200; ++i) manyHeaders += fmt::format("X-H{}: v\r\n", i);
    for (int i = 0; i < 20000; ++i) hugeHeaders += fmt::format("X-H{}: vvvvvvvvvv\r\n", i);
    // 18446744073709551617 is 2^64 + 1 and would wrap to a plausible length of 1 in 64 bits. The
    // oversized body is announced but not sent, so its 413 must come from the header alone.
    const Case cases[] = {
        {"negative length", "POST /rc/build HTTP/1.1\r\nHost: t\r\nContent-Length: -1\r\n\r\n", 400},
        {"length past 64 bits",
         "POST /rc/build HTTP/1.1\r\nHost: t\r\nContent-Length: 18446744073709551617\r\n\r\n", 400},
        {"length not a number", "POST /rc/build HTTP/1.1\r\nHost: t\r\nContent-Length: 12abc\r\n\r\n", 400},
        {"two lengths",
         "POST /rc/build HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\nContent-Length: 30\r\n\r\n{}", 400},
        {"announced body too large",
         fmt::format("POST /tracking/events HTTP/1.1\r\nHost: t\r\nContent-Length: {}\r\n\r\n",
                     MAX_BODY_BYTES + 1),
         413},
        {"200 headers", "GET /configs/a.json HTTP/1.1\r\nHost: t\r\n" + manyHeaders + "\r\n", 431},
        {"a megabyte of headers", "GET /configs/a.json HTTP/1.1\r\nHost: t\r\n" + hugeHeaders + "\r\n", 431},
        {"address too long", "GET /configs/" + std::string(5000, 'a') + ".json HTTP/1.1\r\nHost: t\r\n\r\n",
         414},
        {"not HTTP", "HELLO\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh connection because the refusal closes it; the short wait makes a
        // late refusal fail.
        RawClient client(port_, std::chrono::milliseconds(1000));
        client.Send(c.request);
        auto answers = client.Read(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, c.status);
        EXPECT_NE(answers[0].body.find(fmt::format("\"status\":{}", c.status)), std::string::npos);
        EXPECT_TRUE(client.Closed());
    }
    EXPECT_EQ(store->CountEvents(), 0);
}

TEST_F(HttpLimitsTest, AClientAskingBeforeItsBodyIsToldToGoOn) {
    Start();
    RawClient client(port_, std::chrono::milliseconds(1000));
    std::string request = Post("/rc/build", VERSION, "Expect: 100-continue\r\n");
    // The body is the tail of the request, so cutting its size off the end leaves the head with
    // its blank line.
    const size_t bodyAt = request.size() - VERSION.size();
    client.Send(request.substr(0, bodyAt));
    auto goOn = client.Read(1);
    ASSERT_EQ(goOn.size(), 1u);
    EXPECT_EQ(goOn[0].status, 100);
    client.Send(request.substr(bodyAt));
    auto answer = client.Read(1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].status, 200);
}

TEST_F(HttpLimitsTest, PipelinedRequestsAreAllAnsweredInOrder) {
    Start();
    store->SetNewestBuild(77);
    RawClient client(port_);
    // All four go out in one send. The 404 in second place and the build number in the first
    // answer show that the order is kept.
    client.Send(Post("/rc/build", VERSION) + "GET /configs/none.json HTTP/1.1\r\nHost: t\r\n\r\n" +
                Post("/rc/build", VERSION) + Post("/tracking/connect", "{}"));
    auto answers = client.Read(4);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_NE(answers[0].body.find("\"77\""), std::string::npos);
    EXPECT_EQ(answers[1].status, 404);
    EXPECT_EQ(answers[2].status, 200);
    EXPECT_NE(answers[3].body.find("connected"), std::string::npos);
}

// The store's work has a bounded pool and queue: beyond them the answer is 503 with Retry-After at once,
// which the app takes as "keep the batch".
TEST_F(HttpLimitsTest, ASaturatedStoreAnswers503WithRetryAfter) {
    HttpLimits limits;
    // With one thread and no queue, a second request has nowhere to wait while the first is being
    // handled.
    limits.handlerThreads = 1;
    limits.handlerQueue = 0;
    Start(limits);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.location().c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock at once and keeps it until the COMMIT below, so the delivery
    // cannot be written.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string delivery =
        R"({"nbUid":"u","subMessages":[{"eventName":"a","timeInMs":1,"id":"s","cfgId":"c","appVersion":"1"}]})";
    RawClient waiting(port_), refused(port_);
    waiting.Send(Post("/tracking/events", delivery));  // holds the one handler while the file is locked
    // Gives the delivery time to occupy the handler; otherwise the second request could get there
    // first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    refused.Send(Post("/rc/build", VERSION));
    auto answer = refused.Read(1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].status, 503);
    EXPECT_NE(answer[0].head.find("Retry-After: 10"), std::string::npos) << answer[0].head;
    auto stuck = waiting.Read(1);  // the store's own wait ends too
    ASSERT_EQ(stuck.size(), 1u);
    EXPECT_EQ(stuck[0].status, 503);
    EXPECT_NE(stuck[0].head.find("Retry-After"), std::string::npos);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(HttpLimitsTest, ConnectionsBeyondTheLimitAreClosed) {
    HttpLimits limits;
    limits.maxConnections = 4;
    Start(limits);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawClient>(port_));
    // The four must be counted before the fifth connects, or the extra one might be among those
    // accepted.
    ASSERT_TRUE(WaitForConnections(4));
    RawClient extra(port_, std::chrono::milliseconds(1000));
    EXPECT_TRUE(extra.Closed());
    held.pop_back();  // one goes: room for the next
    // The server has to notice the closed socket before its place is free.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RawClient next(port_);
    next.Send(Post("/rc/build", VERSION));
    auto answers = next.Read(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 200);
}

}  // namespace
}  // namespace backend::testing
