/*
 * Shows cross-promotion for other games on menu tiles, choosing between downloaded campaigns,
 * cached native ads and a bundled default. SetUp starts two routines: one loads the default, the
 * other fetches the campaign list, drops campaigns for installed apps, then downloads and decodes
 * each image in turn into cpData. Menu hooks ask UpdateButton to fill a tile, and the tile then
 * animates its sprite sheet by itself and sends taps back as an index. Index -1 stands for the
 * default, and NATIVE_AD_INDEX for a native ad. Waits span frames, so a list can change while an
 * image is being prepared; generation_ and the campaign id are compared afterwards to keep a
 * result off the wrong entry.
 */
#include "monetisation/CrossPromo.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "core/GameApplication.h"
#include "engine/animation/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Preferences.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/Sdks.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "monetisation/NativeAdsSdk.h"
#include "monetisation/ToFileDownloadHandler.h"
#include "sdk/DeviceInfo.h"
#include "sdk/EventsDef.h"
#include "sdk/JsonHelper.h"
#include "sdk/Logger.h"
#include "sdk/NubriskSDK.h"
#include "sdk/TrackingManager.h"
#include "sdk/UtilsJson.h"
#include "sdk/UtilsRequest.h"
#include "sdk/UtilsStreamingAssets.h"
#include "ui/MenuServices.h"
#include "ui/UIManager.h"

using Nubrisk::SDK::EventsDef;

using Nubrisk::Logger;

ZP_COMPONENT(CrossPromo, "Monetisation.CrossPromo") {}

ZP_COMPONENT(NativeAdPanel, "Monetisation.NativeAdPanel") {
    type.Field("advertiserName", &NativeAdPanel::advertiserName);
    type.Field("socialContext", &NativeAdPanel::socialContext);
    type.Field("body", &NativeAdPanel::body);
    type.Field("sponsored", &NativeAdPanel::sponsored);
    type.Field("mediaView", &NativeAdPanel::mediaView);
    type.Field("iconImage", &NativeAdPanel::iconImage);
    type.Field("callToActionButton", &NativeAdPanel::callToActionButton);
    type.Field("adChoices", &NativeAdPanel::adChoices);
}

ZP_COMPONENT(CrossPromoButton, "Monetisation.CrossPromoButton") {
    type.Field("GameName", &CrossPromoButton::GameName);
    type.Field("image", &CrossPromoButton::image);
    type.Field("animator", &CrossPromoButton::animator);
    type.Field("normalPanel", &CrossPromoButton::normalPanel);
    type.Field("nativeAdPanel", &CrossPromoButton::nativeAdPanel);
    type.Field("replacementObject", &CrossPromoButton::replacementObject);
    type.Method("OnButtonPressed", &CrossPromoButton::OnButtonPressed);
}

namespace {

// Without a tracking manager the event goes to the log, so callers need no check of their own.
void Track(const std::string& name, const std::string& value) {
    if (auto* tracking = Nubrisk::SDK::TrackingManager::Instance())
        tracking->SendEvent(name, value);
    else
        engine::Log::Info(fmt::format("[Tracking] {} {}", name, value));
}

}  // namespace

// NativeAdItem.

bool CrossPromo::NativeAdItem::CheckValid() const {
    // An item holding no ad still passes; it is a non-zero status or an ad that reports itself
    // invalid that rules it out.
    return status_ == 0 && (!ad_ || ad_->IsValid());
}

// Dropping the pointer after the release makes a second call do nothing, so the ad is released
// once through this item.
void CrossPromo::NativeAdItem::Destroy() {
    if (ad_) ad_->Release();
    ad_.reset();
}

// NativeAdPanel.

void NativeAdPanel::Setup(const std::shared_ptr<Monetisation::NativeAd>& ad) {
    // With no ad the panel keeps what it showed before. Otherwise the widgets present are handed
    // to the ad, which handles taps on them itself; CrossPromoButton::OnButtonPressed ignores
    // native ads for that reason.
    if (!ad) return;
    std::vector<engine::Entity*> widgets;
    if (mediaView) widgets.push_back(mediaView.Get());
    if (callToActionButton) widgets.push_back(&callToActionButton->entity());
    if (iconImage) widgets.push_back(iconImage.Get());
    engine::Camera* camera = nullptr;
    if (UIManager* ui = UIManager::Instance()) camera = ui->uiCamera.Get();
    ad->RegisterForInteraction(widgets, camera);
    if (adChoices) adChoices->SetActive(true);
    if (advertiserName) advertiserName->SetText(ad->advertiserName);
    if (socialContext) socialContext->SetText(ad->socialContext);
    if (body) body->SetText(ad->body);
    if (sponsored) sponsored->SetText(ad->sponsoredTranslation);
    if (callToActionButton)
        if (auto* label = callToActionButton->entity().GetComponentInChildren<engine::Text>(true))
            label->SetText(ad->callToAction);
}

