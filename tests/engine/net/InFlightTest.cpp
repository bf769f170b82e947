// Requests in flight: many at once, aborted, dropped by a world reset, awaited by routines.
#include <gmock/gmock.h>

#include <filesystem>

#include "NetFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

// Has no behaviour of its own; the routine test needs a live component to call StartRoutine on.
struct Host : Component {};

class InFlight : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        World::Get().scenes().CreateScene("Net");
        host = Entity::Create("Host")->AddComponent<Host>();
    }
    Host* host = nullptr;
};

TEST_F(InFlight, ManyAtOnceAllEndWithTheirOwnAnswers) {
    constexpr int kCount = 100;
    std::vector<std::shared_ptr<WebRequest>> requests;
    int finished = 0;
    for (int i = 0; i < kCount; ++i) {
        // Each body is different, so an answer handed to the wrong request shows up in the text
        // check below: request 42 must read back "request 42".
        auto r = WebRequest::Post(server.Url("/echo"), "request " + std::to_string(i), "text/plain");
        r->OnFinished([&finished](WebRequest&) { ++finished; });
        requests.push_back(r->Send());
    }
    // No frame has run since the first Send, so the count must still be the full 100 even if the
    // server has already answered some.
    EXPECT_EQ(HttpClient::Get().inFlight(), static_cast<size_t>(kCount));
    ASSERT_TRUE(RunUntil([&] { return finished == kCount; }, 20));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(requests[i]->result(), WebRequestResult::Success) << i << ": " << requests[i]->error();
        EXPECT_EQ(requests[i]->text(), "request " + std::to_string(i));
    }
    EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
}

// What a headless frame waits for: every request in flight has ended, and its callback comes with the next
// poll, whatever the server's pace; a request past its own time-out is not waited on any longer.
TEST_F(InFlight, AHeadlessFrameWaitsUntilEveryRequestInFlightHasEnded) {
    struct Case {
        const char* path;
        // A value of 0 sets no limit: the first case is answered after 0.3 s and still has to
        // succeed. In the third, the limit of 0.3 runs out long before the 30 s answer, which ends
        // the request as a NetworkError.
        double timeout;
        WebRequestResult result;
    };
    const Case cases[] = {
        {"/slow?s=0.3", 0, WebRequestResult::Success},
        {"/slow?s=0.3", 5, WebRequestResult::Success},
        {"/slow?s=30", 0.3, WebRequestResult::NetworkError},
        {"/echo", 0, WebRequestResult::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int called = 0;
        auto request = WebRequest::Get(server.Url(c.path));
        request->timeout = c.timeout;
        request->OnFinished([&called](WebRequest&) { ++called; });
        request->Send();
        // Waiting and polling are called separately, in place of a whole frame, so the test can
        // look between them: the count is 0 after the wait and 1 after the poll.
        HttpClient::Get().WaitForInFlight();
        EXPECT_EQ(called, 0) << "callbacks keep to the frame";
        HttpClient::Get().Poll();
        EXPECT_EQ(called, 1);
        EXPECT_EQ(request->result(), c.result) << request->error();
        EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
    }
    // A request without a time-out is waited for only up to the cap.
    auto hanging = WebRequest::Get(server.Url("/slow?s=30"))->Send();
    // The answer is 30 s away, so the wait has to give up at 0.2 s, and the poll after it must
    // leave the request open.
    HttpClient::Get().WaitForInFlight(0.2);
    HttpClient::Get().Poll();
    EXPECT_FALSE(hanging->isDone());
    hanging->Abort();
}

TEST_F(InFlight, AbortEndsAtOnceWithoutCallbacks) {
    bool called = false;
    auto slow = WebRequest::Get(server.Url("/slow?s=10"));
    slow->OnFinished([&](WebRequest&) { called = true; });
    slow->Send();
    auto other = WebRequest::Get(server.Url("/echo"))->Send();
    // Once the route has counted the request, the abort hits one the server is already answering,
    // not one still waiting to go out.
    ASSERT_TRUE(RunUntil([&] { return slowArrived == 1; }));

    slow->Abort();
    EXPECT_TRUE(slow->isDone());
    EXPECT_EQ(slow->result(), WebRequestResult::Aborted);
    EXPECT_EQ(slow->error(), "Request aborted");
    slow->Abort();                                          // twice is harmless
    slow->OnFinished([&](WebRequest&) { called = true; });  // nor do callbacks added afterwards run
    ASSERT_TRUE(RunUntilDone(other));
    EXPECT_EQ(other->result(), WebRequestResult::Success);
    // Extra frames give a callback that was wrongly kept the chance to run before the check.
    Frames(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
}

TEST_F(InFlight, AbortBeforeSendingNeverSends) {
    auto request = WebRequest::Get(server.Url("/slow?s=10"));
    request->Abort();
    // Sending after an abort must do nothing; slowArrived staying 0 over five frames shows that
    // the server never saw the request.
    request->Send();
    Frames(5);
    EXPECT_EQ(request->result(), WebRequestResult::Aborted);
    EXPECT_EQ(slowArrived, 0);
}

TEST_F(InFlight, AbortInAnotherRequestsCallbackDropsItsCallbacks) {
    // Both end in the same poll; the first one's callback aborts the second before its callbacks run.
    auto first = WebRequest::Get(server.Url("/echo"));
    auto second = WebRequest::Get(server.Url("/echo"));
    int secondCalls = 0, firstCalls = 0;
    // The lambdas capture the pointers by reference, so the two requests do not keep each other
    // alive through their callbacks.
    first->OnFinished([&](WebRequest&) {
        ++firstCalls;
        second->Abort();
    });
    second->OnFinished([&](WebRequest&) {
        ++secondCalls;
        first->Abort();
    });
    first->Send();
    second->Send();
    ASSERT_TRUE(RunUntil([&] { return firstCalls + secondCalls > 0; }));
    Frames(5);
    // Either request may end first, so the sum is checked: 1 + 0 or 0 + 1 is right, while 2 would
    // mean the abort came without dropping the other's callback.
    EXPECT_EQ(firstCalls + secondCalls, 1);
}

TEST_F(InFlight, AbortedDownloadLeavesNoTemporaryFile) {
    const std::string target = (dataDir / "promo.bin").string();
    // The old content lets the last check prove that an aborted download leaves the target
    // untouched. WriteAtomic returns an empty string on success.
    ASSERT_EQ(FileSystem::WriteAtomic(target, "old image"), "");
    auto request = WebRequest::DownloadToFile(server.Url("/slow?s=10"), target)->Send();
    ASSERT_TRUE(RunUntil([&] { return slowArrived == 1; }));
    // The temporary file has to be seen here first, or its absence after the abort would prove
    // nothing. No frame runs in between, so Abort itself must remove it.
    EXPECT_TRUE(std::filesystem::exists(target + ".tmp"));
    request->Abort();
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    EXPECT_EQ(FileSystem::ReadText(target).value_or(""), "old image");
}

TEST_F(InFlight, WorldResetDropsEveryRequestCleanly) {
    int called = 0;
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 5; ++i) {
        auto r = WebRequest::Get(server.Url("/slow?s=10"));
        r->OnFinished([&](WebRequest&) { ++called; });
        requests.push_back(r->Send());
    }
    ASSERT_TRUE(RunUntil([&] { return slowArrived == 5; }));
    World::Reset();
    EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
    // The vector's shared pointers keep the requests alive past the reset, so their final state
    // can still be read.
    for (auto& r : requests) {
        EXPECT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), WebRequestResult::Aborted);
    }
    // The client works after a reset, over new connections.
    World::Get().scenes().CreateScene("Net");
    auto after = WebRequest::Get(server.Url("/echo"))->Send();
    ASSERT_TRUE(RunUntilDone(after));
    EXPECT_EQ(after->result(), WebRequestResult::Success);
    // Checked last, after the frames spent on the new request, so a late callback from a dropped
    // one would be counted.
    EXPECT_EQ(called, 0);
}

