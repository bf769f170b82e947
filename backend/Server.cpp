#include "backend/Server.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/HttpServer.h"
#include "backend/Log.h"
#include "backend/Records.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Request paths, as the shipped GameInfo names them.
constexpr const char* PLAYER_AUTH = "/player/auth";
constexpr const char* REMOTE_CONFIG = "/rc/config";
constexpr const char* NEWEST_BUILD = "/rc/build";
constexpr const char* TRACKING_EVENTS = "/tracking/events";
constexpr const char* TRACKING_CONNECT = "/tracking/connect";
constexpr const char* PROMO_FETCH = "/player/promo/fetch/v2";
constexpr const char* PUSH_REGISTRATION = "/player/push/registration";
constexpr const char* TOKEN_HEADER = "Nubrisk-Token";
// Seconds a client is asked to wait after a 503.
constexpr int RETRY_AFTER_S = 10;

// An answer in the form of ResponseData (with the status repeated, so a log of the body alone is readable).
void Answer(HttpResponse& res, int status, const std::string& message) {
    AnswerJson(res, status, message);
}

// Compares without stopping at the first difference, so answer times tell nothing about the token.
bool SameToken(const std::string& given, const std::string& expected) {
    if (expected.empty()) return false;
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        diff |=
            static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i % expected.size()]);
    return diff == 0;
}

}  // namespace

struct Server::Impl {
    Store& store;
    ServerSettings settings;
    Router http;
    std::string publicUrl;
    Dashboard dashboard;
    HttpServer server;

    static ServerSettings WithDashboardCookie(ServerSettings set) {
        set.dashboard.secureCookie = set.publicUrl.starts_with("https://");
        return set;
    }

    Impl(Store& s, ServerSettings set)
        : store(s),
          settings(WithDashboardCookie(std::move(set))),
          dashboard(s, settings.dashboard),
          server(settings.host, settings.port, settings.limits,
                 [this](HttpRequest& req, HttpResponse& res) { Serve(req, res); }) {}

    // Every request: its route, then one log line when it was refused (the path and why, never the headers:
    // the token is one of them).
    void Serve(HttpRequest& req, HttpResponse& res) {
        http.Dispatch(req, res);
        if (res.status < 400 || !refusalLog.Take()) return;
        std::string why = !res.get_header_value("Content-Type").starts_with("application/json") ? ""
                          : res.body.size() < 300                                               ? res.body
                                                  : res.body.substr(0, 300);
        Log("{} {} -> {} {}", req.method, req.path.substr(0, 200), res.status, why);
    }

    // At most PER_SECOND refusal lines a second (a flood of bad requests must not fill the disk); the lines
    // left out are counted in the next one.
    class RefusalLog {
    public:
        bool Take() {
            std::lock_guard lock(mutex_);
            const int64_t second = NowMs() / 1000;
            if (second != second_) {
                if (skipped_ > 0) Log("({} more refused requests not logged)", skipped_);
                second_ = second;
                lines_ = 0;
                skipped_ = 0;
            }
            if (lines_ < PER_SECOND) {
                ++lines_;
                return true;
            }
            ++skipped_;
            return false;
        }

    private:
        static constexpr int PER_SECOND = 20;
        std::mutex mutex_;
        int64_t second_ = 0;
        int lines_ = 0;
        int64_t skipped_ = 0;
    };
    RefusalLog refusalLog;
    using ApiHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

    // A POST of the app's API: token first, then the handler; bad bodies answer 400, store failures 500.
    void Api(const char* path, ApiHandler handler) {
        http.Post(path,
                  [this, path, handler = std::move(handler)](const HttpRequest& req, HttpResponse& res) {
                      if (!req.has_header(TOKEN_HEADER))
                          return Answer(res, 401, "the Nubrisk-Token header is missing");
                      if (!SameToken(req.get_header_value(TOKEN_HEADER), settings.token))
                          return Answer(res, 403, "the Nubrisk-Token header is wrong");
                      Guarded(path, req, res, handler);
                  });
    }

    void Guarded(const char* path, const HttpRequest& req, HttpResponse& res, const ApiHandler& handler) {
        try {
            handler(req, res);
        } catch (const BadRequest& e) {
            Answer(res, 400, e.what());
        } catch (const StoreError& e) {
            // Busy or unreachable for now (every store wait is bounded): the app keeps what it sent and
            // tries again at its next count-down.
            Log("{} failed: {}", path, e.what());
            res.set_header("Retry-After", std::to_string(RETRY_AFTER_S));
            Answer(res, 503, "the store is busy; try again later");
        } catch (const std::exception& e) {
            Log("{} failed: {}", path, e.what());
            Answer(res, 500, "internal error");
        }
    }

