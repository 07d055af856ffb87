// The window description's own sense, whatever its values: controls that both layers can find
// and place, and settings that reach every address the window shows.
#include "window/window_description.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace seo::window {
namespace {

TEST(WindowDescription, EveryControlIsFoundByItsOwnNameAndNoNameIsTwice) {
    std::set<std::string_view> names;
    for (const ControlDescription& control : Controls()) {
        SCOPED_TRACE(std::string(control.name));
        EXPECT_TRUE(names.insert(control.name).second);
        EXPECT_EQ(FindControl(control.name), &control);
    }
    EXPECT_EQ(FindControl("no such control"), nullptr);
}

TEST(WindowDescription, EveryControlLiesOnAPageInsideTheWindowBelowTheTabs) {
    const int pages = static_cast<int>(std::size(kPageTitles));
    int previousPage = 0;
    for (const ControlDescription& control : Controls()) {
        SCOPED_TRACE(std::string(control.name));
        EXPECT_GE(control.page, previousPage) << "controls come page by page";
        previousPage = control.page;
        EXPECT_LT(control.page, pages);
        EXPECT_GT(control.place.width, 0);
        EXPECT_GT(control.place.height, 0);
        EXPECT_GE(control.place.left, 0);
        EXPECT_GE(control.place.top, TopmostControl());
        EXPECT_LE(control.place.Right(), kClientSize.width);
        EXPECT_LE(control.place.Bottom(), kClientSize.height);
        EXPECT_GT(control.font.pixels, 0);
    }
    EXPECT_GT(TopmostControl(), 0);
}

TEST(WindowDescription, ClicksAreTakenOnlyWhereALayerCanTakeThem) {
    for (const ControlDescription& control : Controls()) {
        SCOPED_TRACE(std::string(control.name));
        switch (control.onClick) {
            case ClickHandler::None:
                break;
            case ClickHandler::StatusDetails:
                // A label that takes clicks shows every caption it is given whole.
                EXPECT_EQ(control.kind, ControlKind::Label);
                EXPECT_TRUE(control.fitsCaptions);
                break;
            case ClickHandler::OpenLinksPage:
                EXPECT_EQ(control.kind, ControlKind::WebPane);
                break;
            default:
                EXPECT_EQ(control.kind, ControlKind::Button);
                EXPECT_FALSE(InitialText(control, {}).empty()) << "a button says what it does";
        }
    }
}

// A screen reader finds every control by a name: its own text, or the purpose the description
// gives a box, the picture and the links pane. The status line alone is named by the caption it
// shows, which the flows set.
TEST(WindowDescription, EveryControlHasAnAccessibleName) {
    const WindowSettings settings{"127.0.0.1:8790", "127.0.0.1:8791", "800000001", "800000002"};
    for (const ControlDescription& control : Controls()) {
        SCOPED_TRACE(std::string(control.name));
        const bool textNamesIt = control.kind == ControlKind::Label || control.kind == ControlKind::WrappedLabel ||
                                 control.kind == ControlKind::Button;
        if (textNamesIt) {
            EXPECT_TRUE(control.accessibleName.empty()) << "its text is its name";
            EXPECT_EQ(AccessibleName(control, settings), InitialText(control, settings));
            if (control.onClick != ClickHandler::StatusDetails) {
                EXPECT_FALSE(AccessibleName(control, settings).empty());
            }
        } else {
            EXPECT_FALSE(control.accessibleName.empty()) << "nothing else would name it";
            EXPECT_EQ(AccessibleName(control, settings), control.accessibleName);
        }
    }
}

// The site, the links page and the usage text's addresses are the service's host over plain HTTP.
TEST(WindowDescription, AddressesAreTheServicesHost) {
    const WindowSettings settings{"service.test:8080", "forum.test", "11", "22"};
    const std::string site = "http://service.test:8080/";
    EXPECT_EQ(SiteAddress(settings), site);
    EXPECT_EQ(LinksPageAddress(settings), "http://service.test:8080/gg/you.html");
    const ControlDescription* usage = nullptr;
    for (const ControlDescription& control : Controls()) {
        if (control.textSource == TextSource::UsageText) usage = &control;
    }
    ASSERT_NE(usage, nullptr);
    const std::string text = InitialText(*usage, settings);
    EXPECT_NE(text.find(" " + site + "api/api.docx "), std::string::npos) << text;
    EXPECT_NE(text.find(" " + site + "\n"), std::string::npos) << text;
    // The title names the host alone.
    EXPECT_EQ(WindowTitle(settings).find("://"), std::string::npos);
    EXPECT_NE(WindowTitle(settings).find("service.test:8080"), std::string::npos);
}

TEST(WindowDescription, TextsThatTakeTheSettingsShowThem) {
    const WindowSettings settings{"service.test", "forum.test", "12345", "67890"};
    for (const ControlDescription& control : Controls()) {
        SCOPED_TRACE(std::string(control.name));
        const std::string text = InitialText(control, settings);
        switch (control.textSource) {
            case TextSource::Fixed:
                EXPECT_EQ(text, control.text);
                break;
            case TextSource::UsageText:
                EXPECT_NE(text.find("67890"), std::string::npos);
                EXPECT_NE(text.find("service.test"), std::string::npos);
                break;
            case TextSource::ContactLine:
                EXPECT_TRUE(text.ends_with(" 12345")) << text;
                break;
        }
    }
}

}  // namespace
}  // namespace seo::window
