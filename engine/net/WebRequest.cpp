/*
 * Configures a curl easy handle for one HTTP exchange and turns what comes back into a result, an
 * error text and a body. Send() hands the request to HttpClient, which calls BeginTransfer(); curl
 * then feeds OnHeader() and OnBody(), and EndTransfer() settles the outcome. Failures outside that
 * path, such as an abort or a refused start, go through Fail(). The two callbacks can only tell
 * curl to stop, by returning 0, so they leave the reason in refusal_. The easy handle must leave
 * the multi handle before ReleaseTransfer() frees it.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/Log.h"
#include "engine/net/FileDownloadHandler.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TextureDownloadHandler.h"

namespace engine {
namespace {

// Folds only A to Z, whatever the locale, and the four-iterator std::equal makes names of
// different lengths unequal: "ETag" matches "etag" but not "etags".
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Searches from the back, so the last of several equal names wins. The view points into headers
// and is good only until that entry changes.
std::string_view FindHeader(const std::vector<WebRequest::Header>& headers, std::string_view name) {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (SameName(it->first, name)) return it->second;
    return {};
}

bool HasHeader(const std::vector<WebRequest::Header>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return SameName(h.first, name); });
}

}  // namespace

std::string_view ToString(WebRequestResult result) {
    switch (result) {
        case WebRequestResult::InProgress:
            return "InProgress";
        case WebRequestResult::Success:
            return "Success";
        case WebRequestResult::NetworkError:
            return "NetworkError";
        case WebRequestResult::HttpError:
            return "HttpError";
        case WebRequestResult::DataError:
            return "DataError";
        case WebRequestResult::Aborted:
            return "Aborted";
    }
    return "?";
}

WebRequest::WebRequest(Private, std::string method_, std::string url_)
    : method(std::move(method_)),
      url(std::move(url_)),
      downloadHandler(std::make_unique<MemoryDownloadHandler>()) {}

// HttpClient holds a reference for as long as the handle is attached to the multi handle, so what
// is freed here is already detached.
WebRequest::~WebRequest() {
    ReleaseTransfer();
}

// make_shared needs a public constructor; the Private tag steers callers here, because Send() and
// Abort() call shared_from_this() and need a shared owner.
std::shared_ptr<WebRequest> WebRequest::Create(std::string method, std::string url) {
    return std::make_shared<WebRequest>(Private{}, std::move(method), std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return Create("GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body,
                                             std::string_view contentType) {
    auto r = Create("POST", std::move(url));
    if (!body.empty() && !contentType.empty()) r->SetRequestHeader("Content-Type", std::string(contentType));
    r->body = std::move(body);
    return r;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
    auto r = Get(std::move(url));
    r->downloadHandler = std::make_unique<TextureDownloadHandler>();
    return r;
}

std::shared_ptr<WebRequest> WebRequest::DownloadToFile(std::string url, std::string targetPath) {
    auto r = Get(std::move(url));
    r->downloadHandler = std::make_unique<FileDownloadHandler>(std::move(targetPath));
    return r;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    for (auto& h : requestHeaders_)
        if (SameName(h.first, name)) {
            h.second = std::move(value);
            return;
        }
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

std::string_view WebRequest::GetRequestHeader(std::string_view name) const {
    return FindHeader(requestHeaders_, name);
}

std::string_view WebRequest::GetResponseHeader(std::string_view name) const {
    return FindHeader(responseHeaders_, name);
}

std::string_view WebRequest::text() const {
    return downloadHandler ? downloadHandler->text() : std::string_view{};
}

std::shared_ptr<Texture2D> WebRequest::texture() const {
    if (!ok()) return nullptr;
    auto* handler = dynamic_cast<TextureDownloadHandler*>(downloadHandler.get());
    return handler ? handler->texture() : nullptr;
}

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    // Covers -1 for no announced length and 0 for an announced empty body, and avoids dividing by
    // zero. With 512 of 2048 bytes in, the result below is 0.25.
    if (expected_ <= 0) return 0.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(received_) / static_cast<double>(expected_)));
}

std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = shared_from_this();
    if (sent_ || result_ != WebRequestResult::InProgress) {
        Log::Warning("WebRequest " + url + ": sent twice; the second send is ignored");
        return self;
    }
    sent_ = true;
    // Start() may fail the request on the spot, so result() can already be final when this
    // returns; the callbacks still wait for the next poll.
    HttpClient::Get().Start(self);
    return self;
}

void WebRequest::Abort() {
    auto self = shared_from_this();  // the client lets go of it here
    if (result_ == WebRequestResult::InProgress) {
        if (sent_) HttpClient::Get().Abort(*this);
        Fail(WebRequestResult::Aborted, "Request aborted");
    }
    // Also when it ended this frame but its callbacks have not run yet: they never will.
    if (!AsyncOperation::isDone()) Cancel();
}

void WebRequest::OnFinished(std::function<void(WebRequest&)> callback) {
    // The lambda holds a plain this and no shared pointer, which would make the request own
    // itself.
    OnCompleted([this, callback = std::move(callback)] { callback(*this); });
}

// Frees the curl handle first, then ends the download handler as incomplete. This also runs for
// requests that never began, so Finish(false) has to cope with a handler that was not opened.
void WebRequest::Fail(WebRequestResult result, std::string error) {
    ReleaseTransfer();
    result_ = result;
    error_ = std::move(error);
    if (downloadHandler) {
        std::string ignored;
        downloadHandler->Finish(false, &ignored);
    }
}

bool WebRequest::BeginTransfer(std::string* error) {
    if (!downloadHandler) downloadHandler = std::make_unique<MemoryDownloadHandler>();
    // Open() comes before the curl handle: if either fails, Start() calls Fail(), whose
    // Finish(false) removes a file opened here.
    if (!downloadHandler->Open(error)) return false;
    CURL* easy = curl_easy_init();
    if (!easy) {
        *error = "curl could not make a request handle";
        return false;
    }
    easy_ = easy;
    curlError_ = std::make_unique<char[]>(CURL_ERROR_SIZE);
    curlError_[0] = '\0';

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // curl writes into this buffer during the transfer, so it lives in the request and not on the
    // stack.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError_.get());
    // Signals for DNS time-outs do not mix with a game's threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same limit, so an answer cannot lead curl to file: or another scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "zombie-party");
    if (timeout > 0) {
        const double ms = std::min(timeout * 1000.0, static_cast<double>(std::numeric_limits<long>::max()));
        // At least 1, because 0 means no limit to curl: a timeout of 0.0004 s gives 0.4 ms, which
        // the cast cuts to 0.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(ms)));
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    // POST, PUT and PATCH count as having a body even when it is empty, so a size of 0 is set and
    // curl does not look for the data in its read callback.
    const bool hasBody = !body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else if (method != "GET" || hasBody) {
        // A body would otherwise turn a GET into a POST.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (hasBody) {
        // The size first, so that bodies with zero bytes in them are copied whole.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.data());
    }

    curl_slist* list = nullptr;
    // To curl, "Name:" with nothing after it removes a header, and "Name;" sends it with an empty
    // value.
    for (const auto& [name, value] : requestHeaders_)
        list = curl_slist_append(list, (name + (value.empty() ? ";" : ": " + value)).c_str());
    // curl would otherwise label any body as a form, and wait a second for "100 Continue" on large ones.
    if (hasBody && !HasHeader(requestHeaders_, "Content-Type"))
        list = curl_slist_append(list,
                                 body.empty() ? "Content-Type:" : "Content-Type: application/octet-stream");
    if (hasBody && !HasHeader(requestHeaders_, "Expect")) list = curl_slist_append(list, "Expect:");
    // curl does not copy the list, so it is kept until ReleaseTransfer().
    headerList_ = list;
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return true;
}

size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& r = *static_cast<WebRequest*>(self);
    const size_t n = size * count;
    std::string_view line = Trim(std::string_view(data, n));
    if (line.starts_with("HTTP/")) {
        // A new answer (after "100 Continue" or a redirect): its headers replace the previous ones.
        r.statusLine_ = std::string(line);
        r.responseHeaders_.clear();
        r.expected_ = -1;
        r.responseCode_ = 0;
        if (size_t space = line.find(' '); space != std::string_view::npos) {
            // "HTTP/1.1 404 Not Found" has its first space at index 8, so the three characters
            // from 9 on give 404.
            std::string_view code = line.substr(space + 1, 3);
            std::from_chars(code.data(), code.data() + code.size(), r.responseCode_);
        }
        return n;
    }
    const size_t colon = line.find(':');
    // The blank line that closes the headers ends up here.
    if (colon == std::string_view::npos) return n;
    std::string_view name = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
    r.responseHeaders_.emplace_back(std::string(name), std::string(value));
    if (SameName(name, "Content-Length")) {
        int64_t length = -1;
        // Text with no leading number leaves -1, the mark for an unknown length.
        std::from_chars(value.data(), value.data() + value.size(), length);
        r.expected_ = length;
        // Skipped bodies do not count: redirects being followed, and every answer to a HEAD.
        const bool skipped =
            r.method == "HEAD" || (r.followRedirects && r.responseCode_ >= 300 && r.responseCode_ < 400);
        // This is only the early exit: bodies without an announced length are caught by the
        // running count in OnBody().
        if (!skipped && length > 0 && static_cast<uint64_t>(length) > r.maxResponseBytes) {
            r.refusal_ = "answer of " + std::to_string(length) + " bytes is larger than the limit of " +
                         std::to_string(r.maxResponseBytes) + " bytes";
            return 0;  // stops the transfer before any of the body is read
        }
    }
    return n;
}

size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto& r = *static_cast<WebRequest*>(self);
    const size_t n = size * count;
    // Checked before the handler sees the chunk: with a limit of 10 and 8 received, 2 more bytes
    // pass and 3 are refused.
    if (r.received_ + n > r.maxResponseBytes) {
        r.refusal_ = "answer is larger than the limit of " + std::to_string(r.maxResponseBytes) + " bytes";
        return 0;
    }
    if (!r.downloadHandler->Receive(data, n, &r.refusal_)) {
        if (r.refusal_.empty()) r.refusal_ = "the download handler refused the answer";
        return 0;
    }
    r.received_ += n;
    return n;
}

void WebRequest::EndTransfer(int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    // The status has to be read before ReleaseTransfer(), since it lives in the easy handle.
    long status = 0;
    if (easy_ && curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
        responseCode_ = status;
    const std::string curlMessage = curlError_ && curlError_[0] ? curlError_.get() : curl_easy_strerror(code);
    ReleaseTransfer();

    std::string handlerError;
    if (code != CURLE_OK) {
        downloadHandler->Finish(false, &handlerError);
        // A transfer our callbacks stopped is ours to explain; any other is the network's.
        const bool refused = !refusal_.empty();
        result_ = refused ? WebRequestResult::DataError : WebRequestResult::NetworkError;
        error_ = refused ? refusal_ : curlMessage;
        return;
    }
    // A 3xx that was not followed counts as success here. From 400 up the handler gets
    // Finish(false), so a file download drops its temporary file and an image is not decoded.
    const bool httpOk = responseCode_ < 400;
    if (!downloadHandler->Finish(httpOk, &handlerError)) {
        result_ = WebRequestResult::DataError;
        error_ = handlerError.empty() ? "the download handler refused the answer" : handlerError;
        return;
    }
    if (!httpOk) {
        result_ = WebRequestResult::HttpError;
        error_ = statusLine_.empty() ? "HTTP " + std::to_string(responseCode_) : statusLine_;
        return;
    }
    result_ = WebRequestResult::Success;
    error_.clear();
}

// The list goes after the handle that refers to it. Nulling both pointers makes a second call do
// nothing, as when Fail() is followed by the destructor.
void WebRequest::ReleaseTransfer() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    easy_ = nullptr;
    if (headerList_) curl_slist_free_all(headerList_);
    headerList_ = nullptr;
}

}  // namespace engine