// The url is taken by value because the caller passes a temporary: a reference would dangle once
// the routine resumes in a later frame. The vector behind seen must outlive the routine.
Routine FetchTwice(std::string url, std::vector<std::string>* seen) {
    auto first = WebRequest::Post(url, "one");
    co_await first->Send();
    seen->push_back(std::string(first->text()));
    auto second = WebRequest::Post(url, "two");
    second->Send();
    // Awaits the request itself after a separate Send, where the first half awaits what Send
    // returns; both forms must work.
    co_await second;
    seen->push_back(std::string(second->text()) + " " + std::string(ToString(second->result())));
}

TEST_F(InFlight, RoutineWaitsForTheRequest) {
    std::vector<std::string> seen;
    auto handle = host->StartRoutine(FetchTwice(server.Url("/echo"), &seen));
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(RunUntil([&] { return !Routines::Get().IsRunning(handle); }));
    EXPECT_THAT(seen, ::testing::ElementsAre("one", "two Success"));
}

// The pattern for owners: the request is kept while it runs and aborted when the owner goes.
struct Fetcher : Component {
    std::shared_ptr<WebRequest> request;
    // Points to a flag owned by the test and must be set before Fetch, since the callback writes
    // through it unchecked.
    bool* finished = nullptr;
    // The callback in Fetch holds a raw this, so the abort here is what keeps it from running on a
    // destroyed component. The null check covers an owner that never fetched.
    void OnDestroy() override {
        if (request) request->Abort();
    }
    void Fetch(const std::string& url) {
        request = WebRequest::Get(url)->Send();
        request->OnFinished([this](WebRequest&) { *finished = true; });  // safe: never runs once aborted
    }
};

TEST_F(InFlight, OwnerGoingAwayAbortsItsRequest) {
    bool finished = false;
    auto* fetcher = Entity::Create("Fetcher")->AddComponent<Fetcher>();
    fetcher->finished = &finished;
    fetcher->Fetch(server.Url("/slow?s=10"));
    // This copy keeps the request readable after the component, and its own pointer with it, is
    // gone.
    std::shared_ptr<WebRequest> request = fetcher->request;
    ASSERT_TRUE(RunUntil([&] { return slowArrived == 1; }));
    Entity::Destroy(&fetcher->entity());
    Frames(3);
    EXPECT_EQ(request->result(), WebRequestResult::Aborted);
    EXPECT_FALSE(finished);
    EXPECT_EQ(HttpClient::Get().inFlight(), 0u);
}

}  // namespace
