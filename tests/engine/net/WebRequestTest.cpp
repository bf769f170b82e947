// Exchanges with the loopback server: what is sent, what comes back, and how each kind of failure reads.
#include <gmock/gmock.h>

#include "NetFixture.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

using Requests = NetTest;

TEST_F(Requests, MethodsSendHeadersAndBodyAndReadTheAnswer) {
    struct Case {
        const char* method;
        std::string body;
        const char* contentType;  // "" sends none
    };
    // The length 16 is given for the body with zeros (5 + 1 + 4 + 1 + 5), because a string built
    // from the bare literal would end at the first zero after 5 bytes. It shows that bodies are
    // carried by length in both directions.
    const Case cases[] = {
        {"GET", "", ""},
        {"POST", R"({"nbUid":"42","platform":"linux"})", "application/json"},
        {"POST", std::string("bytes\0with\0zeros", 16), "application/octet-stream"},
        {"PUT", "put body", "text/plain"},
        {"DELETE", "", ""},
    };
    for (const Case& c : cases) {
        auto request = WebRequest::Create(c.method, server.Url("/echo"));
        request->body = c.body;
        request->SetRequestHeader("Nubrisk-Token", "token-1");
        request->SetRequestHeader("nubrisk-token", "token-2");  // replaces, names compare without case
        // An empty text means that the header is left out, and the echo then reports an empty
        // content type, so one comparison below serves both kinds of case.
        if (*c.contentType) request->SetRequestHeader("Content-Type", c.contentType);
        request->timeout = 5;
        request->Send();
        ASSERT_TRUE(RunUntilDone(request)) << c.method;
        EXPECT_EQ(request->result(), WebRequestResult::Success) << c.method << ": " << request->error();
        EXPECT_EQ(request->responseCode(), 200) << c.method;
        EXPECT_EQ(request->error(), "") << c.method;
        EXPECT_EQ(request->text(), c.body) << c.method;
        // Asked for in lower case although the server sends "X-Method": response headers are found
        // without regard to case too.
        EXPECT_EQ(request->GetResponseHeader("x-method"), c.method);
        EXPECT_EQ(request->GetResponseHeader("X-Got-Token"), "token-2") << c.method;
        EXPECT_EQ(request->GetResponseHeader("X-Got-Content-Type"), c.contentType) << c.method;
        EXPECT_EQ(request->downloadedBytes(), c.body.size()) << c.method;
        // Holds for the empty GET and DELETE answers as well, where there are no bytes to measure
        // progress by.
        EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    }
}

TEST_F(Requests, PostCopiesTheBodyWhenSent) {
    auto request = WebRequest::Post(server.Url("/echo"), R"({"a":"original"})");
    request->Send();
    // Overwritten in place before the transfer starts: what went out must be the body at Send.
    std::fill(request->body.begin(), request->body.end(), '#');
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->text(), R"({"a":"original"})");
    // Post was called without a content type, so this is its default.
    EXPECT_EQ(request->GetResponseHeader("X-Got-Content-Type"), "application/json");
}

TEST_F(Requests, FailuresReadAsTheirKind) {
    RefusingPort refusing;
    struct Case {
        std::string url;
        double timeout;
        WebRequestResult result;
        long status;
        const char* errorPart;
        const char* body;  // the kept body, nullptr when not checked
    };
    // Status 0 means that no answer arrived. The truncated answer still reports 200, because its
    // status line and headers came in before the connection closed, and yet it is a network error.
    // HTTP errors keep the body the server sent, and an empty 204 answer is a success.
    const Case cases[] = {
        {refusing.Url("/echo"), 5, WebRequestResult::NetworkError, 0, "connect", ""},
        // "Could not resolve host", or "Resolving timed out" where no name server answers.
        {"http://no-such-host.invalid/echo", 1, WebRequestResult::NetworkError, 0, "esolv", ""},
        {server.Url("/slow?s=5"), 0.2, WebRequestResult::NetworkError, 0, "timed out", ""},
        {server.Url("/truncated"), 5, WebRequestResult::NetworkError, 200, "transfer closed", nullptr},
        {server.Url("/status/404"), 5, WebRequestResult::HttpError, 404, "HTTP/1.1 404 Not Found",
         "status 404"},
        {server.Url("/status/500"), 5, WebRequestResult::HttpError, 500, "500 Internal Server Error",
         "status 500"},
        {server.Url("/status/204"), 5, WebRequestResult::Success, 204, "", ""},
    };
    for (const Case& c : cases) {
        auto request = WebRequest::Get(c.url);
        request->timeout = c.timeout;
        request->Send();
        // The slow answer would take 5 s: the time-out must end the request well before it.
        ASSERT_TRUE(RunUntilDone(request, 3)) << c.url;
        EXPECT_EQ(request->result(), c.result) << c.url << ": " << request->error();
        EXPECT_EQ(request->responseCode(), c.status) << c.url;
        // Compares a part of the message, since its wording comes partly from the transfer
        // library; an empty part matches any message.
        EXPECT_THAT(request->error(), HasSubstr(c.errorPart)) << c.url;
        if (c.body) {
            EXPECT_EQ(request->text(), c.body) << c.url;
        }
        // The two shorthands must agree with the result in both directions, so for a success both
        // are false.
        EXPECT_EQ(request->isNetworkError(), c.result == WebRequestResult::NetworkError);
        EXPECT_EQ(request->isHttpError(), c.result == WebRequestResult::HttpError);
    }
    // Failed requests have to leave the client's count too, not only those that succeed.
    EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
}

