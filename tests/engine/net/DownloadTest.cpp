// Downloads into files and into textures.
#include <gmock/gmock.h>

#include <filesystem>

#include "NetFixture.h"
#include "engine/core/FileSystem.h"
#include "engine/net/FileDownloadHandler.h"
#include "engine/render/Texture2D.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class Downloads : public NetTest {
protected:
    // Lies in a subfolder of the data folder, so a test that wants an old file in place makes that
    // folder first, and MissingFolderIsMade leaves it to the download.
    std::string Target(const char* name = "data.bin") { return (dataDir / "CrossPromoData" / name).string(); }
    // A file that cannot be read gives "<missing>", which keeps it apart from an empty file in the
    // comparisons.
    static std::string Read(const std::string& path) {
        return FileSystem::ReadText(path).value_or("<missing>");
    }
};

TEST_F(Downloads, WholeBodyReplacesTheTarget) {
    const std::string target = Target();
    fs::create_directories(fs::path(target).parent_path());
    // The old content is 9 bytes and the new one 70000, so a target left alone or merely appended
    // to would not match below.
    ASSERT_EQ(FileSystem::WriteAtomic(target, "old image"), "");
    auto request = WebRequest::DownloadToFile(server.Url("/bytes?n=70000"), target);
    request->Send();
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(Read(target), std::string(70000, 'x'));
    // The body is collected in a file beside the target with ".tmp" added, which must be gone once
    // the target has been replaced.
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    EXPECT_EQ(request->text(), "");  // nothing kept in memory
}

TEST_F(Downloads, MissingFolderIsMade) {
    const std::string target = Target("fresh.bin");
    auto request = WebRequest::DownloadToFile(server.Url("/png"), target);
    request->Send();
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(Read(target), std::string(png.begin(), png.end()));
}

TEST_F(Downloads, FailedDownloadKeepsTheOldFile) {
    RefusingPort refusing;
    struct Case {
        std::string url;
        size_t limit;
        WebRequestResult result;
    };
    // Four points of failure: a complete answer with an error status, a connection closed after
    // 100 of 1000 bytes, a stream of 100000 bytes cut off at the limit of 50000, and a port that
    // accepts no connection. In the middle two, body bytes have already arrived when the request
    // fails.
    const Case cases[] = {
        {server.Url("/status/404"), 1 << 20, WebRequestResult::HttpError},
        {server.Url("/truncated"), 1 << 20, WebRequestResult::NetworkError},
        {server.Url("/stream?n=100000"), 50000, WebRequestResult::DataError},
        {refusing.Url("/png"), 1 << 20, WebRequestResult::NetworkError},
    };
    const std::string target = Target();
    fs::create_directories(fs::path(target).parent_path());
    for (const Case& c : cases) {
        // Written anew for each case, so that no case is judged by what an earlier one left
        // behind.
        ASSERT_EQ(FileSystem::WriteAtomic(target, "old image"), "");
        auto request = WebRequest::DownloadToFile(c.url, target);
        request->maxResponseBytes = c.limit;
        request->Send();
        ASSERT_TRUE(RunUntilDone(request)) << c.url;
        EXPECT_EQ(request->result(), c.result) << c.url << ": " << request->error();
        EXPECT_EQ(Read(target), "old image") << c.url;
        EXPECT_FALSE(fs::exists(target + ".tmp")) << c.url;
    }
}

TEST_F(Downloads, UnwritableTargetIsADataError) {
    // A regular file stands where the download needs a folder, so "plain-file/data.bin" can be
    // neither created nor opened, whatever rights the test runs with.
    ASSERT_EQ(FileSystem::WriteAtomic((dataDir / "plain-file").string(), "x"), "");
    bool finished = false;
    auto request =
        WebRequest::DownloadToFile(server.Url("/png"), (dataDir / "plain-file" / "data.bin").string());
    request->OnFinished([&](WebRequest&) { finished = true; });
    request->Send();
    EXPECT_FALSE(finished);  // even a request refused at once ends on a later frame, like every other
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_TRUE(finished);
    EXPECT_EQ(request->result(), WebRequestResult::DataError);
    EXPECT_THAT(request->error(), ::testing::HasSubstr("cannot open"));
}

TEST_F(Downloads, TextureDecodesOrFails) {
    auto image = WebRequest::GetTexture(server.Url("/png"));
    auto garbage = WebRequest::GetTexture(server.Url("/garbage"));
    auto missing = WebRequest::GetTexture(server.Url("/status/404"));
    // Goes through pointers to the shared pointers, which avoids copying them; the three requests
    // then run side by side.
    for (auto* r : {&image, &garbage, &missing}) (*r)->Send();
    ASSERT_TRUE(RunUntil([&] { return image->isDone() && garbage->isDone() && missing->isDone(); }));

    ASSERT_EQ(image->result(), WebRequestResult::Success) << image->error();
    auto texture = image->texture();
    // Stops the test here on a null texture, since the lines below dereference it.
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    // These are the pixels NetTest::SetUp painted: red at (0, 0), white at the opposite corner (2,
    // 1), black elsewhere. An image decoded upside down or mirrored would put the red pixel in
    // another place.
    EXPECT_EQ(texture->GetPixel(0, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(texture->GetPixel(2, 1), Color::White());
    EXPECT_EQ(texture->GetPixel(1, 0), Color::Black());

    // The route answers with status 200 and an image content type, so the exchange itself succeeds
    // and it is the decoding that turns the result into a DataError.
    EXPECT_EQ(garbage->result(), WebRequestResult::DataError);
    EXPECT_THAT(garbage->error(), ::testing::HasSubstr("does not decode"));
    EXPECT_FALSE(garbage->texture());

    EXPECT_EQ(missing->result(), WebRequestResult::HttpError);
    EXPECT_FALSE(missing->texture());
}

}  // namespace