// CrossPromo.

void CrossPromo::Awake() {
    // The base class runs first because IsDuplicate depends on its choice of the live instance. A
    // duplicate leaves before it touches the menu hooks.
    SingletonPersistent::Awake();
    if (IsDuplicate()) return;
    ConnectMenuHooks();
}

void CrossPromo::OnDestroy() {
    // A duplicate being destroyed owns none of the shared state, so just the live instance
    // releases ads and textures.
    if (_instance.Get() != this) return;
    for (auto& item : nativeAdItems) item->Destroy();
    nativeAdItems.clear();
    DisposeCPData();
}

CrossPromo* CrossPromo::GetOrCreate() {
    if (CrossPromo* live = Instance()) return live;
    return engine::Entity::Create("CrossPromo")->AddComponent<CrossPromo>();
}

// The two routines run side by side, so a tile can show the default while the campaigns are still
// on their way. Without gameInfo no campaign list is requested.
CrossPromo* CrossPromo::SetUp(const std::optional<Nubrisk::GameInfo>& gameInfo) {
    CrossPromo* promo = GetOrCreate();
    promo->StartRoutine(promo->LoadDefaultData());
    if (gameInfo) promo->CheckCrossPromoLink(*gameInfo);
    return promo;
}

// Native ads wait until the application has set up its ad networks; campaigns and the default do
// not depend on this.
void CrossPromo::Update() {
    GameApplication* app = GameApplication::Instance();
    if (app && app->HasSetupAdNetworks()) UpdateNativeAd();
}

engine::Routine CrossPromo::LoadDefaultData() {
    // The callbacks below write into locals by reference. These live in the coroutine's frame, so
    // they last across each co_await.
    std::string text;
    co_await Nubrisk::Utils::GetStreamingAssetText(std::string(DEFAULT_DATA_PATH),
                                                   [&text](const std::string& read) { text = read; });
    if (!text.empty()) {
        try {
            Nubrisk::Json::Read(Nubrisk::Json::Value::parse(text), defaultData.response);
        } catch (const std::exception& e) {
            Logger::Error(
                fmt::format("the default campaign {} does not read: {}", DEFAULT_DATA_PATH, e.what()), TAG);
            // A read that throws midway may have filled some fields. Blanking the response leaves
            // its name empty, so HasDefaultCrossPromo answers false.
            defaultData.response = {};
        }
    }
    co_await engine::NextFrame();
    std::vector<uint8_t> bytes;
    co_await Nubrisk::Utils::GetStreamingAssetData(
        std::string(DEFAULT_IMAGE_PATH), [&bytes](const std::vector<uint8_t>& read) { bytes = read; });
    if (!bytes.empty()) {
        std::string error;
        defaultData.texture = engine::Texture2D::FromImageBytes(bytes.data(), bytes.size(), &error);
        if (defaultData.texture)
            defaultData.textureSize = {static_cast<float>(defaultData.texture->width()),
                                       static_cast<float>(defaultData.texture->height())};
        else
            Logger::Error(fmt::format("the default image {} is not an image: {}", DEFAULT_IMAGE_PATH, error),
                          TAG);
    }
    co_await engine::NextFrame();
    // Comes last because it needs both the resolution text from the response and the size of the
    // decoded texture; with no texture it returns at once.
    UpdateCrossPromoImageInfo(defaultData);
}

// A call made while a check is running is dropped, not queued. gameInfo is taken by value because
// the routine goes on after the caller has returned.
void CrossPromo::CheckCrossPromoLink(Nubrisk::GameInfo gameInfo) {
    if (isChecking) return;
    isChecking = true;
    checkingRoutine = StartRoutine(CheckingCrossPromo(std::move(gameInfo)));
}

