#pragma once
// What a batch's details show: the files that failed with why, and the files saved with
// characters that code page 936 could not carry.
#include <cstddef>
#include <vector>

#include "text/native_path.h"
#include "text/types.h"

namespace seo {

struct FileProblem {
    NativePath path;
    Text reason;  // code page 936
};

struct BatchReport {
    Text summary;  // the status line's text
    std::vector<FileProblem> failed;
    std::vector<FileProblem> replaced;
};

// The details window's own words, UTF-8; each window layer draws them.
namespace report_texts {
inline constexpr char8_t kTitle[] = u8"批量处理详情";
inline constexpr char8_t kFailedHeading[] = u8"失败的文件";
inline constexpr char8_t kReplacedHeading[] = u8"有字符被替换为“?”的文件（已保存）";
inline constexpr char8_t kFileColumn[] = u8"文件";
inline constexpr char8_t kReasonColumn[] = u8"原因";
inline constexpr char8_t kRetryButton[] = u8"重新上传失败的文件";
inline constexpr char8_t kCloseButton[] = u8"关闭";
}  // namespace report_texts

}  // namespace seo
