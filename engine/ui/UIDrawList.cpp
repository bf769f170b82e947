#include "engine/ui/UIDrawList.h"

#include <algorithm>
#include <typeinfo>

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
    std::vector<Batch> batches;  // the first `used` are this build's; the rest keep their capacity
    size_t used = 0;
    std::vector<size_t> order;
    std::vector<Canvas*> roots;
    std::vector<Graphic*> graphics;  // scratch, used as a stack by the recursion
    float pixelsPerUnit = 1;

    size_t NewBatch(int sortingOrder) {
        if (used == batches.size()) batches.emplace_back();
        batches[used].order = sortingOrder;
        batches[used].items.clear();
        return used++;
    }

    void Visit(Entity& e, const RectPlacement& parent, CanvasGroup::State group, std::optional<Rect> clip,
               size_t batch, bool isRoot) {
        if (!e.activeInHierarchy()) return;
        // One pass over the components: the walk runs for every ray cast and drawn frame, so exact type
        // checks stand in for repeated GetComponent scans (only graphics have subclasses).
        const RectTransform* rt = nullptr;
        const Canvas* canvas = nullptr;
        bool masked = false;
        LayoutGroup* layout = nullptr;
        size_t firstGraphic = graphics.size();
        CanvasGroup::State own;
        bool ignoreParents = false;
        for (const auto& owned : e.components()) {
            Component* c = owned.get();
            if (c->isDestroyed()) continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(RectTransform)) {
                if (!rt) rt = static_cast<const RectTransform*>(c);
            } else if (type == typeid(CanvasGroup)) {
                CanvasGroup::Gather(own, ignoreParents, *static_cast<const CanvasGroup*>(c));
            } else if (type == typeid(Canvas)) {
                if (!canvas) canvas = static_cast<const Canvas*>(c);
            } else if (type == typeid(RectMask2D)) {
                masked = masked || c->enabled();
            } else if (type == typeid(LayoutGroup)) {
                if (!layout && c->enabled()) layout = static_cast<LayoutGroup*>(c);
            } else if (auto* g = dynamic_cast<Graphic*>(c); g && g->enabled()) {
                graphics.push_back(g);
            }
        }

        group = ignoreParents ? own : group.Under(own);
        RectPlacement placement = parent;
        if (isRoot) {
            placement = RectTransform::PlacementOf(e);
        } else {
            if (canvas && canvas->enabled() && canvas->overrideSorting)
                batch = NewBatch(canvas->sortingOrder);
            if (rt) placement = rt->Place(parent);
        }
        if (masked) {
            Rect r = placement.ToCanvas();
            Rect px{r.x * pixelsPerUnit, r.y * pixelsPerUnit, r.width * pixelsPerUnit,
                    r.height * pixelsPerUnit};
            clip = clip ? RectMask2D::Intersect(*clip, px) : px;
        }
        if (layout) layout->Arrange(placement.local);

        Rect canvasRect = placement.ToCanvas();
        for (size_t i = firstGraphic; i < graphics.size(); ++i) {
            UIDrawItem item;
            item.graphic = graphics[i];
            item.canvasRect = canvasRect;
            item.pixelsPerUnit = pixelsPerUnit;
            item.groupAlpha = group.alpha;
            item.blocksRaycasts = group.blocksRaycasts;
            item.clip = clip;
            item.order = batches[batch].order;
            batches[batch].items.push_back(item);
        }
        graphics.resize(firstGraphic);
        // Children may be re-parented by handlers later in the frame, never during the walk: index access is
        // safe.
        for (size_t i = 0; i < e.childCount(); ++i)
            Visit(*e.GetChild(i), placement, group, clip, batch, false);
    }
};

}  // namespace

UIDrawList UIDrawList::Build() {
    UIDrawList list;
    BuildInto(list);
    return list;
}

namespace {

// One walker for every build: its batches and stacks keep their capacity, so a steady UI builds its list
// without allocating.
Walker& SharedWalker() {
    static Walker w;
    return w;
}

void Gather(Walker& w, UIDrawList& list);

}  // namespace

void UIDrawList::BuildCanvasInto(Canvas& canvas, UIDrawList& list) {
    Walker& w = SharedWalker();
    w.used = 0;
    w.graphics.clear();
    w.roots.clear();
    w.roots.push_back(&canvas);
    Gather(w, list);
}

void UIDrawList::BuildInto(UIDrawList& list) {
    Walker& w = SharedWalker();
    w.used = 0;
    w.graphics.clear();
    Canvas::RootCanvases(w.roots);
    Gather(w, list);
}

namespace {

void Gather(Walker& w, UIDrawList& list) {
    for (Canvas* canvas : w.roots) {
        w.pixelsPerUnit = canvas->ScaleFactor();
        size_t batch = w.NewBatch(canvas->sortingOrder);
        // The groups above a root canvas still count (a canvas placed under a faded plain entity).
        CanvasGroup::State above = canvas->entity().parent()
                                       ? CanvasGroup::Evaluate(*canvas->entity().parent())
                                       : CanvasGroup::State{};
        w.Visit(canvas->entity(), RectPlacement{}, above, std::nullopt, batch, true);
    }
    // Batches by order, ties in build order (an insertion sort: few batches, no buffer).
    w.order.clear();
    for (size_t i = 0; i < w.used; ++i) {
        w.order.push_back(i);
        for (size_t j = w.order.size() - 1;
             j > 0 && w.batches[w.order[j]].order < w.batches[w.order[j - 1]].order; --j)
            std::swap(w.order[j], w.order[j - 1]);
    }
    list.items.clear();
    for (size_t b : w.order)
        for (const UIDrawItem& item : w.batches[b].items) list.items.push_back(item);
}

}  // namespace

}  // namespace engine
