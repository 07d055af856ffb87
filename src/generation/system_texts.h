#pragma once
// The flows' own texts, in code page 936.

namespace seo::texts {

// 内容正在处理，请稍后！
inline constexpr char kBusyCaption[] =
    "\xC4\xDA\xC8\xDD\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3\xA3\xA1";
// 保存目录不能为空
inline constexpr char kSaveDirectoryEmpty[] = "\xB1\xA3\xB4\xE6\xC4\xBF\xC2\xBC\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5";
// 请输入欲打开的文件：
inline constexpr char kOpenFilesTitle[] =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD3\xFB\xB4\xF2\xBF\xAA\xB5\xC4\xCE\xC4\xBC\xFE\xA3\xBA";
// 请选择路径
inline constexpr char kChooseFolderInstruction[] = "\xC7\xEB\xD1\xA1\xD4\xF1\xC2\xB7\xBE\xB6";
// 批量处理中：  (followed by "done/total")
inline constexpr char kBatchRunningPrefix[] = "\xC5\xFA\xC1\xBF\xB4\xA6\xC0\xED\xD6\xD0\xA3\xBA";
// 批量处理完成：成功   (followed by the count of saved files)
inline constexpr char kBatchDonePrefix[] =
    "\xC5\xFA\xC1\xBF\xB4\xA6\xC0\xED\xCD\xEA\xB3\xC9\xA3\xBA\xB3\xC9\xB9\xA6 ";
// ，失败   (followed by the count of failed files)
inline constexpr char kBatchFailedInfix[] = "\xA3\xAC\xCA\xA7\xB0\xDC ";

}  // namespace seo::texts
