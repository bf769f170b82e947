/*
 * Sets up the loopback server with its routes and steps the engine while requests run. SetUp
 * encodes the test image and registers the routes before it starts the server, because the
 * handlers run on server threads and read the image and the slow counter from there. RunUntil
 * drives the other side: it steps frames on the test thread until a condition holds or real time
 * runs out. TearDown ends the engine's requests before it stops the server.
 */
#include "NetFixture.h"

#include "engine/render/Texture2D.h"

void NetTest::SetUp() {
    EngineTest::SetUp();
    engine::Texture2D image(3, 2, engine::Color::Black());
    image.SetPixel(0, 0, engine::Color{1, 0, 0, 1});
    image.SetPixel(2, 1, engine::Color::White());
    png = image.EncodeToPNG();

    auto& http = server.http();
    // Shared by the four methods. A header the request did not carry is echoed as an empty value,
    // which is how the tests see that none was sent.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Method", req.method);
        res.set_header("X-Got-Token", req.get_header_value("Nubrisk-Token"));
        res.set_header("X-Got-Content-Type", req.get_header_value("Content-Type"));
        res.set_content(req.body, "application/octet-stream");
    };
    http.Get("/echo", echo);
    http.Post("/echo", echo);
    http.Put("/echo", echo);
    http.Delete("/echo", echo);
    http.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // The pattern admits digits only, so the conversion gets a number: "/status/404" gives
        // status 404 and the body "status 404".
        res.status = std::stoi(req.matches[1]);
        res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    http.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
        // Counted before the wait, so a test can tell that its request is being handled while the
        // answer is still to come.
        ++slowArrived;
        // Waits through the server and not with a plain sleep, so that stopping the server also
        // ends the wait.
        server.Sleep(std::stod(req.get_param_value("s")));
        res.set_content("late", "text/plain");
    });
    http.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
                // The 100 bytes go out at offset 0; if the provider is asked again, it gives up
                // without sending more.
                if (offset > 0) return false;
                sink.write(std::string(100, 'y').data(), 100);
                return false;  // httplib closes the connection short of the announced length
            });
    });
    http.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "application/octet-stream");
    });
    http.Get("/stream", [](const httplib::Request& req, httplib::Response& res) {
        const size_t total = std::stoul(req.get_param_value("n"));
        res.set_chunked_content_provider("application/octet-stream",
                                         [total](size_t offset, httplib::DataSink& sink) {
                                             // Sends pieces of at most 4096 bytes. For n=5000 the
                                             // first call sends 4096 and the second, at offset
                                             // 4096, the remaining 904; 4096 + 904 reaches the
                                             // total, so it marks the end.
                                             const size_t n = std::min<size_t>(4096, total - offset);
                                             sink.write(std::string(n, 'x').data(), n);
                                             if (offset + n >= total) sink.done();
                                             return true;
                                         });
    });
    http.Get("/png", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    http.Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
        // Starts like a PNG signature and is labelled as one, so that neither the type nor the
        // first bytes give it away before decoding.
        res.set_content("\x89PNG this is not an image at all", "image/png");
    });
    http.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Only-On-Redirect", "1");
        res.set_redirect("/echo");
    });
    server.Start();
}

void NetTest::TearDown() {
    EngineTest::TearDown();  // aborts what is still in flight
    server.Stop();
}

bool NetTest::RunUntil(const std::function<bool()>& done, double seconds) {
    // Uses the steady clock, so a change of the system time cannot shorten or stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline: one that already holds returns true without a
    // frame, and one met by the last frame still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frames(1);
        // Frames alone could spin through faster than the server can answer; the pause gives its
        // threads real time.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}