// An empty optional means the text could not be read, while an empty vector is a good answer with
// no campaigns. CheckingCrossPromo turns to the saved copy just for the former.
std::optional<std::vector<CrossPromoResponse>> CrossPromo::ReadList(const std::string& text) {
    try {
        Nubrisk::Json::Value doc = Nubrisk::Json::Value::parse(text);
        // Text that is valid JSON but not an array is thrown into the catch below, so it ends the
        // same way as malformed text.
        if (!doc.is_array()) throw std::runtime_error("the campaign list is not a JSON array");
        return Nubrisk::JsonHelper::getJsonArray<CrossPromoResponse>(text);
    } catch (const std::exception& e) {
        Logger::Important(e.what(), PARSE_TAG);
        return std::nullopt;
    }
}

engine::Routine CrossPromo::CheckingCrossPromo(Nubrisk::GameInfo gameInfo) {
    // Each run takes its own number. The image loop compares it after its waits and stops if a
    // later run has started, since index i would then point into another list.
    const uint64_t generation = ++generation_;
    Nubrisk::SDK::DeviceInfo* device = Nubrisk::SDK::DeviceInfo::Instance();
    CrossPromoRequest body(device->NBUID(), device->Platform(), engine::Application::identifier);
    auto request = Nubrisk::Utils::GetRequest(
        gameInfo.ApiBaseUrl() + std::string(PROMO_API), "POST", gameInfo.nubriskToken,
        Nubrisk::Utils::GetBodyRawFromSerializeClass(body), Nubrisk::Utils::RequestTimeout());
    co_await request->Send();

    cpResponses.reset();
    // Three outcomes: a failed request is logged, a 200 is parsed, and any other status passes
    // silently. The first and last leave cpResponses empty and lead to the saved list.
    if (!request->ok()) {
        Logger::Error("Error: " + request->error(), TAG);
    } else if (request->responseCode() == 200) {
        std::string text(request->text());
        cpResponses = ReadList(text);
        // Text is saved only after it has parsed. An unreadable 200 answer deletes the earlier
        // save too, so the last good list is not brought back in that case.
        if (cpResponses)
            engine::Preferences::SetString(PROMO_SAVE, text);
        else
            engine::Preferences::DeleteKey(PROMO_SAVE);
    }
    if (!cpResponses) {
        std::string saved = engine::Preferences::GetString(PROMO_SAVE);
        if (!saved.empty()) {
            cpResponses = ReadList(saved);
            // A saved list that no longer reads is removed, so later runs do not stumble over it
            // again.
            if (!cpResponses) engine::Preferences::DeleteKey(PROMO_SAVE);
        }
    }
    // The old entries go even when no new list was found; tiles filled from then on fall through
    // to a native ad or the default.
    DisposeCPData();
    crossPromoIndex = 0;
    if (!cpResponses) {
        isChecking = false;
        checkingRoutine = {};
        co_return;
    }

    // Campaigns for apps already on the device are left out, and the result is copied back only
    // after the loop has finished walking cpResponses.
    std::vector<CrossPromoResponse> kept;
    for (const CrossPromoResponse& response : *cpResponses)
        if (!Nubrisk::SDK::NubriskSDK::IsAppInstalled(response.bundleId)) kept.push_back(response);
    // The kept campaigns lead the list, so the tile's indices read the same in cpData and cpResponses.
    *cpResponses = kept;

    // One buffer serves all downloads. That works because each download is awaited before the next
    // begins; running them side by side would mix their bytes.
    std::vector<uint8_t> buffer(DOWNLOAD_BUFFER);
    for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
        CrossPromoData data;
        data.response = kept[i];
        // The entry joins the list before its image exists, since PreloadingImage needs a valid
        // index. Until the texture arrives, UpdateButton passes over it.
        cpData.push_back(std::move(data));
        if (kept[i].imageLink.empty()) {
            // With no link there is nothing to fetch, so just a file already cached under this
            // index is tried.
            co_await PreloadingImage(i);
            if (generation != generation_) co_return;
            co_await engine::NextFrame();
        } else {
            // A failed download is logged inside and not reported here; PreloadingImage then
            // decides by what file it finds.
            co_await DownloadingPromoAsset(kept[i].imageLink, buffer, i);
            co_await engine::NextFrame();
            if (generation != generation_) co_return;
            co_await PreloadingImage(i);
            if (generation != generation_) co_return;
            co_await engine::NextFrame();
        }
        if (generation != generation_) co_return;
    }
    isChecking = false;
    checkingRoutine = {};
}

