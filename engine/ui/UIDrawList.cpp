#include "engine/ui/UIDrawList.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"

namespace engine {
namespace {

struct Batch {
    int order = 0;
    std::vector<UIDrawItem> items;
};

struct Walker {
    std::vector<Batch> batches;
    float pixelsPerUnit = 1;

    void Visit(Entity& e, const RectPlacement& parent, CanvasGroup::State group, std::optional<Rect> clip,
               size_t batch, bool isRoot) {
        if (!e.activeInHierarchy()) return;
        RectPlacement placement = parent;
        if (isRoot) {
            placement = RectTransform::PlacementOf(e);
        } else {
            if (const Canvas* c = e.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) {
                batches.push_back({c->sortingOrder, {}});
                batch = batches.size() - 1;
            }
            if (const auto* rt = e.GetComponent<RectTransform>()) placement = rt->Place(parent);
        }
        group = CanvasGroup::Combine(group, e);
        if (const auto* mask = e.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            Rect r = placement.ToCanvas();
            Rect px{r.x * pixelsPerUnit, r.y * pixelsPerUnit, r.width * pixelsPerUnit,
                    r.height * pixelsPerUnit};
            clip = clip ? RectMask2D::Intersect(*clip, px) : px;
        }
        for (LayoutGroup* layout : e.GetComponents<LayoutGroup>())
            if (layout->enabled()) layout->Arrange(placement.local);

        for (Graphic* g : e.GetComponents<Graphic>()) {
            if (!g->enabled()) continue;
            UIDrawItem item;
            item.graphic = g;
            item.canvasRect = placement.ToCanvas();
            item.pixelsPerUnit = pixelsPerUnit;
            item.groupAlpha = group.alpha;
            item.blocksRaycasts = group.blocksRaycasts;
            item.clip = clip;
            item.order = batches[batch].order;
            batches[batch].items.push_back(item);
        }
        // Children may be re-parented by handlers later in the frame, never during the walk: index access is
        // safe.
        for (size_t i = 0; i < e.childCount(); ++i)
            Visit(*e.GetChild(i), placement, group, clip, batch, false);
    }
};

}  // namespace

UIDrawList UIDrawList::Build() {
    Walker w;
    for (Canvas* canvas : Canvas::RootCanvases()) {
        w.pixelsPerUnit = canvas->ScaleFactor();
        w.batches.push_back({canvas->sortingOrder, {}});
        // The groups above a root canvas still count (a canvas placed under a faded plain entity).
        CanvasGroup::State above = canvas->entity().parent()
                                       ? CanvasGroup::Evaluate(*canvas->entity().parent())
                                       : CanvasGroup::State{};
        w.Visit(canvas->entity(), RectPlacement{}, above, std::nullopt, w.batches.size() - 1, true);
    }
    std::stable_sort(w.batches.begin(), w.batches.end(),
                     [](const Batch& a, const Batch& b) { return a.order < b.order; });
    UIDrawList list;
    for (Batch& b : w.batches)
        for (UIDrawItem& item : b.items) list.items.push_back(item);
    return list;
}

}  // namespace engine
