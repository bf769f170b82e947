#pragma once
// Cross promotion: the promotion tile of the result, settings and update views shows another app of ours
// (a campaign from the backend, its animated sprite sheet cached under "CrossPromoData"), or, on the result
// view only and when no campaign has an image, a native ad. A default campaign shipped with the app fills
// the tile when nothing else can. Apps already installed are never promoted.
//
// One persistent instance placed in the start-up scene: the start-up waits for LoadDefaultData() during the
// splash and calls CheckCrossPromoLink() once the user id is known; the views' tiles reach it through
// MenuServices (ConnectMenuHooks).
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "sdk/GameInfo.h"
#include "sdk/JsonRecord.h"
#include "sdk/SingletonPersistent.h"

namespace engine {
class Animator;
class Button;
class Entity;
class Material;
class RawImage;
class Text;
class Texture2D;
}  // namespace engine

namespace Monetisation {
class NativeAd;
}

// One campaign as the backend sends it.
struct CrossPromoResponse {
    CrossPromoResponse() = default;
    CrossPromoResponse(std::string imageLink, std::string endpointLink, std::string name,
                       std::string impressionLink, std::string campaignId, std::string bundleId,
                       std::string appId, std::string resolution)
        : imageLink(std::move(imageLink)),
          clickedLink(std::move(endpointLink)),
          name(std::move(name)),
          impressionLink(std::move(impressionLink)),
          campaignId(std::move(campaignId)),
          bundleId(std::move(bundleId)),
          appId(std::move(appId)),
          resolution(std::move(resolution)) {}

    std::string imageLink;
    std::string clickedLink;
    std::string name;
    std::string impressionLink;
    std::string campaignId;
    std::string bundleId;
    std::string appId;
    std::string resolution;  // cell size "256x256"; only the width is read
    NUBRISK_JSON_RECORD(CrossPromoResponse, imageLink, clickedLink, name, impressionLink, campaignId,
                        bundleId, appId, resolution)
};

// Body of the campaign fetch.
struct CrossPromoRequest {
    CrossPromoRequest() = default;
    CrossPromoRequest(std::string nbUid, std::string platform, std::string bundleId)
        : nbUid(std::move(nbUid)), platform(std::move(platform)), bundleId(std::move(bundleId)) {}

    std::string nbUid;
    std::string platform;
    std::string bundleId;
    NUBRISK_JSON_RECORD(CrossPromoRequest, nbUid, platform, bundleId)
};

class CrossPromoButton;

// The native ad's own layout inside a tile.
class NativeAdPanel : public engine::Component {
public:
    engine::Ref<engine::Text> advertiserName;
    engine::Ref<engine::Text> socialContext;
    engine::Ref<engine::Text> body;
    engine::Ref<engine::Text> sponsored;
    engine::Ref<engine::Entity> mediaView;
    engine::Ref<engine::Entity> iconImage;
    engine::Ref<engine::Button> callToActionButton;
    engine::Ref<engine::Entity> adChoices;

    void Setup(const std::shared_ptr<Monetisation::NativeAd>& ad);
};

class CrossPromo : public Nubrisk::Utilities::SingletonPersistent<CrossPromo> {
public:
    struct CrossPromoData {
        CrossPromoResponse response;
        std::shared_ptr<engine::Texture2D> texture;
        int cellSize = 256;
        engine::Vector2 textureSize{0, 0};
        engine::Vector2 gridSize{0, 0};
        void Dispose() { texture.reset(); }
    };

    class NativeAdItem {
    public:
        explicit NativeAdItem(std::shared_ptr<Monetisation::NativeAd> ad) : ad_(std::move(ad)) {}
        void BeginUse() {
            if (status_ == 0) status_ = 1;
        }
        void EndUse() { status_ = 2; }
        bool IsNew() const { return status_ == 0; }
        bool IsDone() const { return status_ == 2; }
        bool CheckValid() const;
        const std::shared_ptr<Monetisation::NativeAd>& GetAd() const { return ad_; }
        void Destroy();

    private:
        std::shared_ptr<Monetisation::NativeAd> ad_;
        int status_ = 0;  // 0 new, 1 in use, 2 done
    };

    static constexpr std::string_view nativeAdPlacementId = "731905428160347_731908265401159";
    static constexpr int NUM_NATIVE_AD_CACHE = 5;
    static constexpr float NATIVE_AD_REQUEST_DELAY_TIME = 5;
    static constexpr std::string_view TAG = "[CrossPromo]";
    static constexpr std::string_view PARSE_TAG = "[CROSSPROMOTE]";
    static constexpr std::string_view PROMO_API = "player/promo/fetch/v2";
    static constexpr std::string_view PROMO_DIR = "CrossPromoData";
    // Longest side of a campaign image (a larger one is refused from its header, before decoding).
    static constexpr int MAX_IMAGE_SIDE = 2048;
    static constexpr std::string_view PROMO_DATA_NAME = "data";
    static constexpr std::string_view PROMO_DATA_EXT = ".bin";
    static constexpr std::string_view PROMO_SAVE = "promo_save_v2";
    static constexpr std::string_view DEFAULT_DATA_PATH = "cp_def.bin";
    static constexpr std::string_view DEFAULT_IMAGE_PATH = "cp_def_img.bin";
    static constexpr int NATIVE_AD_INDEX = -2;
    static constexpr size_t DOWNLOAD_BUFFER = 65536;