// URL is a copy, but buffer is a reference and must outlive the download. The calling routine
// keeps it in its own frame while it awaits this one.
engine::Routine CrossPromo::DownloadingPromoAsset(std::string URL, std::vector<uint8_t>& buffer, int index) {
    auto request = engine::WebRequest::Get(URL);
    auto handler =
        std::make_unique<ToFileDownloadHandler>(std::span<uint8_t>(buffer), CachedImagePath(index));
    // The request takes ownership of the handler below, so this plain pointer is kept to cancel
    // the file on failure. It is used only while the request is still held here.
    ToFileDownloadHandler* file = handler.get();
    request->downloadHandler = std::move(handler);
    // Sent without awaiting, so the loop can log the progress on each frame until the request is
    // done.
    request->Send();
    while (true) {
        if (request->isDone()) {
            if (!request->ok()) {
                Logger::Error(fmt::format("{}: {}", URL, request->error()), TAG);
                file->Cancel();
            }
            co_return;
        }
        Logger::Info(fmt::format("Progression: {}", request->progress()), TAG);
        co_await engine::NextFrame();
    }
}

// Creates the folder on every call, which does nothing when it is already there. A failure is
// logged and the path is still returned, so the error shows up again when a file is opened.
std::string CrossPromo::GetDirectoryPath() {
    std::filesystem::path dir = std::filesystem::path(engine::Application::persistentDataPath()) / PROMO_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Logger::Error(ec.message(), TAG);
    return dir.string();
}

// Files are named by position in the list, not by campaign: index 0 has no number and index 2 puts
// a "2" before the extension. A new list therefore reuses the names of the old one.
std::string CrossPromo::CachedImagePath(int index) {
    std::string name(PROMO_DATA_NAME);
    if (index > 0) name += std::to_string(index);
    name += PROMO_DATA_EXT;
    return (std::filesystem::path(GetDirectoryPath()) / name).string();
}

engine::Routine CrossPromo::PreloadingImage(int index) {
    if (index < 0 || index >= static_cast<int>(cpData.size())) co_return;
    std::string path = CachedImagePath(index);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) co_return;
    // Copied, not referenced, because cpData may be cleared or may move its entries while the
    // image is decoding.
    const std::string campaignId = cpData[index].response.campaignId;
    // Read and decoded beside the frames: a large image takes a while, and frames go on meanwhile.
    struct Decoded {
        std::shared_ptr<engine::Texture2D> texture;
        std::string error;
    };
    // The task takes its own copy of the path and touches no member, so it shares nothing with the
    // main thread until its result is collected. Destroying a future made by std::async waits for
    // the task, so dropping this routine midway can hold up the frame.
    auto decoding = std::async(std::launch::async, [path] {
        Decoded out;
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that did not open leaves the stream failed without end-of-file, which is the case
        // caught here.
        if (!in.good() && !in.eof()) {
            out.error = "cannot read it";
            return out;
        }
        out.texture =
            engine::Texture2D::FromImageBytes(bytes.data(), bytes.size(), &out.error, MAX_IMAGE_SIDE);
        return out;
    });
    // A wait of zero seconds only asks whether the task is done. Calling get any earlier would
    // block the frame.
    while (decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await engine::NextFrame();
    Decoded decoded = decoding.get();
    // The list may have been replaced meanwhile.
    if (index >= static_cast<int>(cpData.size()) || cpData[index].response.campaignId != campaignId)
        co_return;
    if (!decoded.texture) {
        Logger::Important(
            fmt::format("campaign {}: the image {} is not an image: {}", campaignId, path, decoded.error),
            PARSE_TAG);
        co_return;
    }
    cpData[index].texture = std::move(decoded.texture);
    UpdateCrossPromoImageInfo(cpData[index]);
}

