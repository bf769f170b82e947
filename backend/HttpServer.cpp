/*
 * Accepts connections on the first I/O context and deals them out in turn to all contexts, each of
 * which is run by one thread. A connection lives in one coroutine, Session, which reads a request,
 * has Handle run the handler on a separate pool, writes the answer and loops while the connection
 * is kept alive. The atomics `busy`, `open` and `stopping` are shared between threads; a context's
 * list of live connections belongs to its own thread, so Stop posts its work there. Bind has to
 * come before Run, and Run returns once Stop has been called and the connections have ended.
 */
#include "backend/HttpServer.h"

#include <sys/resource.h>

#include <atomic>
#include <list>
#include <thread>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "backend/Log.h"

namespace backend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
// Makes each awaited operation yield its error code as the first tuple element instead of
// throwing, so a closed or slow connection is ordinary control flow here.
constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

// A connection as its I/O thread knows it: Stop() cancels the reads of those waiting for a request.
struct Live {
    // Points into the Session coroutine's frame, so the entry has to be erased before that
    // coroutine ends.
    beast::tcp_stream* stream = nullptr;
    bool reading = false;
};

// The request as the handlers see it: decoded path and query, headers, body, peer.
HttpRequest ToRequest(http::request<http::string_body>&& message, const std::string& remote) {
    HttpRequest req;
    req.method = std::string(message.method_string());
    std::string_view target = message.target();
    // Split before decoding, so a %3F in the path stays part of it: "/a%3Fb?x=1" gives the path
    // "/a?b" and x=1. Without a question mark, substr(0, npos) takes the whole target.
    size_t question = target.find('?');
    req.path = DecodeUrl(target.substr(0, question), false);
    if (question != std::string_view::npos) req.params = ParseQuery(target.substr(question + 1));
    for (const auto& field : message)
        req.headers.emplace(std::string(field.name_string()), std::string(field.value()));
    req.body = std::move(message.body());
    req.remoteAddress = remote;
    return req;
}

http::response<http::string_body> ToMessage(HttpResponse&& res, bool keepAlive) {
    http::response<http::string_body> message;
    message.version(11);
    message.result(static_cast<unsigned>(res.status));
    // insert, unlike set, keeps earlier fields of the same name, so a handler can send several
    // Set-Cookie headers.
    for (auto& [name, value] : res.headers) message.insert(name, value);
    message.body() = std::move(res.body);
    message.keep_alive(keepAlive);
    // Derives Content-Length from the body, so it has to follow the body's assignment.
    message.prepare_payload();
    return message;
}

// What a request the parser refused is answered (none: the connection is just closed).
std::optional<std::pair<int, const char*>> Refusal(const beast::error_code& ec) {
    // The specific errors come first: they share the HTTP category tested below and would
    // otherwise all turn into a plain 400.
    if (ec == http::error::body_limit) return std::pair(413, "the body is too large");
    if (ec == http::error::header_limit) return std::pair(431, "the request's headers are too large");
    if (ec == http::error::bad_content_length || ec == http::error::multiple_content_length)
        return std::pair(400, "malformed or ambiguous Content-Length");
    // bad_method serves only to get at Beast's HTTP error category. Time-outs, cancelled reads and
    // socket errors lie outside it and get no answer, nor does a peer that closed between requests
    // or in the middle of one.
    if (ec.category() == beast::error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message)
        return std::pair(400, "malformed request");
    return std::nullopt;
}

}  // namespace

// With a soft limit of 1024 and a hard one of 4096 this answers 4096, or 1024 if raising fails; 0
// means the limit could not be read.
size_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<size_t>(limit.rlim_cur);
}

struct HttpServer::Impl {
    Impl(std::string h, int p, HttpLimits l, Handler handle)
        : host(std::move(h)),
          port(p),
          limits(l),
          handler(std::move(handle)),
          handlers(limits.handlerThreads) {
        // At least one context even if ioThreads is 0, since the acceptor needs contexts[0]. The
        // lists in `live` are all made here, so the references sessions hold to them stay valid.
        for (size_t i = 0; i < std::max<size_t>(1, limits.ioThreads); ++i) {
            contexts.push_back(std::make_unique<asio::io_context>(1));
            // Without a guard, run() would return as soon as its context had no connection to
            // serve.
            guards.emplace_back(asio::make_work_guard(*contexts.back()));
            live.emplace_back();
        }
        acceptor = std::make_unique<tcp::acceptor>(*contexts[0]);
    }