TEST_F(Requests, AnswersLargerThanTheLimitAreRefused) {
    struct Case {
        const char* method;
        const char* path;
        WebRequestResult result;
    };
    // The limit is inclusive: 5000 bytes pass and 5001 do not. The long stream comes in pieces of
    // 4096 bytes, so its first piece fits and the second, ending at 8192, goes over. The short
    // stream shows that a missing length alone is no reason to refuse.
    const Case cases[] = {
        {"GET", "/bytes?n=5000", WebRequestResult::Success},       // exactly the limit
        {"GET", "/bytes?n=5001", WebRequestResult::DataError},     // refused from its Content-Length
        {"GET", "/stream?n=200000", WebRequestResult::DataError},  // no length announced: refused on the way
        {"GET", "/stream?n=5000", WebRequestResult::Success},
        {"HEAD", "/bytes?n=9000", WebRequestResult::Success},  // the length of a body that never comes
    };
    for (const Case& c : cases) {
        auto request = WebRequest::Create(c.method, server.Url(c.path));
        request->maxResponseBytes = 5000;
        request->Send();
        ASSERT_TRUE(RunUntilDone(request)) << c.path;
        EXPECT_EQ(request->result(), c.result) << c.method << " " << c.path << ": " << request->error();
        // Holds for refused answers too: whatever had arrived by then is kept only up to the
        // limit.
        EXPECT_LE(request->text().size(), 5000u) << c.path;
        if (c.result == WebRequestResult::DataError) {
            EXPECT_THAT(request->error(), HasSubstr("limit of 5000 bytes"));
        }
    }
}

TEST_F(Requests, RedirectsAreFollowedUnlessTurnedOff) {
    auto followed = WebRequest::Get(server.Url("/redirect"));
    followed->Send();
    auto kept = WebRequest::Get(server.Url("/redirect"));
    kept->followRedirects = false;
    kept->Send();
    // Waits for both together; they were sent to the same address and differ only in whether they
    // follow the redirect.
    ASSERT_TRUE(RunUntil([&] { return followed->isDone() && kept->isDone(); }));

    EXPECT_EQ(followed->result(), WebRequestResult::Success);
    EXPECT_EQ(followed->responseCode(), 200);
    EXPECT_EQ(followed->GetResponseHeader("X-Method"), "GET");
    // The redirect answer carried this header with the value "1", so an empty value shows that its
    // headers were discarded when the next answer began.
    EXPECT_EQ(followed->GetResponseHeader("X-Only-On-Redirect"), "");  // only the last answer's headers

    // A redirect that is not followed is an answer like any other: 302 counts as a success, and
    // the caller finds the target in Location.
    EXPECT_EQ(kept->result(), WebRequestResult::Success);
    EXPECT_EQ(kept->responseCode(), 302);
    EXPECT_THAT(std::string(kept->GetResponseHeader("Location")), HasSubstr("/echo"));
}

TEST_F(Requests, SendingTwiceSendsOnce) {
    LogCapture log;
    auto request = WebRequest::Post(server.Url("/echo"), "once");
    request->Send();
    request->Send();
    // The second Send reports itself in the log at once and leaves the running request alone,
    // which then ends normally with its body.
    EXPECT_TRUE(log.Contains("sent twice"));
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->text(), "once");
}

}  // namespace