// Works out how the sheet divides into square cells. A resolution of "256x256" on a 1024x512
// texture gives cells of 256 and a grid of 4 columns by 2 rows.
void CrossPromo::UpdateCrossPromoImageInfo(CrossPromoData& data) {
    if (!data.texture) return;
    const float width = static_cast<float>(data.texture->width());
    const float height = static_cast<float>(data.texture->height());
    data.textureSize = {width, height};
    const std::string& resolution = data.response.resolution;
    if (!resolution.empty()) {
        // Just the part before the 'x' counts, so "256x128" still means cells of 256 by 256. With
        // no 'x', find returns npos and the whole text is used.
        std::string_view part = std::string_view(resolution).substr(0, resolution.find('x'));
        int cell = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), cell);
        // The number must fill the whole part and be above zero. "256p" stops early and is
        // refused, and the cell size already in the entry stays; zero would break the divisions
        // below.
        if (ec == std::errc() && end == part.data() + part.size() && cell > 0)
            data.cellSize = cell;
        else
            Logger::Error(fmt::format("campaign {}: the resolution '{}' does not read; cells of {} are used",
                                      data.response.campaignId, resolution, data.cellSize),
                          TAG);
    }
    const int w = data.texture->width();
    const int h = data.texture->height();
    // For example, a 1000-pixel width with cells of 256 leaves 232 over, so the sheet is treated
    // as a single frame.
    if (w % data.cellSize != 0 || h % data.cellSize != 0 || w < data.cellSize || h < data.cellSize) {
        // Cells that do not tile the sheet would show slices of two frames: the whole sheet shows still.
        Logger::Error(
            fmt::format("campaign {}: cells of {} do not divide the {}x{} sheet; shown as one frame",
                        data.response.campaignId, data.cellSize, w, h),
            TAG);
        data.gridSize = {1, 1};
        return;
    }
    data.gridSize = {width / data.cellSize, height / data.cellSize};
}

void CrossPromo::DisposeCPData() {
    for (CrossPromoData& data : cpData) data.Dispose();
    cpData.clear();
}

bool CrossPromo::HasDefaultCrossPromo() const {
    return defaultData.texture && !defaultData.response.name.empty();
}

// Unlike Entry, this does not clamp: an index outside the list, -1 included, answers false.
bool CrossPromo::HasTexture(int index) const {
    return index >= 0 && index < static_cast<int>(cpData.size()) && cpData[index].texture;
}

// Other indices are clamped because a tile may keep an index from a longer, earlier list: with 3
// entries, 7 gives entry 2. Null comes back only for an empty list. The pointer leads into the
// vector, so use it at once and do not keep it across a wait.
const CrossPromo::CrossPromoData* CrossPromo::Entry(int index) const {
    if (index == -1) return &defaultData;
    if (cpData.empty()) return nullptr;
    return &cpData[std::clamp(index, 0, static_cast<int>(cpData.size()) - 1)];
}

std::shared_ptr<engine::Texture2D> CrossPromo::GetTexture(int index) const {
    const CrossPromoData* data = Entry(index);
    return data ? data->texture : nullptr;
}

// With no entry the grid is 0 by 0, which the tile treats as one still picture.
engine::Vector2 CrossPromo::GetGridSize(int index) const {
    const CrossPromoData* data = Entry(index);
    return data ? data->gridSize : engine::Vector2{0, 0};
}

std::string CrossPromo::GetGameName(int index) const {
    const CrossPromoData* data = Entry(index);
    return data ? data->response.name : "";
}

// Tries in order a campaign with a texture, a native ad if allowed, then the default, and hides
// the tile if none is there.
void CrossPromo::UpdateButton(CrossPromoButton* button, bool allowNativeAds) {
    if (!button) return;
    const int count = static_cast<int>(cpData.size());
    if (count > 0) {
        // Campaigns take turns from one fill to the next. With 3 entries, an index of 2 and no
        // texture on entry 2, the loop skips it, shows entry 0 and leaves the index at 1.
        crossPromoIndex %= count;
        for (int step = 0; step < count; ++step) {
            int i = (crossPromoIndex + step) % count;
            if (!cpData[i].texture) continue;
            SendImpressionEvent(i);
            button->SetContent(i);
            crossPromoIndex = (i + 1) % count;
            return;
        }
    }
    // One tile at a time may hold a native ad: another tile gets here only when no tile holds it.
    if (allowNativeAds && (!nativeAdButton || nativeAdButton.Get() == button)) {
        for (auto& item : nativeAdItems) {
            if (!item->CheckValid()) continue;
            nativeAdButton = button;
            button->SetContent(item);
            return;
        }
    }
    if (HasDefaultCrossPromo())
        button->SetContent(-1);
    else
        button->Hide();
}

// The holder is cleared before the refill, and native ads are refused in that refill, so the tile
// moves on to a campaign or the default, or hides.
void CrossPromo::ClearActiveNativeAd() {
    if (CrossPromoButton* button = nativeAdButton.Get()) {
        nativeAdButton = nullptr;
        UpdateButton(button, false);
    }
    nativeAdButton = nullptr;
}

