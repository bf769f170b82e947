#pragma once
// Where the body of a web request goes while it arrives. The request calls Open when it is sent, Receive for
// each piece of the body (the size limit is checked before), then Finish exactly once: `complete` is true when
// the whole body arrived with a status below 400. A handler stops its transfer by returning false, never by
// aborting the request (it runs inside curl's work).
#include <string>
#include <string_view>

namespace engine {

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    // False with *error set refuses to start the request (a data error).
    virtual bool Open(std::string* /*error*/) { return true; }
    // False with *error set stops the transfer (a data error).
    virtual bool Receive(const char* data, size_t size, std::string* error) = 0;
    // False with *error set turns a complete transfer into a data error (an image that does not decode).
    virtual bool Finish(bool complete, std::string* error) = 0;

    // The body kept in memory, when this handler keeps one.
    virtual std::string_view text() const { return {}; }
};

// Keeps the body in memory; an error answer's body stays readable too.
class MemoryDownloadHandler : public DownloadHandler {
public:
    bool Receive(const char* data, size_t size, std::string*) override {
        data_.append(data, size);
        return true;
    }
    bool Finish(bool, std::string*) override { return true; }
    std::string_view text() const override { return data_; }
    std::string& data() { return data_; }

private:
    std::string data_;
};

}  // namespace engine
