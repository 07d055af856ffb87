#pragma once
// Object names of the window's controls, as the window description names them (UTF-8): the
// window gives them to its controls, the flows address boxes and labels by them, and tests
// find controls by them.
#include <string_view>

namespace seo::control {

inline constexpr std::string_view kTabControl = "选择夹1";

// Page "原创生成".
inline constexpr std::string_view kSourceCaption = "标签2";
inline constexpr std::string_view kResultCaption = "标签3";
inline constexpr std::string_view kStatusLabel = "标签8";
inline constexpr std::string_view kSourceBox = "编辑框2";
inline constexpr std::string_view kResultBox = "编辑框3";
inline constexpr std::string_view kPassCountCaption = "标签5";
inline constexpr std::string_view kPassCountBox = "编辑框5";
inline constexpr std::string_view kGenerateButton = "按钮1";
inline constexpr std::string_view kImportFilesButton = "按钮2";
inline constexpr std::string_view kBatchProcessButton = "按钮3";
inline constexpr std::string_view kChooseSaveDirButton = "按钮4";
inline constexpr std::string_view kVisitSiteButton = "按钮5";
inline constexpr std::string_view kMoreSoftwareButton = "按钮6";
inline constexpr std::string_view kReportCaption = "标签4";
inline constexpr std::string_view kSiteNoteLabel = "标签7";
inline constexpr std::string_view kReportBox = "编辑框4";

// Page "使用说明".
inline constexpr std::string_view kUsageBox = "编辑框1";
inline constexpr std::string_view kDescriptionLabel = "标签1";
inline constexpr std::string_view kUsagePicture = "图片框1";

// Page "友情链接".
inline constexpr std::string_view kContactLabel = "标签6";
inline constexpr std::string_view kLinksView = "超文本浏览框2";

}  // namespace seo::control