void CrossPromo::ClearActiveNativeAdButton(CrossPromoButton* button) {
    // Compared first, so a tile dropping its ad cannot clear the claim of another tile.
    if (nativeAdButton.Get() == button) nativeAdButton = nullptr;
}

// For the default, index -1, no click is reported but its store page still opens.
void CrossPromo::OnCrossPromoTap(int index) {
    SendClickEvent(index);
    OpenStore(index);
}

void CrossPromo::SendImpressionEvent(int index) {
    if (index == -1 || cpData.empty()) return;
    const CrossPromoData& data = *Entry(index);
    Track(std::string(EventsDef::IMPRESSION_CROSS_PROMO), data.response.campaignId);
    if (cpResponses) SendRequest(data.response.impressionLink);
}

void CrossPromo::SendClickEvent(int index) {
    if (index == -1 || cpData.empty()) return;
    const CrossPromoData& data = *Entry(index);
    Track(std::string(EventsDef::CLICKED_CROSS_PROMO), data.response.campaignId);
    if (cpResponses) SendRequest(data.response.clickedLink);
}

void CrossPromo::SendRequest(const std::string& url) {
    if (url.empty()) return;
    auto request = engine::WebRequest::Get(url);
    // The link is captured by value because the callback runs after this function has returned.
    request->OnFinished([url](engine::WebRequest& done) {
        if (!done.ok()) Logger::Error(fmt::format("the link {} failed: {}", url, done.error()), TAG);
    });
    request->Send();  // the client keeps it until it ends
}

// The equals sign inside the referrer is encoded twice: %253D decodes to %3D, then to "=".
// Campaign 42 gives referrer=campaign_id%253D42, which reads campaign_id=42 after two decodings. A
// single encoding would lose one layer too early.
std::string CrossPromo::StoreLink(const CrossPromoResponse& response) {
    if (response.bundleId.empty()) return "";
    if (response.campaignId.empty()) return fmt::format("market://details?id={}", response.bundleId);
    return fmt::format("market://details?id={}&referrer=campaign_id%253D{}", response.bundleId,
                       response.campaignId);
}

void CrossPromo::OpenStore(int index) {
    const CrossPromoData* data = Entry(index);
    if (!data) return;
    std::string link = StoreLink(data->response);
    if (link.empty()) {
        Logger::Error(fmt::format("campaign '{}' names no app to open", data->response.campaignId), TAG);
        return;
    }
    if (!engine::DeviceServices::Get().OpenUrl(link)) Logger::Error("cannot open " + link, TAG);
}

// Native ads.

void CrossPromo::UpdateNativeAd() {
    // Finished items are released before being erased, and erase returns the next position, so no
    // item is skipped. Clearing them first also makes room for the cache check below.
    for (auto it = nativeAdItems.begin(); it != nativeAdItems.end();) {
        if ((*it)->IsDone()) {
            (*it)->Destroy();
            it = nativeAdItems.erase(it);
        } else {
            ++it;
        }
    }
    if (static_cast<int>(nativeAdItems.size()) < NUM_NATIVE_AD_CACHE && !isRequestingNativeAd &&
        engine::Time::realtimeSinceStartup - lastFinishRequestingNativeAdTime > NATIVE_AD_REQUEST_DELAY_TIME)
        RequestNativeAd();
}

void CrossPromo::RequestNativeAd() {
    std::shared_ptr<Monetisation::NativeAd> ad =
        engine::Sdks::Get<Monetisation::NativeAdsSdk>().CreateAd(nativeAdPlacementId);
    if (!ad) {
        // No SDK: ask again after the usual pause rather than every frame.
        lastFinishRequestingNativeAdTime = engine::Time::realtimeSinceStartup;
        return;
    }
    if (UIManager* ui = UIManager::Instance()) ad->RegisterGameObject(&ui->entity());
    isRequestingNativeAd = true;
    engine::Ref<CrossPromo> self(this);
    // The ad holds its callbacks, so a shared pointer captured in one would keep the ad alive by
    // itself. pendingNativeAd_ is the strong reference while it loads.
    std::weak_ptr<Monetisation::NativeAd> weak = ad;
    ad->onLoaded.Add([self, weak] {
        if (auto live = weak.lock(); live && self) self->OnNativeAdLoaded(live);
    });
    ad->onMediaDownloaded.Add([] { engine::Log::Info("Native ad media downloaded"); });
    ad->onFailed.Add(
        [](const std::string& error) { engine::Log::Info("Native ad failed to load with error: " + error); });
    ad->onWillLogImpression.Add([] { engine::Log::Info("Native ad logged impression."); });
    ad->onClicked.Add([] { engine::Log::Info("Native ad clicked."); });
    // Stored before loading starts, so OnNativeAdLoaded finds it even if the answer comes within
    // LoadAd.
    pendingNativeAd_ = ad;
    ad->LoadAd();
}