    asio::awaitable<void> Accept() {
        size_t next = 0;
        while (!stopping) {
            asio::io_context& context = *contexts[next];
            // The new socket is bound to the chosen context, not to the acceptor's, so its later
            // I/O completes on that context's thread.
            auto [ec, socket] = co_await acceptor->async_accept(context, use_tuple);
            if (stopping) break;
            if (ec) {
                // Out of file descriptors, say: wait a little rather than spin.
                if (ec != asio::error::operation_aborted) {
                    Log("accept failed: {}", ec.message());
                    asio::steady_timer pause(*contexts[0], std::chrono::milliseconds(50));
                    co_await pause.async_wait(use_tuple);
                }
                continue;
            }
            // Above the limit the connection is closed without an answer; `next` stays, so the
            // turn is not used up.
            if (open.load() >= limits.maxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
                continue;
            }
            // Counted before the session starts; Session takes it back as its last step.
            ++open;
            socket.set_option(tcp::no_delay(true), ec);
            asio::co_spawn(context, Session(beast::tcp_stream(std::move(socket)), next), asio::detached);
            next = (next + 1) % contexts.size();
        }
    }

    asio::awaitable<void> Session(beast::tcp_stream stream, size_t contextIndex) {
        auto& mine = live[contextIndex];
        auto self = mine.insert(mine.end(), Live{&stream, false});
        beast::error_code ec;
        // Fails if the peer has already gone; the handlers then see an empty remoteAddress.
        const auto endpoint = stream.socket().remote_endpoint(ec);
        const std::string remote = ec ? "" : endpoint.address().to_string();
        // Outlives the single request: bytes read past its end are the start of the next pipelined
        // one. The parser, by contrast, serves one message and is made anew each time.
        beast::flat_buffer buffer;
        while (!stopping) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
            parser.body_limit(limits.maxBodyBytes);
            // Set once per request, so headers, the 100-continue answer and the body share one
            // deadline; sending a byte now and then does not extend it.
            stream.expires_after(limits.requestDeadline);
            self->reading = true;
            auto [readError, bytes] = co_await http::async_read_header(stream, buffer, parser, use_tuple);
            // A client that asks before sending its body (curl does for larger ones) is told to go on.
            if (!readError && !parser.is_done() &&
                beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                http::response<http::empty_body> goOn{http::status::continue_, 11};
                auto [writeError, written] = co_await http::async_write(stream, goOn, use_tuple);
                readError = writeError;
            }
            // A request without a body is complete after its headers and skips this read.
            if (!readError && !parser.is_done()) {
                auto [bodyError, bodyBytes] = co_await http::async_read(stream, buffer, parser, use_tuple);
                readError = bodyError;
            }
            // From here on Stop leaves the connection alone, so a request already read still gets
            // its answer.
            self->reading = false;
            // (Named answers throughout: GCC 12 destroys some temporaries of a co_await expression twice.)
            if (readError) {
                auto refusal = Refusal(readError);
                if (!refusal) break;
                HttpResponse answer = Refused(refusal->first, refusal->second);
                co_await Write(stream, answer, false);
                co_await Drain(stream);
                break;
            }
            auto message = parser.release();
            const bool tooMany =
                static_cast<size_t>(std::distance(message.begin(), message.end())) > limits.maxHeaders;
            // With the default limits, 100 headers and a target of 4096 bytes pass; one more of
            // either is refused, and 431 wins if both are exceeded.
            if (tooMany || message.target().size() > limits.maxTargetBytes) {
                HttpResponse answer =
                    tooMany ? Refused(431, "too many headers") : Refused(414, "the address is too long");
                co_await Write(stream, answer, false);
                co_await Drain(stream);
                break;
            }
            // Read before ToRequest moves the message away.
            const bool keepAlive = message.keep_alive();
            HttpRequest req = ToRequest(std::move(message), remote);
            HttpResponse res;
            co_await Handle(req, res);
            // `stopping` is looked at again after the handler, so an answer finished during a stop
            // tells the client that the connection closes.
            const bool again = keepAlive && !stopping;
            const bool written = co_await Write(stream, res, again);
            if (!written || !again) break;
        }
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        mine.erase(self);
        --open;
    }

    // The handler on the handler pool; 503 at once when the pool and its queue are full.
    asio::awaitable<void> Handle(HttpRequest& req, HttpResponse& res) {
        // fetch_add answers the count before this request: with 512 threads and a queue of 2048,
        // the one that finds 2560 is refused and takes its own count back.
        if (busy.fetch_add(1) >= limits.handlerThreads + limits.handlerQueue) {
            --busy;
            res = Refused(503, "the server is busy; try again later");
            co_return;
        }
        // The session is suspended until the handler returns, which keeps `req` and `res` alive
        // for the reference captures and leaves the I/O thread free for other connections. It
        // resumes on its own context.
        co_await asio::co_spawn(
            handlers.get_executor(),
            [&]() -> asio::awaitable<void> {
                try {
                    handler(req, res);
                } catch (const std::exception& e) {
                    Log("{} {} failed: {}", req.method, req.path, e.what());
                    // Drops whatever the handler had set before it threw, so no half-made answer
                    // goes out; the cause is only logged.
                    res = HttpResponse();
                    AnswerJson(res, 500, "internal error");
                }
                co_return;
            },
            asio::use_awaitable);
        --busy;
    }

    HttpResponse Refused(int status, const char* why) const {
        HttpResponse res;
        AnswerJson(res, status, why);
        if (status == 503) res.set_header("Retry-After", std::to_string(limits.retryAfterSeconds));
        return res;
    }

    // After a refusal the client may still be sending: closing with its bytes unread would reset the
    // connection and lose the answer on its side. Its rest is read and dropped for a moment first.
    asio::awaitable<void> Drain(beast::tcp_stream& stream) {
        beast::error_code ec;
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // One deadline for the whole drain, not per read. The byte limit below ends it sooner for
        // a fast sender: 1 MiB with the default body limit, give or take the last read.
        stream.expires_after(std::chrono::milliseconds(500));
        char sink[4096];
        size_t dropped = 0;
        while (dropped < limits.maxBodyBytes * 4) {
            auto [error, bytes] = co_await stream.async_read_some(asio::buffer(sink), use_tuple);
            if (error) break;
            dropped += bytes;
        }
    }

    asio::awaitable<bool> Write(beast::tcp_stream& stream, HttpResponse& res, bool keepAlive) {
        // Held in this coroutine's frame because async_write refers to it until the last byte is
        // sent. `res` is moved from and must not be used afterwards.
        auto message = ToMessage(std::move(res), keepAlive);
        stream.expires_after(limits.writeDeadline);
        auto [ec, bytes] = co_await http::async_write(stream, message, use_tuple);
        co_return !ec;
    }

    std::string host;
    int port;
    HttpLimits limits;
    Handler handler;
    // Declared before the guards and the acceptor, which refer to the contexts and so have to be
    // destroyed first. Likewise `limits` precedes `handlers`, whose size is taken from it.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::list<Live>> live;  // each list touched only by its context's thread
    std::unique_ptr<tcp::acceptor> acceptor;
    asio::thread_pool handlers;
    // Requests running on the handler pool or waiting for it, together.
    std::atomic<size_t> busy{0};
    std::atomic<size_t> open{0};
    std::atomic<bool> stopping{false};
};