    std::list<std::shared_ptr<NativeAdItem>> nativeAdItems;
    bool isRequestingNativeAd = false;
    double lastFinishRequestingNativeAdTime = 0;
    engine::Ref<CrossPromoButton> nativeAdButton;
    std::optional<std::vector<CrossPromoResponse>> cpResponses;
    std::vector<CrossPromoData> cpData;
    int crossPromoIndex = 0;
    engine::RoutineHandle checkingRoutine;
    bool isChecking = false;
    CrossPromoData defaultData;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    engine::Routine LoadDefaultData();
    void CheckCrossPromoLink(Nubrisk::GameInfo gameInfo);
    void UpdateButton(CrossPromoButton* button, bool allowNativeAds = true);
    void ClearActiveNativeAd();
    void ClearActiveNativeAdButton(CrossPromoButton* button);
    void OnCrossPromoTap(int index);

    bool HasDefaultCrossPromo() const;
    bool HasCrossPromo() const { return !cpData.empty(); }
    bool HasTexture(int index) const;
    std::shared_ptr<engine::Texture2D> GetTexture(int index) const;
    engine::Vector2 GetGridSize(int index) const;
    std::string GetGameName(int index) const;

    void SendImpressionEvent(int index);
    void SendClickEvent(int index);
    void OpenStore(int index);
    void SendRequest(const std::string& url);
    static std::string GetDirectoryPath();
    static std::string CachedImagePath(int index);
    engine::Routine PreloadingImage(int index = 0);
    static void UpdateCrossPromoImageInfo(CrossPromoData& data);
    void DisposeCPData();
    void UpdateNativeAd();
    void RequestNativeAd();
    void OnNativeAdLoaded(const std::shared_ptr<Monetisation::NativeAd>& ad);

    // The campaign fetch as a routine (CheckCrossPromoLink starts it); tests wait for it.
    engine::Routine CheckingCrossPromo(Nubrisk::GameInfo gameInfo);
    engine::Routine DownloadingPromoAsset(std::string URL, std::vector<uint8_t>& buffer, int index = 0);
    // The store address of a campaign ("market://details?id=..."); empty when there is none.
    static std::string StoreLink(const CrossPromoResponse& response);

    // Points MenuServices' cross-promotion hooks at the instance: a view's slot gets a tile made from
    // TILE_TEMPLATE on first use, the slot's own children become the tile's replacement.
    static constexpr std::string_view TILE_TEMPLATE = "Resources/UI/CrossPromoTile";
    static void ConnectMenuHooks();
    static CrossPromoButton* TileFor(engine::Entity* slot);
    // The instance, made when the start-up scene holds none.
    static CrossPromo* GetOrCreate();
    // The development start's cross promotion (no start-up sequence): the default loads and, with a build
    // record, the campaigns are fetched at once.
    static CrossPromo* SetUp(const std::optional<Nubrisk::GameInfo>& gameInfo);

private:
    // Reads a campaign list; none (logged) when it does not read.
    static std::optional<std::vector<CrossPromoResponse>> ReadList(const std::string& text);
    const CrossPromoData* Entry(int index) const;
    std::shared_ptr<Monetisation::NativeAd> pendingNativeAd_;  // kept alive while it loads
    uint64_t generation_ = 0;  // a new fetch makes the running downloads' results stale
};

// The promotion tile.
class CrossPromoButton : public engine::Component {
public:
    static constexpr float CROSS_PROMO_FRAME_TIME = 0.05f;

    engine::Ref<engine::Text> GameName;
    engine::Ref<engine::RawImage> image;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Entity> normalPanel;
    engine::Ref<NativeAdPanel> nativeAdPanel;
    engine::Ref<engine::Entity> replacementObject;

    int index = 0;
    engine::Vector2 crossPromoScale{1, 1};
    int crossPromoRow = 0;
    int crossPromoCol = 0;
    float crossPromoTime = 0;
    int crossPromoFrame = 0;
    bool hasContent = false;
    std::shared_ptr<CrossPromo::NativeAdItem> nativeAdItem;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void SetContent(int index);
    void SetContent(std::shared_ptr<CrossPromo::NativeAdItem> item);
    void Hide();
    void UpdateCrossPromoFrame();
    void OnButtonPressed();
    // Advances the animation by `deltaTime` seconds (the per-frame step; benches call it directly).
    void Step(float deltaTime);

private:
    void DropNativeAd();
    void OwnMaterial();
    std::shared_ptr<engine::Material> ownMaterial_;
};