void CrossPromo::OnNativeAdLoaded(const std::shared_ptr<Monetisation::NativeAd>& ad) {
    // A valid ad moves into the cache, an invalid one is released at once. Either way the pause
    // before the next request counts from here.
    const bool valid = ad->IsValid();
    engine::Log::Info(fmt::format("Native ad loaded and is {}.", valid ? "valid" : "invalid"));
    if (valid)
        nativeAdItems.push_back(std::make_shared<NativeAdItem>(ad));
    else
        ad->Release();
    if (pendingNativeAd_ == ad) pendingNativeAd_.reset();
    isRequestingNativeAd = false;
    lastFinishRequestingNativeAdTime = engine::Time::realtimeSinceStartup;
}

// Menu hooks.

CrossPromoButton* CrossPromo::TileFor(engine::Entity* slot) {
    if (!slot) return nullptr;
    // A tile made by an earlier call is found here, so the template is copied into a slot only
    // once.
    if (auto* tile = slot->GetComponentInChildren<CrossPromoButton>(true)) return tile;
    engine::Entity* templ = engine::Prefabs::Load(TILE_TEMPLATE);
    if (!templ) return nullptr;
    // Read before the copy is made, because the copy also becomes a child of the slot. This object
    // is what the slot shows whenever the tile is hidden.
    engine::Entity* replacement = slot->GetChild(0);
    engine::Entity* copy = engine::Entity::Instantiate(*templ, slot);
    auto* tile = copy->GetComponent<CrossPromoButton>();
    if (!tile) {
        engine::Log::Error(fmt::format("{} the tile template {} holds no tile", TAG, TILE_TEMPLATE));
        engine::Entity::Destroy(copy);
        return nullptr;
    }
    if (!tile->replacementObject && replacement) tile->replacementObject = replacement;
    return tile;
}

void CrossPromo::ConnectMenuHooks() {
    // The hooks outlive any one instance, so they look it up on each call and do nothing when
    // there is none. resultMode is passed on as the leave to show native ads.
    MenuServices::updateCrossPromo = [](engine::Entity* slot, bool resultMode) {
        CrossPromo* promo = Instance();
        if (!promo) return;
        if (CrossPromoButton* tile = TileFor(slot)) promo->UpdateButton(tile, resultMode);
    };
    MenuServices::clearNativeAd = [] {
        if (CrossPromo* promo = Instance()) promo->ClearActiveNativeAd();
    };
}

// CrossPromoButton.

void CrossPromoButton::Awake() {
    OwnMaterial();
}

void CrossPromoButton::OwnMaterial() {
    // Each tile animates on its own copy of the material.
    if (!image || (ownMaterial_ && image->material == ownMaterial_)) return;
    ownMaterial_ = image->material ? std::make_shared<engine::Material>(*image->material)
                                   : std::make_shared<engine::Material>("Sprite");
    image->material = ownMaterial_;
}

void CrossPromoButton::OnDestroy() {
    DropNativeAd();
}

// The use is ended before the item is let go, and the promo is told last so that another tile may
// take a native ad.
void CrossPromoButton::DropNativeAd() {
    if (!nativeAdItem) return;
    nativeAdItem->EndUse();
    nativeAdItem.reset();
    if (CrossPromo* promo = CrossPromo::Instance()) promo->ClearActiveNativeAdButton(this);
}

