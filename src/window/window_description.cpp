/*
 * The whole window layout is one constant table of control descriptions, grouped by tab page in
 * creation order, plus the texts that depend on the settings. Layers read the table through
 * Controls and FindControl. InitialText takes a control's starting text either from the table or
 * from a builder that uses the settings, and AccessibleName falls back on it. SiteAddress also
 * feeds the usage text, so the visit-site button and the usage page name the same root.
 */
#include "window/window_description.h"

#include <algorithm>
#include <array>

#include "generation/control_names.h"

namespace seo::window {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};

using K = ControlKind;
namespace c = control;

// The description page's paragraph needs no settings, so it sits in the table directly with the
// default Fixed source.
constexpr std::string_view kDescription =
    "禾鹊SEO原创文章生成网是全网独家最好的原创内容生成工具，为SEO优化者免费提供高质量原创内容生成服务，"
    "快速提升搜索引擎收录和关键词排名，SEO网站优化首选的站长工具，100%原创内容生成而并非伪原创（非近义词）处理，"
    "相关性原创文章一键生成，让天下再也没有难写的原创文章！";

// The order of entries is the creation and focus order, and FindControl returns the first entry of
// a name, so a repeated name would hide every later entry from it. Places are layout pixels at
// scale 1, and each page value indexes kPageTitles.
const std::array kControls = {
    // Page "原创生成".
    ControlDescription{.name = c::kSourceCaption, .kind = K::Label, .page = 0, .place = {8, 40, 96, 24},
                       .foreground = kBlack, .text = "待原创处理的文章"},
    ControlDescription{.name = c::kResultCaption, .kind = K::Label, .page = 0, .place = {440, 40, 104, 24},
                       .foreground = kBlack, .text = "处理后的原创文章"},
    ControlDescription{.name = c::kStatusLabel, .kind = K::Label, .page = 0, .place = {680, 32, 168, 22},
                       .font = {12, kBold}, .foreground = Colour{255, 0, 0}, .alignment = Alignment::Centred,
                       .fitsCaptions = true, .onClick = ClickHandler::StatusDetails},
    ControlDescription{.name = c::kSourceBox, .kind = K::MultiLineEdit, .page = 0, .place = {8, 64, 416, 408},
                       .foreground = kBlack, .background = kWhite, .verticalScrollBar = true,
                       .accessibleName = "原文"},
    ControlDescription{.name = c::kResultBox, .kind = K::MultiLineEdit, .page = 0, .place = {432, 64, 424, 408},
                       .foreground = kBlack, .background = kWhite, .verticalScrollBar = true,
                       .accessibleName = "结果"},
    ControlDescription{.name = c::kPassCountCaption, .kind = K::Label, .page = 0, .place = {16, 488, 64, 32},
                       .foreground = kBlack, .text = "处理次数"},
    ControlDescription{.name = c::kPassCountBox, .kind = K::SingleLineEdit, .page = 0, .place = {70, 493, 72, 24},
                       .foreground = kBlack, .background = kWhite, .text = "1",
                       .accessibleName = "处理次数"},
    ControlDescription{.name = c::kGenerateButton, .kind = K::Button, .page = 0, .place = {152, 487, 112, 32},
                       .text = "开始生成", .onClick = ClickHandler::Generate},
    ControlDescription{.name = c::kMoreSoftwareButton, .kind = K::Button, .page = 0, .place = {288, 488, 88, 32},
                       .text = "更多免费软件", .onClick = ClickHandler::MoreSoftware},
    ControlDescription{.name = c::kImportFilesButton, .kind = K::Button, .page = 0, .place = {464, 495, 112, 32},
                       .text = "批量导入文件", .onClick = ClickHandler::ImportFiles},
    ControlDescription{.name = c::kChooseSaveDirButton, .kind = K::Button, .page = 0, .place = {600, 494, 112, 32},
                       .text = "选择保存目录", .onClick = ClickHandler::ChooseSaveDir},
    ControlDescription{.name = c::kBatchProcessButton, .kind = K::Button, .page = 0, .place = {728, 494, 112, 32},
                       .text = "一键批量处理", .onClick = ClickHandler::BatchProcess},
    ControlDescription{.name = c::kReportCaption, .kind = K::Label, .page = 0, .place = {11, 536, 85, 16},
                       .foreground = kBlack, .text = "原创度检测数据"},
    ControlDescription{.name = c::kSiteNoteLabel, .kind = K::Label, .page = 0, .place = {480, 536, 192, 16},
                       .foreground = kBlack, .text = "在网站上面可以支持文字+图片处理"},
    ControlDescription{.name = c::kVisitSiteButton, .kind = K::Button, .page = 0, .place = {683, 532, 112, 24},
                       .text = "点击进入", .onClick = ClickHandler::VisitSite},
    ControlDescription{.name = c::kReportBox, .kind = K::MultiLineEdit, .page = 0, .place = {8, 560, 848, 48},
                       .font = {19, kBold}, .foreground = Colour{255, 255, 0}, .background = Colour{0, 0, 128},
                       .verticalScrollBar = true, .fixedLineStep = true,
                       .accessibleName = "原创度检测数据"},
    // Page "使用说明".
    ControlDescription{.name = c::kUsageBox, .kind = K::MultiLineEdit, .page = 1, .place = {8, 40, 848, 144},
                       .font = {15, kBold}, .foreground = Colour{255, 80, 128}, .background = kWhite,
                       .textSource = TextSource::UsageText, .fitsLines = true,
                       .accessibleName = "使用说明"},
    ControlDescription{.name = c::kDescriptionLabel, .kind = K::WrappedLabel, .page = 1, .place = {8, 192, 840, 88},
                       .font = {21, kNormal}, .foreground = kBlack, .text = kDescription, .fixedLineStep = true},
    ControlDescription{.name = c::kUsagePicture, .kind = K::Picture, .page = 1, .place = {64, 282, 704, 326},
                       .accessibleName = "原创度检测示例"},
    // Page "友情链接".
    // At 37 pixels the line is wider and taller than its box: the number must show whole.
    ControlDescription{.name = c::kContactLabel, .kind = K::Label, .page = 2, .place = {144, 36, 600, 32},
                       .font = {37, kNormal}, .foreground = kBlack, .textSource = TextSource::ContactLine,
                       .fitsBox = true},
    ControlDescription{.name = c::kLinksView, .kind = K::WebPane, .page = 2, .place = {0, 72, 864, 544},
                       .background = kWhite, .onClick = ClickHandler::OpenLinksPage,
                       .accessibleName = "友情链接"},
};

