#pragma once
// The names a screen reader and UI automation must find each control by, restated here on
// purpose instead of read from the window description: the tests of both window layers compare
// what their toolkit reports with this table. The status line is named by its caption, which
// the flows set, and the description label by its long text; both are left out.
#include <string_view>

#include "generation/control_names.h"

namespace seo::testing {

struct AccessibleNameCase {
    std::string_view control;
    std::string_view name;  // UTF-8
};

inline constexpr AccessibleNameCase kAccessibleNames[] = {
    {control::kSourceCaption, "待原创处理的文章"},
    {control::kResultCaption, "处理后的原创文章"},
    {control::kSourceBox, "原文"},
    {control::kResultBox, "结果"},
    {control::kPassCountCaption, "处理次数"},
    {control::kPassCountBox, "处理次数"},
    {control::kGenerateButton, "开始生成"},
    {control::kMoreSoftwareButton, "更多免费软件"},
    {control::kImportFilesButton, "批量导入文件"},
    {control::kChooseSaveDirButton, "选择保存目录"},
    {control::kBatchProcessButton, "一键批量处理"},
    {control::kReportCaption, "原创度检测数据"},
    {control::kSiteNoteLabel, "在网站上面可以支持文字+图片处理"},
    {control::kVisitSiteButton, "点击进入"},
    {control::kReportBox, "原创度检测数据"},
    {control::kUsageBox, "使用说明"},
    {control::kUsagePicture, "原创度检测示例"},
    {control::kLinksView, "友情链接"},
};

}  // namespace seo::testing