    std::string ConfigUrl(const std::string& cfgId) const { return publicUrl + "configs/" + cfgId + ".json"; }
    // "promo/<kind>/<campaignId>?device=<nbUid, percent-encoded>" under the public address.
    std::string PromoLink(const char* kind, const std::string& campaignId, const std::string& nbUid) const {
        std::string device;
        for (unsigned char ch : nbUid) {
            if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~')
                device += static_cast<char>(ch);
            else
                device += fmt::format("%{:02X}", ch);
        }
        return fmt::format("{}promo/{}/{}?device={}", publicUrl, kind, campaignId, device);
    }

    // The cfgId when `url` is the address of one of this backend's configuration files.
    std::optional<std::string> OwnConfig(const std::string& url) const {
        std::string prefix = publicUrl + "configs/";
        if (!url.starts_with(prefix) || !url.ends_with(".json")) return std::nullopt;
        std::string cfgId = url.substr(prefix.size(), url.size() - prefix.size() - 5);
        if (!IsSafeName(cfgId)) return std::nullopt;
        return cfgId;
    }

    void ServeConfig(const std::string& cfgId, HttpResponse& res) {
        auto body = store.ConfigBody(cfgId);
        if (!body) return Answer(res, 404, fmt::format("no configuration {}", cfgId));
        res.set_content(*body, "application/json");
    }