// The site root is computed once and used twice: as the base of the API document path, root
// followed by api/api.docx, and as the official address. The support number from the settings
// closes the last line.
std::string UsageText(const WindowSettings& settings) {
    const std::string site = SiteAddress(settings);
    return "使用说明：\n"
           "\n"
           "您只需将互联网的文章复制到待原创处理区，然后进行原创处理（本站全网独家原创算法，"
           "并非是市面上的垃圾近义词替换的伪原创）\n"
           "本站原创处理的内容原创率在百分之95以上，而且拥有高质量的可读性，支持批量处理！"
           "同时本站支持开发者api调用处理，\n"
           "\n"
           "调用接口说明地址 " +
           site + "api/api.docx    官方网址 " + site + "\n" + "客服QQ " + settings.supportContactNumber;
}

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const ControlDescription> Controls() { return kControls; }

// A linear search over the 21 entries; it returns the first match, or null for a name not in the
// table.
const ControlDescription* FindControl(std::string_view name) {
    for (const ControlDescription& control : kControls) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

// Takes the minimum top edge over every page, not just the first. The status label's 32 beats the
// contact label's 36 and the 40 of the other pages, so the result is 32. With an empty comparator
// and a projection, ranges::min returns the whole element, hence the trailing .place.top.
int TopmostControl() {
    return std::ranges::min(kControls, {}, [](const ControlDescription& control) { return control.place.top; })
        .place.top;
}

// The two settings-driven sources ignore the table's text. Fixed breaks out of the switch to
// return a copy of the table text, which is empty for controls that have none.
std::string InitialText(const ControlDescription& control, const WindowSettings& settings) {
    switch (control.textSource) {
        case TextSource::UsageText:
            return UsageText(settings);
        case TextSource::ContactLine:
            return "交换友情交换联系客服QQ " + settings.linksContactNumber;
        case TextSource::Fixed:
            break;
    }
    return std::string(control.text);
}

// Boxes, the picture and the links pane carry their own name. Labels and buttons leave it empty
// and are named by their initial text, which for the contact label includes the links contact
// number.
std::string AccessibleName(const ControlDescription& control, const WindowSettings& settings) {
    return control.accessibleName.empty() ? InitialText(control, settings) : std::string(control.accessibleName);
}

// The service host, with its port when it has one, is appended to the fixed title text.
std::string WindowTitle(const WindowSettings& settings) {
    return "禾鹊SEO—原创内容生成软件 -全网独家原创算法（非近义词伪原创）适合任何行业使用 官方网址：" +
           settings.serviceHost;
}

// The trailing slash lets callers append a path directly, as UsageText does.
std::string SiteAddress(const WindowSettings& settings) {
    return "http://" + settings.serviceHost + "/";
}

std::string LinksPageAddress(const WindowSettings& settings) {
    return "http://" + settings.serviceHost + "/gg/you.html";
}

}  // namespace seo::window
