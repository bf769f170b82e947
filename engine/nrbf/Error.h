#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::nrbf {

// Every failure of reading or binding a stream: where it happened (byte offset) and in which record.
class Error : public std::runtime_error {
public:
    Error(size_t offset, std::string_view record, std::string_view message);

    size_t offset() const { return _offset; }
    const std::string& record() const { return _record; }

private:
    size_t _offset;
    std::string _record;
};

}  // namespace engine::nrbf