HttpServer::HttpServer(std::string host, int port, HttpLimits limits, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(host), port, limits, std::move(handler))) {}

// Run must have returned by now: its threads use the Impl that is freed after this.
HttpServer::~HttpServer() {
    Stop();
    impl_->handlers.join();
}

int HttpServer::Bind() {
    Impl& s = *impl_;
    const size_t files = RaiseOpenFileLimit();
    // A connection takes one descriptor; the store, the logs and the listener a few more.
    if (files < s.limits.maxConnections + 64)
        Log("open-file limit {} is below the {} that {} connections need; raise it (ulimit -n, LimitNOFILE)",
            files, s.limits.maxConnections + 64, s.limits.maxConnections);
    try {
        tcp::resolver resolver(*s.contexts[0]);
        auto endpoints = resolver.resolve(s.host, std::to_string(s.port));
        // Only the first address the host resolves to is listened on.
        tcp::endpoint endpoint = endpoints.begin()->endpoint();
        s.acceptor->open(endpoint.protocol());
        // Lets a restarted server bind while connections of the previous one linger in TIME_WAIT.
        s.acceptor->set_option(asio::socket_base::reuse_address(true));
        s.acceptor->bind(endpoint);
        s.acceptor->listen(asio::socket_base::max_listen_connections);
        // Asked of the socket, since port 0 lets the system choose one.
        return s.acceptor->local_endpoint().port();
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", s.host, s.port, e.what()));
    }
}

void HttpServer::Run() {
    Impl& s = *impl_;
    asio::co_spawn(*s.contexts[0], s.Accept(), asio::detached);
    std::vector<std::thread> others;
    // Starts at 1 because the calling thread itself runs context 0, and with it the accept loop.
    for (size_t i = 1; i < s.contexts.size(); ++i) others.emplace_back([&s, i] { s.contexts[i]->run(); });
    s.contexts[0]->run();
    for (auto& t : others) t.join();
}

void HttpServer::Stop() {
    Impl& s = *impl_;
    // The first call does the work and later ones return at once, so the destructor may call it
    // again. The flag is set before anything is posted: a session that gets to its next read after
    // the cancelling below sees it and ends.
    if (s.stopping.exchange(true)) return;
    // Closed on the acceptor's own thread, as it is not to be used from two at once; the pending
    // accept then completes with an error and the loop ends.
    asio::post(*s.contexts[0], [&s] {
        beast::error_code ignored;
        s.acceptor->close(ignored);
    });
    for (size_t i = 0; i < s.contexts.size(); ++i) {
        asio::post(*s.contexts[i], [&s, i] {
            for (Live& connection : s.live[i])
                if (connection.reading) connection.stream->cancel();
        });
        // run() can now return, but not before the context's remaining sessions have finished.
        s.guards[i].reset();
    }
}

size_t HttpServer::Connections() const {
    return impl_->open.load();
}

}  // namespace backend
