// The window's layout, restated here on purpose instead of read from the description: both
// window layers draw the description and their tests compare the drawn window with it, so this
// table is the independent statement that catches a control moved, resized, restyled or
// reworded by mistake. A change of the layout is made both here and in the description.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "generation/control_names.h"
#include "window/window_description.h"

namespace seo::window {
namespace {

// One control as the layout must be. The fields are compared one by one against the description,
// in the description's order.
struct Expected {
    std::string_view name;
    ControlKind kind;
    int page;
    Rect place;
    std::string text;  // with the settings below
    Font font;
    // No colour here means the description sets none for that control, as for the buttons and the
    // picture.
    std::optional<Colour> foreground;
    std::optional<Colour> background;
};

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr std::nullopt_t kNone = std::nullopt;

// Settings in WindowSettings order. The first host and the fourth value appear in kUsageText, and
// the third appears in the contact label's text.
const WindowSettings kSettings{"127.0.0.1:8790", "127.0.0.1:8791", "800000001", "800000002"};

// Must equal the usage box's InitialText under kSettings, so the address and the number in it
// change with kSettings.
const std::string kUsageText =
    "使用说明：\n"
    "\n"
    "您只需将互联网的文章复制到待原创处理区，然后进行原创处理（本站全网独家原创算法，并非是市面上的垃圾近义词替换的伪原创）\n"
    "本站原创处理的内容原创率在百分之95以上，而且拥有高质量的可读性，支持批量处理！同时本站支持开发者api调用处理，\n"
    "\n"
    "调用接口说明地址 http://127.0.0.1:8790/api/api.docx    官方网址 http://127.0.0.1:8790/\n"
    "客服QQ 800000002";

const std::string kDescriptionText =
    "禾鹊SEO原创文章生成网是全网独家最好的原创内容生成工具，为SEO优化者免费提供高质量原创内容生成服务，"
    "快速提升搜索引擎收录和关键词排名，SEO网站优化首选的站长工具，100%原创内容生成而并非伪原创（非近义词）处理，"
    "相关性原创文章一键生成，让天下再也没有难写的原创文章！";

// Any drift between this table and the description, in place, text, font or colour, fails under
// the control's own trace.
TEST(WindowLayoutValues, EveryControlHasItsPlaceTextFontAndColours) {
    namespace c = control;
    using K = ControlKind;
    // Labels on the first page use the default font, 12 pixels at weight 400, with black text and
    // no background. The button helper below takes the same font and no colours.
    const auto label = [](std::string_view name, Rect place, std::string text) {
        return Expected{name, K::Label, 0, place, std::move(text), {12, 400}, kBlack, kNone};
    };
    const auto button = [](std::string_view name, Rect place, std::string text) {
        return Expected{name, K::Button, 0, place, std::move(text), {12, 400}, kNone, kNone};
    };
    // Rows are in creation order, with each place given as left, top, width, height. For instance,
    // the links pane at 0,72 and 864 x 544 reaches the client area's right edge and its bottom
    // exactly, since 72 + 544 = 616.
    const Expected expected[] = {
        label(c::kSourceCaption, {8, 40, 96, 24}, "待原创处理的文章"),
        label(c::kResultCaption, {440, 40, 104, 24}, "处理后的原创文章"),
        {c::kStatusLabel, K::Label, 0, {680, 32, 168, 22}, "", {12, 700}, Colour{255, 0, 0}, kNone},
        {c::kSourceBox, K::MultiLineEdit, 0, {8, 64, 416, 408}, "", {12, 400}, kBlack, kWhite},
        {c::kResultBox, K::MultiLineEdit, 0, {432, 64, 424, 408}, "", {12, 400}, kBlack, kWhite},
        label(c::kPassCountCaption, {16, 488, 64, 32}, "处理次数"),
        {c::kPassCountBox, K::SingleLineEdit, 0, {70, 493, 72, 24}, "1", {12, 400}, kBlack, kWhite},
        button(c::kGenerateButton, {152, 487, 112, 32}, "开始生成"),
        button(c::kMoreSoftwareButton, {288, 488, 88, 32}, "更多免费软件"),
        button(c::kImportFilesButton, {464, 495, 112, 32}, "批量导入文件"),
        button(c::kChooseSaveDirButton, {600, 494, 112, 32}, "选择保存目录"),
        button(c::kBatchProcessButton, {728, 494, 112, 32}, "一键批量处理"),
        label(c::kReportCaption, {11, 536, 85, 16}, "原创度检测数据"),
        label(c::kSiteNoteLabel, {480, 536, 192, 16}, "在网站上面可以支持文字+图片处理"),
        button(c::kVisitSiteButton, {683, 532, 112, 24}, "点击进入"),
        {c::kReportBox, K::MultiLineEdit, 0, {8, 560, 848, 48}, "", {19, 700}, Colour{255, 255, 0}, Colour{0, 0, 128}},
        {c::kUsageBox, K::MultiLineEdit, 1, {8, 40, 848, 144}, kUsageText, {15, 700}, Colour{255, 80, 128}, kWhite},
        {c::kDescriptionLabel, K::WrappedLabel, 1, {8, 192, 840, 88}, kDescriptionText, {21, 400}, kBlack, kNone},
        {c::kUsagePicture, K::Picture, 1, {64, 282, 704, 326}, "", {12, 400}, kNone, kNone},
        {c::kContactLabel, K::Label, 2, {144, 36, 600, 32}, "交换友情交换联系客服QQ 800000001", {37, 400}, kBlack, kNone},
        {c::kLinksView, K::WebPane, 2, {0, 72, 864, 544}, "", {12, 400}, kNone, kWhite},
    };
    const auto controls = Controls();
    // The sizes are checked first so the index walk below never reads past either list. A control
    // added or removed fails here before any row is compared.
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Expected& e = expected[i];
        const ControlDescription& control = controls[i];
        SCOPED_TRACE(std::string(e.name));
        EXPECT_EQ(control.name, e.name) << "the order of creation is the focus order";
        EXPECT_EQ(control.kind, e.kind);
        EXPECT_EQ(control.page, e.page);
        EXPECT_EQ(control.place, e.place);
        // Every kind of text (fixed, usage and contact) is compared through the same InitialText
        // call, after the settings are filled in.
        EXPECT_EQ(InitialText(control, kSettings), e.text);
        EXPECT_EQ(control.font, e.font);
        EXPECT_EQ(control.foreground, e.foreground);
        EXPECT_EQ(control.background, e.background);
    }
}

// The outer size is the client size plus the assumed frame: 867 - 864 = 3 across and 643 - 616 =
// 27 down. The placement tests check AssumedFrame against these numbers.
TEST(WindowLayoutValues, TheWindowItsPagesAndItsAddresses) {
    EXPECT_EQ(kClientSize.width, 864);
    EXPECT_EQ(kClientSize.height, 616);
    EXPECT_EQ(kOuterSize.width, 867);
    EXPECT_EQ(kOuterSize.height, 643);
    EXPECT_EQ(kDefaultFont, (Font{12, 400}));
    EXPECT_EQ(kTabTitleFont, (Font{21, 700}));
    ASSERT_EQ(std::size(kPageTitles), 3u);
    EXPECT_EQ(kPageTitles[0], "原创生成");
    EXPECT_EQ(kPageTitles[1], "使用说明");
    EXPECT_EQ(kPageTitles[2], "友情链接");
    // 32 is also the status label's top, the highest control in the table.
    EXPECT_EQ(TopmostControl(), 32);
    EXPECT_EQ(kMessageTitle, "信息：");
    EXPECT_EQ(kFatalErrorTitle, "错误");
    EXPECT_EQ(WindowTitle(kSettings),
              "禾鹊SEO—原创内容生成软件 -全网独家原创算法（非近义词伪原创）适合任何行业使用 官方网址：127.0.0.1:8790");
    EXPECT_EQ(SiteAddress(kSettings), "http://127.0.0.1:8790/");
    EXPECT_EQ(LinksPageAddress(kSettings), "http://127.0.0.1:8790/gg/you.html");
}

}  // namespace
}  // namespace seo::window
