#pragma once
// An HTTP request, sent through libcurl and advanced once per frame (at frame begin) without ever blocking a
// frame. Routines wait for it with `co_await`; callbacks run at frame begin, on the main thread.
//
//   auto request = WebRequest::Post(url, R"({"nbUid":"42"})");
//   request->SetRequestHeader("Nubrisk-Token", token);
//   request->timeout = 5;
//   co_await request->Send();
//   if (request->result() == WebRequestResult::Success) Use(request->text());
//
// The client holds a sent request until it ends, so a request sent and dropped at once still goes out.
// Abort() ends a request at once with the result Aborted and drops its completion callbacks (their owner is
// usually what is going away); World::Reset aborts every request in flight the same way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/net/DownloadHandler.h"

struct curl_slist;

namespace engine {

class Texture2D;

enum class WebRequestResult {
    InProgress,
    Success,       // the whole answer arrived with a status below 400
    NetworkError,  // no answer, or a cut one: refused connection, unknown host, time-out, truncated body
    HttpError,     // an answer with a status of 400 or more; its body is kept
    DataError,     // the answer was refused here: larger than allowed, not an image, not writable to its file
    Aborted,
};
std::string_view ToString(WebRequestResult result);

class WebRequest final : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
    struct Private {};

public:
    using Header = std::pair<std::string, std::string>;

    // The body size a new request accepts (settable, for every request created afterwards).
    static inline size_t defaultMaxResponseBytes = size_t{32} << 20;

    static std::shared_ptr<WebRequest> Create(std::string method, std::string url);
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A POST of `body`; the content type is set when the body is not empty.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            std::string_view contentType = "application/json");
    // A GET whose body is decoded as a PNG or JPEG image: texture().
    static std::shared_ptr<WebRequest> GetTexture(std::string url);
    // A GET streamed into `targetPath` (through "<targetPath>.tmp", renamed on success).
    static std::shared_ptr<WebRequest> DownloadToFile(std::string url, std::string targetPath);

    WebRequest(Private, std::string method, std::string url);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // What to send; read when Send() is called.
    std::string method;
    std::string url;
    std::string body;    // uploaded as is (copied by the client)
    double timeout = 0;  // seconds for the whole exchange; 0 waits as long as it takes
    bool followRedirects = true;
    size_t maxResponseBytes = defaultMaxResponseBytes;  // a longer body ends the request as a data error
    std::unique_ptr<DownloadHandler> downloadHandler;   // a memory buffer unless set
    // Replaces a header of the same name (names compare without case).
    void SetRequestHeader(std::string name, std::string value);
    std::string_view GetRequestHeader(std::string_view name) const;

    // Starts the exchange on the next frame; returns this request so that `co_await request->Send()` reads.
    std::shared_ptr<WebRequest> Send();
    void Abort();
    // Runs once when the request ends (not when it is aborted), at frame begin.
    void OnFinished(std::function<void(WebRequest&)> callback);

    bool isSent() const { return sent_; }
    WebRequestResult result() const { return result_; }
    bool ok() const { return result_ == WebRequestResult::Success; }
    bool isNetworkError() const { return result_ == WebRequestResult::NetworkError; }
    bool isHttpError() const { return result_ == WebRequestResult::HttpError; }
    // The failure in words: curl's message, the status line ("HTTP/1.1 404 Not Found"), or why the answer
    // was refused; empty on success.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }  // 0 until a status line arrived
    const std::vector<Header>& responseHeaders() const { return responseHeaders_; }
    std::string_view GetResponseHeader(std::string_view name) const;  // the last of that name, or ""
    // The body, when the download handler keeps it in memory (the default one and the texture one do).
    std::string_view text() const;
    // The decoded image of a GetTexture request that succeeded, else null.
    std::shared_ptr<Texture2D> texture() const;
    uint64_t downloadedBytes() const { return received_; }
    // Received over announced length; 0 while the length is unknown.
    float progress() const override;

private:
    friend class HttpClient;

    // For the client: build the curl handle, take the final state from it, free it.
    bool BeginTransfer(std::string* error);
    void EndTransfer(int curlCode);
    void Fail(WebRequestResult result, std::string error);
    void ReleaseTransfer();
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);

    std::vector<Header> requestHeaders_;
    std::vector<Header> responseHeaders_;
    std::string statusLine_;
    std::string error_;
    std::string refusal_;  // set by the body callbacks when they stop the transfer
    WebRequestResult result_ = WebRequestResult::InProgress;
    long responseCode_ = 0;
    int64_t expected_ = -1;
    uint64_t received_ = 0;
    bool sent_ = false;
    void* easy_ = nullptr;  // the curl handle while in flight
    curl_slist* headerList_ = nullptr;
    std::unique_ptr<char[]> curlError_;
};

}  // namespace engine
