/*
 * Holds the window's control table, the page titles and the texts the controls start with. Lookups
 * by name or by ID walk the table in order, returning the first match or null. InitialText matches
 * a description by its name, and the texts that carry the service host or a contact number are
 * widened from the settings on each call.
 */
#include "win32/window_layout.h"

#include <array>

#include "generation/control_names.h"
#include "win32/wide_text.h"

namespace seo::win32 {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kNormal = FW_NORMAL;
constexpr int kBold = FW_BOLD;
constexpr int kDefault = kDefaultFontPixels;

// Converts a width and height to right and bottom: At(8, 40, 96, 24) gives {8, 40, 104, 64}.
constexpr RECT At(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

using K = ControlKind;
namespace c = control;

// The IDs run 1001 to 1016 on page 0, 1101 to 1103 on page 1 and 1201 to 1202 on page 2, so the
// hundreds digit follows the page. Trailing booleans fill, in order, centred, verticalScrollBar,
// fixedLineStep, fitsCaptions and clickable. The status label is therefore centred, fitting its
// captions and clickable. The source and result boxes get only a scroll bar. The report box gets a
// scroll bar and a fixed line step.
const std::array kControls = {
    // Page "原创生成".
    ControlDescription{c::kSourceCaption, 1001, 0, K::Label, At(8, 40, 96, 24), kDefault, kNormal, kBlack, {}},
    ControlDescription{c::kResultCaption, 1002, 0, K::Label, At(440, 40, 104, 24), kDefault, kNormal, kBlack, {}},
    ControlDescription{c::kStatusLabel, 1003, 0, K::Label, At(680, 32, 168, 22), 12, kBold, RGB(255, 0, 0), {}, true,
                       false, false, true, true},
    ControlDescription{c::kSourceBox, 1004, 0, K::MultiLineEdit, At(8, 64, 416, 408), kDefault, kNormal, kBlack,
                       kWhite, false, true},
    ControlDescription{c::kResultBox, 1005, 0, K::MultiLineEdit, At(432, 64, 424, 408), kDefault, kNormal, kBlack,
                       kWhite, false, true},
    ControlDescription{c::kPassCountCaption, 1006, 0, K::Label, At(16, 488, 64, 32), kDefault, kNormal, kBlack, {}},
    ControlDescription{c::kPassCountBox, 1007, 0, K::SingleLineEdit, At(70, 493, 72, 24), kDefault, kNormal, kBlack,
                       kWhite},
    ControlDescription{c::kGenerateButton, 1008, 0, K::Button, At(152, 487, 112, 32), kDefault, kNormal, {}, {}},
    ControlDescription{c::kMoreSoftwareButton, 1009, 0, K::Button, At(288, 488, 88, 32), kDefault, kNormal, {}, {}},
    ControlDescription{c::kImportFilesButton, 1010, 0, K::Button, At(464, 495, 112, 32), kDefault, kNormal, {}, {}},
    ControlDescription{c::kChooseSaveDirButton, 1011, 0, K::Button, At(600, 494, 112, 32), kDefault, kNormal, {}, {}},
    ControlDescription{c::kBatchProcessButton, 1012, 0, K::Button, At(728, 494, 112, 32), kDefault, kNormal, {}, {}},
    ControlDescription{c::kReportCaption, 1013, 0, K::Label, At(11, 536, 85, 16), kDefault, kNormal, kBlack, {}},
    ControlDescription{c::kSiteNoteLabel, 1014, 0, K::Label, At(480, 536, 192, 16), kDefault, kNormal, kBlack, {}},
    ControlDescription{c::kVisitSiteButton, 1015, 0, K::Button, At(683, 532, 112, 24), kDefault, kNormal, {}, {}},
    ControlDescription{c::kReportBox, 1016, 0, K::MultiLineEdit, At(8, 560, 848, 48), 19, kBold, RGB(255, 255, 0),
                       RGB(0, 0, 128), false, true, true},
    // Page "使用说明".
    ControlDescription{c::kUsageBox, 1101, 1, K::MultiLineEdit, At(8, 40, 848, 144), 15, kBold, RGB(255, 80, 128),
                       kWhite, false, false, true},
    ControlDescription{c::kDescriptionLabel, 1102, 1, K::WrappedLabel, At(8, 192, 840, 88), 21, kNormal, kBlack, {},
                       false, false, true},
    ControlDescription{c::kUsagePicture, 1103, 1, K::Picture, At(64, 282, 704, 326), kDefault, kNormal, {}, {}},
    // Page "友情链接".
    ControlDescription{c::kContactLabel, 1201, 2, K::Label, At(144, 36, 600, 32), 37, kNormal, kBlack, {}},
    ControlDescription{c::kLinksView, 1202, 2, K::WebPane, At(0, 72, 864, 544), kDefault, kNormal, {}, kWhite},
};

// The index here is the page number that the descriptions carry.
const std::array<const wchar_t*, 3> kPageTitles = {L"原创生成", L"使用说明", L"友情链接"};

// The conversion goes through UTF-8, of which ASCII is a subset, so a non-ASCII setting still
// converts.
std::wstring Widen(const std::string& ascii) { return Utf8ToWide(ascii); }

// Lines end in CR LF, the break a multi-line edit control draws. The host appears twice, in the
// interface address and in the site address.
std::wstring UsageText(const WindowSettings& settings) {
    const std::wstring host = Widen(settings.serviceHost);
    return L"使用说明：\r\n"
           L"\r\n"
           L"您只需将互联网的文章复制到待原创处理区，然后进行原创处理（本站全网独家原创算法，"
           L"并非是市面上的垃圾近义词替换的伪原创）\r\n"
           L"本站原创处理的内容原创率在百分之95以上，而且拥有高质量的可读性，支持批量处理！"
           L"同时本站支持开发者api调用处理，\r\n"
           L"\r\n"
           L"调用接口说明地址 http://" +
           host + L"/api/api.docx    官方网址 http://" + host + L"/\r\n" + L"客服QQ " +
           Widen(settings.supportContactNumber);
}

constexpr const wchar_t* kDescription =
    L"禾鹊SEO原创文章生成网是全网独家最好的原创内容生成工具，为SEO优化者免费提供高质量原创内容生成服务，"
    L"快速提升搜索引擎收录和关键词排名，SEO网站优化首选的站长工具，100%原创内容生成而并非伪原创（非近义词）处理，"
    L"相关性原创文章一键生成，让天下再也没有难写的原创文章！";

}  // namespace

// The span views the static array, so it stays valid for the whole process.
std::span<const ControlDescription> ControlTable() { return kControls; }

// This is a linear search over a table of about twenty entries. A name not in the table returns
// null.
const ControlDescription* FindControlDescription(std::string_view name) {
    for (const ControlDescription& control : kControls) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

// IDs are unique in the table, so at most one entry matches. An unknown ID, such as the tab
// control's, returns null.
const ControlDescription* FindControlDescription(int id) {
    for (const ControlDescription& control : kControls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

std::span<const wchar_t* const> PageTitles() { return kPageTitles; }

// Controls not named below get an empty text: the status label, the source, result and report
// boxes, the picture and the web pane.
std::wstring InitialText(const ControlDescription& control, const WindowSettings& settings) {
    const std::string_view name = control.name;
    if (name == c::kSourceCaption) return L"待原创处理的文章";
    if (name == c::kResultCaption) return L"处理后的原创文章";
    if (name == c::kPassCountCaption) return L"处理次数";
    if (name == c::kPassCountBox) return L"1";
    if (name == c::kGenerateButton) return L"开始生成";
    if (name == c::kMoreSoftwareButton) return L"更多免费软件";
    if (name == c::kImportFilesButton) return L"批量导入文件";
    if (name == c::kChooseSaveDirButton) return L"选择保存目录";
    if (name == c::kBatchProcessButton) return L"一键批量处理";
    if (name == c::kVisitSiteButton) return L"点击进入";
    if (name == c::kReportCaption) return L"原创度检测数据";
    if (name == c::kSiteNoteLabel) return L"在网站上面可以支持文字+图片处理";
    if (name == c::kUsageBox) return UsageText(settings);
    if (name == c::kDescriptionLabel) return kDescription;
    // The number is taken from the settings each time, not fixed at startup.
    if (name == c::kContactLabel) return L"交换友情交换联系客服QQ " + Widen(settings.linksContactNumber);
    return {};
}

std::wstring WindowTitle(const WindowSettings& settings) {
    return L"禾鹊SEO—原创内容生成软件 -全网独家原创算法（非近义词伪原创）适合任何行业使用 官方网址：" +
           Widen(settings.serviceHost);
}

// This builds the address from the same host as the links fallback click in the bindings.
std::wstring LinksPageAddress(const WindowSettings& settings) {
    return L"http://" + Widen(settings.serviceHost) + L"/gg/you.html";
}

}  // namespace seo::win32
