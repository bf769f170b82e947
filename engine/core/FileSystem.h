#pragma once
// File helpers. Writes go to a temporary file that is renamed over the target, so a crash mid-write leaves
// the old file whole.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

class FileSystem {
public:
    // Returns an error text, empty on success.
    static std::string WriteAtomic(const std::string& path, const void* data, size_t size);
    static std::string WriteAtomic(const std::string& path, std::string_view text) {
        return WriteAtomic(path, text.data(), text.size());
    }
    // WriteAtomic on a writer thread while a window is open: flushing a file to disk can take longer than a
    // frame on a busy device. Inline (done called at once) in headless runs, which stay step-for-step
    // repeatable. Writes land in the order given; done gets the error text (empty on success) on the main
    // thread, at the start of a later frame. Reads and Exists of a path wait for its pending write.
    static void WriteAtomicInBackground(const std::string& path, std::vector<uint8_t> bytes,
                                        std::function<void(const std::string& error)> done = {});
    // Waits for every background write and runs their done callbacks (before reading files back, at exit).
    static void FinishWrites();
    // Background writes not yet landed.
    static size_t pendingWrites();

    static std::optional<std::vector<uint8_t>> ReadAll(const std::string& path, std::string* error = nullptr);
    static std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);
    static bool Exists(const std::string& path);
    static std::string Join(std::string_view a, std::string_view b);

    // Reads on a later frame (the shipped-data folder is read this way).
    static std::shared_ptr<FileReadOperation> ReadAsync(const std::string& path);
    static void ProcessPending();  // called by the frame loop
};

}  // namespace engine
