// The rating and update prompts: their buttons open the store page and report the press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "tests/ui/MenuViewFixture.h"
#include "ui/RateView.h"
#include "ui/UpdateView.h"

namespace {
// One prompt: the view's path and layer, the entity name of its store button and the event that a
// press must report.
struct PromptCase {
    const char* path;
    UILayer layer;
    const char* button;
    const char* event;
};
}  // namespace

TEST_F(MenuViewTest, PromptButtonsOpenTheStorePageAndClose) {
    const PromptCase cases[] = {
        {"UI/Views/RateView", UILayer::OVERLAY, "RatingButton", "press_rating"},
        {"UI/Views/UpdateView", UILayer::FOREGROUND, "UpdateButton", "press_update_game"},
    };
    std::vector<std::string> events;
    MenuServices::sendEvent = [&](const std::string& name) { events.push_back(name); };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Both records are emptied for each prompt, so the exact counts below belong to this one
        // alone.
        events.clear();
        device_->openedUrls.clear();
        // The common base type is enough, since the two prompts are reached only through their
        // entities and button names.
        auto view = Push<UIView>(c.path, c.layer);
        ASSERT_TRUE(view);
        EXPECT_TRUE(Press(view->entity(), c.button));
        ASSERT_EQ(device_->openedUrls.size(), 1u);
        EXPECT_EQ(device_->openedUrls[0], "market://details?id=" + engine::Application::identifier);
        EXPECT_EQ(events, std::vector<std::string>{c.event});
        EXPECT_TRUE(Press(view->entity(), "CloseButton"));
        RunUntilReady();
        // The reference turns null once the closed view has been destroyed, so this proves removal
        // and not mere hiding.
        EXPECT_FALSE(view);
    }
}