    void Routes() {
        Api(PLAYER_AUTH, [this](const HttpRequest& req, HttpResponse& res) {
            AuthenInfo info = ReadAuthenInfo(req.body);
            // The app splits this answer at ':' after dropping braces and quotes: exactly one member.
            res.set_content(Json{{"nbuid", store.UserFor(info.device)}}.dump(), "application/json");
        });
        Api(REMOTE_CONFIG, [this](const HttpRequest& req, HttpResponse& res) {
            RemoteConfigRequestInfo info = ReadRemoteConfigRequestInfo(req.body);
            auto publication = store.ConfigFor(info.bundleId, info.buildNumber);
            // Nothing published for this app and build: an address-less answer makes the app use its shipped
            // default configuration.
            Answer(res, 200, publication ? ConfigUrl(publication->cfgId) : "");
        });
        Api(NEWEST_BUILD, [this](const HttpRequest& req, HttpResponse& res) {
            ReadVersionData(req.body);
            auto build = store.NewestBuild();
            Answer(res, 200, build ? std::to_string(*build) : "");
        });
        Api(TRACKING_EVENTS, [this](const HttpRequest& req, HttpResponse& res) {
            TrackingMessage message = ReadTrackingMessage(req.body);
            // Bad events can never be stored: the good ones are, and the answer says how many were refused
            // (a 400 would make the app drop the good ones with them).
            if (!message.refused.empty())
                Log("/tracking/events: {} of {} events refused, the first: {}", message.refused.size(),
                    message.refused.size() + message.subMessages.size(), message.refused.front());
            StoredBatch stored;
            if (!message.subMessages.empty()) stored = store.StoreBatch(message.nbUid, message.subMessages);
            // Events stored before (a resend whose first answer never arrived) are delivered all the same.
            res.set_content(Json{{"status", 200},
                                 {"message", fmt::format("{} events delivered", message.subMessages.size())},
                                 {"batch", stored.batch},
                                 {"stored", stored.stored},
                                 {"duplicates", stored.duplicates},
                                 {"refused", message.refused.size()}}
                                .dump(),
                            "application/json");
        });
        Api(TRACKING_CONNECT, [](const HttpRequest&, HttpResponse& res) { Answer(res, 200, "connected"); });
        Api(PROMO_FETCH, [this](const HttpRequest& req, HttpResponse& res) {
            CrossPromoRequest request = ReadCrossPromoRequest(req.body);
            Json list = Json::array();
            for (const Campaign& c : store.Campaigns()) {
                if (c.bundleId == request.bundleId) continue;  // an app is never promoted inside itself
                list.push_back(
                    {{"imageLink", c.hasImage ? publicUrl + "promo/images/" + c.campaignId + ".png" : ""},
                     {"clickedLink", c.clickedLink.empty() ? PromoLink("click", c.campaignId, request.nbUid)
                                                           : c.clickedLink},
                     {"name", c.name},
                     {"impressionLink", c.impressionLink.empty()
                                            ? PromoLink("impression", c.campaignId, request.nbUid)
                                            : c.impressionLink},
                     {"campaignId", c.campaignId},
                     {"bundleId", c.bundleId},
                     {"appId", c.appId},
                     {"resolution", c.resolution}});
            }
            res.set_content(list.dump(), "application/json");
        });
        Api(PUSH_REGISTRATION, [this](const HttpRequest& req, HttpResponse& res) {
            store.RegisterPush(ReadPushRegisterParams(req.body));
            Answer(res, 200, "registered");
        });

        // Plain GETs without the token: the app downloads these files without headers.
        http.Get(R"(/configs/([^/]+)\.json)", [this](const HttpRequest& req, HttpResponse& res) {
            Guarded("configs", req, res, [&](const HttpRequest&, HttpResponse&) {
                std::string cfgId = req.matches[1];
                if (!IsSafeName(cfgId)) return Answer(res, 400, "not a configuration name");
                ServeConfig(cfgId, res);
            });
        });
        // The proxy serves only this backend's own configuration files, from the store: it never fetches
        // anything from another host. httplib decodes the query once, so the address may come raw or encoded.
        http.Get("/game/proxy", [this](const HttpRequest& req, HttpResponse& res) {
            Guarded("game/proxy", req, res, [&](const HttpRequest&, HttpResponse&) {
                if (!req.has_param("link")) return Answer(res, 400, "the link parameter is missing");
                std::string link = req.get_param_value("link");
                if (link.empty()) return Answer(res, 400, "the link parameter is empty");
                auto cfgId = OwnConfig(link);
                if (!cfgId)
                    return Answer(res, 403, "the proxy serves only this backend's configuration files");
                ServeConfig(*cfgId, res);
            });
        });
        http.Get(R"(/promo/images/([^/]+)\.png)", [this](const HttpRequest& req, HttpResponse& res) {
            Guarded("promo/images", req, res, [&](const HttpRequest&, HttpResponse&) {
                std::string campaignId = req.matches[1];
                if (!IsSafeName(campaignId)) return Answer(res, 400, "not a campaign name");
                auto image = store.CampaignImage(campaignId);
                if (!image) return Answer(res, 404, fmt::format("no image for campaign {}", campaignId));
                res.set_content(*image, "image/png");
            });
        });

        // The links of the campaign tiles (unless its file names links of its own): each call counts one impression or click of the campaign by the
        // device. Plain GETs without the token, like the images.
        for (auto [path, action] : {std::pair{"promo/impression", PromoAction::Impression},
                                    std::pair{"promo/click", PromoAction::Click}}) {
            http.Get(fmt::format(R"(/{}/([^/]+))", path),
                     [this, path, action](const HttpRequest& req, HttpResponse& res) {
                         Guarded(path, req, res, [&](const HttpRequest&, HttpResponse&) {
                             std::string campaignId = req.matches[1];
                             if (!IsSafeName(campaignId)) return Answer(res, 400, "not a campaign name");
                             std::string device = req.get_param_value("device");
                             if (device.size() > 128) return Answer(res, 400, "the device id is too long");
                             bool known = false;
                             for (const Campaign& c : store.Campaigns()) known |= c.campaignId == campaignId;
                             if (!known) return Answer(res, 404, fmt::format("no campaign {}", campaignId));
                             store.CountPromo(campaignId, device, action);
                             Answer(res, 200, "counted");
                         });
                     });
        }

        dashboard.Routes(http);
    }
};

Server::Server(Store& store, ServerSettings settings)
    : impl_(std::make_unique<Impl>(store, std::move(settings))) {
    impl_->Routes();
}

Server::~Server() {
    Stop();
}

int Server::Bind() {
    auto& s = impl_->settings;
    port_ = impl_->server.Bind();
    publicUrl_ = s.publicUrl.empty() ? fmt::format("http://{}:{}/", s.host, port_) : s.publicUrl;
    if (!publicUrl_.ends_with('/')) publicUrl_ += '/';
    impl_->publicUrl = publicUrl_;
    return port_;
}

void Server::Run() {
    impl_->server.Run();
}

void Server::Stop() {
    impl_->server.Stop();
}

size_t Server::Connections() const {
    return impl_->server.Connections();
}

}  // namespace backend
