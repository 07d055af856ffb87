// Binding from the description: every control that the description gives a click handler is
// bound to the work of that handler, and nothing else is.
#include "window/window_bindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "support/fake_window_services.h"
#include "generation/control_names.h"
#include "window/window_description.h"

namespace seo {
namespace {

using window::ClickHandler;

// A window layer's main window as binding sees it: what was bound to which control.
class RecordingTargets final : public ClickTargets {
public:
    // Stands in for the window's click targets, recording each binding by control name so the
    // tests can call the handlers by hand.
    explicit RecordingTargets(WindowSettings settings) : settings_(std::move(settings)) {}

    const WindowSettings& Settings() const override { return settings_; }
    void OnClick(std::string_view control, std::function<void()> handler) override {
        // emplace keeps the first handler and reports false for a repeated name, so a control
        // bound twice fails here.
        EXPECT_TRUE(clicks.emplace(std::string(control), std::move(handler)).second) << control << " bound twice";
    }
    void ShowClickableWhile(std::string_view control, std::function<bool()> condition) override {
        EXPECT_TRUE(clickableWhile.emplace(std::string(control), std::move(condition)).second) << control;
    }

    std::map<std::string, std::function<void()>> clicks;
    std::map<std::string, std::function<bool()>> clickableWhile;

private:
    WindowSettings settings_;
};

// Settings in WindowSettings order: the service host, the forum host and two numbers. The
// addresses expected in EachHandlerDoesItsOwnWork are built from the first two.
WindowSettings Settings() { return {"service.test:8080", "forum.test", "1", "2"}; }

TEST(WindowBindings, EveryDescribedHandlerIsBoundAndNothingElse) {
    RecordingTargets window(Settings());
    testing::FakeWindowServices services;
    ProcessState state;
    BindWindow(window, services, state);
    std::size_t handlers = 0;
    for (const window::ControlDescription& control : window::Controls()) {
        SCOPED_TRACE(std::string(control.name));
        const bool bound = window.clicks.contains(std::string(control.name));
        EXPECT_EQ(bound, control.onClick != ClickHandler::None);
        // A bool adds one or zero, so handlers counts the described controls that got a binding.
        // With the size check below, a binding to a name outside the description would make clicks
        // larger than this count.
        handlers += bound;
        EXPECT_EQ(window.clickableWhile.contains(std::string(control.name)),
                  control.onClick == ClickHandler::StatusDetails);
    }
    EXPECT_EQ(window.clicks.size(), handlers);
    EXPECT_TRUE(services.calls.empty()) << "binding runs nothing";
}

// Each handler's work, by the first thing it asks of the window.
TEST(WindowBindings, EachHandlerDoesItsOwnWork) {
    const WindowSettings settings = Settings();
    // The first call each handler makes on the fake services. Handlers missing from this map, such
    // as None and StatusDetails, are skipped at the find below.
    const std::map<ClickHandler, std::string> firstCalls = {
        {ClickHandler::Generate, "disable " + std::string(control::kGenerateButton)},
        {ClickHandler::ImportFiles, "open dialog"},
        {ClickHandler::ChooseSaveDir, "folder dialog"},
        {ClickHandler::BatchProcess, "message"},  // no folder chosen yet
        {ClickHandler::VisitSite, "open http://service.test:8080/"},
        {ClickHandler::MoreSoftware, "open https://forum.test/forum-78-1.html"},
        {ClickHandler::OpenLinksPage, "open http://service.test:8080/gg/you.html"},
    };
    for (const window::ControlDescription& control : window::Controls()) {
        const auto expected = firstCalls.find(control.onClick);
        if (expected == firstCalls.end()) continue;
        SCOPED_TRACE(std::string(control.name));
        // Each control gets a fresh window, services and state, so no earlier handler's calls or
        // state reach this one.
        RecordingTargets window(settings);
        testing::FakeWindowServices services;
        ProcessState state;
        BindWindow(window, services, state);
        window.clicks.at(std::string(control.name))();
        // Calls are read only after FinishWork, and only the first is compared, so later calls of
        // the handler do not change the check.
        services.FinishWork();
        ASSERT_FALSE(services.calls.empty());
        EXPECT_EQ(services.calls.front(), expected->second);
    }
}

TEST(WindowBindings, TheStatusLineTakesClicksOnlyWhenItHasDetails) {
    RecordingTargets window(Settings());
    testing::FakeWindowServices services;
    ProcessState state;
    BindWindow(window, services, state);
    ASSERT_EQ(window.clickableWhile.size(), 1u);
    // The single clickable-while entry is the status line: its name, and the condition that says
    // whether it has details to show.
    const auto& [name, hasDetails] = *window.clickableWhile.begin();
    EXPECT_FALSE(hasDetails()) << "nothing has run yet";
    window.clicks.at(name)();
    EXPECT_TRUE(services.calls.empty()) << "a click with nothing to show shows nothing";
    // A run refused for its pass count (the box is empty here) leaves its reason behind.
    window.clicks.at(std::string(control::kGenerateButton))();
    services.FinishWork();
    ASSERT_TRUE(hasDetails());
    window.clicks.at(name)();
    // Once details exist, a click on the status line shows them as a message, the last call
    // recorded.
    EXPECT_EQ(services.calls.back(), "message");
}

}  // namespace
}  // namespace seo
