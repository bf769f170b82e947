/*
 * Writes files by way of a temporary and a rename, and reads them back whole, with background
 * variants of both. A background write goes into one queue served by a single thread. Its result
 * comes back through a finished list, which the frame-begin hook empties to run the callbacks.
 * Deferred reads use no thread: they wait in a list of their own and are read inside a frame. The
 * read and existence checks first ask the writer about the path, so they see data that was queued
 * but not yet on disk.
 */
#include "engine/core/FileSystem.h"

#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Backends.h"
#include "engine/core/World.h"

namespace engine {
namespace fs = std::filesystem;

std::string FileSystem::WriteAtomic(const std::string& path, const void* data, size_t size) {
    // The temporary sits beside the target, since a rename replaces a file in one step only within
    // one file system.
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return "cannot open " + tmp + ": " + std::strerror(errno);
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The call stands left of && so that it runs even after an earlier failure; fclose in
    // particular must always release the handle.
    ok = std::fflush(f) == 0 && ok;
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // incomplete contents.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        return "cannot write " + tmp;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        // Saved before the cleanup, because std::remove may overwrite errno.
        std::string err = std::strerror(errno);
        std::remove(tmp.c_str());
        return "cannot replace " + path + ": " + err;
    }
    return {};
}

namespace {

// One thread writes every background file in turn; it drains its queue before the program ends.
class Writer {
public:
    struct Job {
        std::string path;
        std::vector<uint8_t> bytes;
        std::function<void(const std::string&)> done;
        std::string error;
    };

    static Writer& Get() {
        static Writer writer;
        return writer;
    }

    void Add(Job job) {
        std::lock_guard lock(mutex_);
        // The thread starts with the first job, so a program that never writes in the background
        // has none.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        queue_.push_back(std::move(job));
        ++pending_;
        wake_.notify_one();
    }

    bool Pending(const std::string& path) {
        std::lock_guard lock(mutex_);
        if (current_ == path) return true;
        for (const Job& j : queue_)
            if (j.path == path) return true;
        return false;
    }

    size_t pending() {
        std::lock_guard lock(mutex_);
        return pending_;
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

    // The finished jobs, for their callbacks on the main thread.
    std::vector<Job> TakeFinished() {
        std::lock_guard lock(mutex_);
        return std::exchange(finished_, {});
    }

    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and everything has landed
            Job job = std::move(queue_.front());
            queue_.pop_front();
            // Set before unlocking: the job has left the queue, and Pending must still find its
            // path while the write runs.
            current_ = job.path;
            lock.unlock();
            job.error = FileSystem::WriteAtomic(job.path, job.bytes.data(), job.bytes.size());
            job.bytes.clear();
            lock.lock();
            current_.clear();
            // Stored before the count drops, so once Wait returns, TakeFinished can hand over the
            // callback of each job it waited for. With two jobs queued, pending_ goes 2, 1, 0 and
            // waiters wake only at 0.
            if (job.done) finished_.push_back(std::move(job));
            --pending_;
            if (pending_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    std::vector<Job> finished_;
    std::string current_;
    size_t pending_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// The list is taken out under the lock but the callbacks run without it, so a callback can queue
// another write.
void RunFinishedWrites() {
    for (Writer::Job& job : Writer::Get().TakeFinished()) job.done(job.error);
}

void HookWrites() {
    static bool hooked = [] {
        World::Get().onFrameBegin.Add([] { RunFinishedWrites(); });
        World::Get().onReset.Add([] { FileSystem::FinishWrites(); });
        return true;
    }();
    (void)hooked;
}

}  // namespace

void FileSystem::WriteAtomicInBackground(const std::string& path, std::vector<uint8_t> bytes,
                                         std::function<void(const std::string& error)> done) {
    if (Backends::headless) {
        std::string error = WriteAtomic(path, bytes.data(), bytes.size());
        if (done) done(error);
        return;
    }
    HookWrites();
    Writer::Get().Add({path, std::move(bytes), std::move(done), {}});
}

void FileSystem::FinishWrites() {
    Writer::Get().Wait();
    RunFinishedWrites();
}

size_t FileSystem::pendingWrites() {
    return Writer::Get().pending();
}

std::optional<std::vector<uint8_t>> FileSystem::ReadAll(const std::string& path, std::string* error) {
    // Waits for the whole queue, not just this path. Paths are compared as text, so "a/b" does not
    // match "./a/b".
    if (Writer::Get().Pending(path)) Writer::Get().Wait();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    // An empty file gives an empty vector; nullopt means failure.
    return bytes;
}

std::optional<std::string> FileSystem::ReadText(const std::string& path, std::string* error) {
    auto bytes = ReadAll(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileSystem::Exists(const std::string& path) {
    if (Writer::Get().Pending(path)) Writer::Get().Wait();
    std::error_code ec;
    // The error_code form returns false on failure instead of throwing; a directory also gives
    // false.
    return fs::is_regular_file(path, ec);
}

std::string FileSystem::Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    // An absolute b replaces a: "data" and "/x" give "/x", while "data" and "x" give "data/x".
    return (fs::path(a) / fs::path(b)).string();
}

namespace {
std::vector<std::shared_ptr<FileReadOperation>>& pending() {
    static std::vector<std::shared_ptr<FileReadOperation>> p;
    static bool hooked = [] {
        World::Get().onFrameBegin.Add([] { FileSystem::ProcessPending(); });
        // A reset drops requests still in the list without completing them.
        World::Get().onReset.Add([] { pending().clear(); });
        return true;
    }();
    (void)hooked;
    return p;
}
}  // namespace

std::shared_ptr<FileReadOperation> FileSystem::ReadAsync(const std::string& path) {
    auto op = std::make_shared<FileReadOperation>();
    op->path = path;
    pending().push_back(op);
    return op;
}

void FileSystem::ProcessPending() {
    // Taken out first, so a read requested during Complete joins a new list for the next call and
    // does not disturb this loop.
    auto ops = std::move(pending());
    pending().clear();
    for (auto& op : ops) {
        std::string error;
        if (auto bytes = ReadAll(op->path, &error))
            op->bytes = std::move(*bytes);
        else
            op->error = error;
        op->Complete();
    }
}

}  // namespace engine