void CrossPromoButton::SetContent(int newIndex) {
    CrossPromo* promo = CrossPromo::Instance();
    entity().SetActive(true);
    if (replacementObject) replacementObject->SetActive(false);
    if (normalPanel) normalPanel->SetActive(true);
    if (nativeAdPanel) nativeAdPanel->entity().SetActive(false);
    // Must come before the index changes content, so an ad shown until now is given back and no
    // longer blocks other tiles.
    DropNativeAd();
    index = newIndex;
    engine::Vector2 grid{0, 0};
    if (promo) {
        if (image) image->texture = promo->GetTexture(index);
        if (GameName) GameName->SetText(promo->GetGameName(index));
        grid = promo->GetGridSize(index);
    }
    // The grid is held as floats with x for columns and y for rows. 4 columns by 2 rows give a
    // scale of 0.25 by 0.5, the share of the sheet one cell covers.
    crossPromoRow = static_cast<int>(std::lround(grid.y));
    crossPromoCol = static_cast<int>(std::lround(grid.x));
    crossPromoScale = crossPromoRow > 0 && crossPromoCol > 0
                          ? engine::Vector2{1.0f / crossPromoCol, 1.0f / crossPromoRow}
                          : engine::Vector2{1, 1};
    crossPromoFrame = 0;
    crossPromoTime = 0;
    hasContent = true;
    UpdateCrossPromoFrame();
    if (animator) animator->SetTrigger("show");
}

void CrossPromoButton::SetContent(std::shared_ptr<CrossPromo::NativeAdItem> item) {
    entity().SetActive(true);
    if (replacementObject) replacementObject->SetActive(false);
    if (nativeAdPanel) nativeAdPanel->entity().SetActive(true);
    if (normalPanel) normalPanel->SetActive(false);
    // DropNativeAd is not used here because it would clear the claim UpdateButton has just made
    // for this tile. The item passed in must not be null, as BeginUse is called on it directly.
    if (nativeAdItem && nativeAdItem != item) nativeAdItem->EndUse();
    nativeAdItem = std::move(item);
    nativeAdItem->BeginUse();
    index = CrossPromo::NATIVE_AD_INDEX;
    if (image) image->texture.reset();
    if (GameName) GameName->SetText("");
    if (nativeAdPanel) nativeAdPanel->Setup(nativeAdItem->GetAd());
    hasContent = true;
}

// Clearing hasContent stops both the animation in Step and the taps, while the slot's replacement
// object takes the tile's place.
void CrossPromoButton::Hide() {
    if (animator) animator->SetTrigger("hide");
    entity().SetActive(false);
    if (replacementObject) replacementObject->SetActive(true);
    hasContent = false;
    if (image) image->texture.reset();
}

void CrossPromoButton::Update() {
    Step(engine::Time::deltaTime);
}

void CrossPromoButton::Step(float deltaTime) {
    if (!hasContent || index == CrossPromo::NATIVE_AD_INDEX) return;
    const int frames = crossPromoRow > 0 && crossPromoCol > 0 ? crossPromoRow * crossPromoCol : 1;
    if (frames <= 1) return;
    crossPromoTime += deltaTime;
    int frame = crossPromoFrame;
    // The loop catches up after a slow frame and keeps the remainder: starting from zero, 2.5
    // frame times advance two frames and carry half over.
    while (crossPromoTime > CROSS_PROMO_FRAME_TIME) {
        crossPromoTime -= CROSS_PROMO_FRAME_TIME;
        ++frame;
    }
    // Wraps round the sheet: with 8 frames, frame 7 plus two steps is 9, which becomes 1.
    frame %= frames;
    if (frame != crossPromoFrame) {
        crossPromoFrame = frame;
        UpdateCrossPromoFrame();
    }
}

void CrossPromoButton::UpdateCrossPromoFrame() {
    OwnMaterial();
    if (!image) return;
    // An empty grid counts as one cell, which keeps the division and remainder below from dividing
    // by zero.
    const int cols = std::max(crossPromoCol, 1);
    const int rows = std::max(crossPromoRow, 1);
    // Rows are counted from the bottom, so the offset is turned over to start at the top. In a 4
    // by 2 grid frame 0 gets the offset 0, 0.5, and frame 5, in column 1 of the second row, gets
    // 0.25, 0.
    image->material->SetVector(
        "_Texture_ST", {crossPromoScale.x, crossPromoScale.y, crossPromoScale.x * (crossPromoFrame % cols),
                        crossPromoScale.y * (rows - 1 - crossPromoFrame / cols)});
}

void CrossPromoButton::OnButtonPressed() {
    if (!hasContent || index == CrossPromo::NATIVE_AD_INDEX) return;
    if (CrossPromo* promo = CrossPromo::Instance()) promo->OnCrossPromoTap(index);
}
