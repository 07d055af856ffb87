#pragma once
// What the status line says once the user has chosen a batch's files or its output folder, so
// the choice can be seen before the batch starts.
#include <cstddef>

#include "text/native_path.h"
#include "text/types.h"

namespace seo {

// "已选择 24 个文件"; code page 936.
Text FilesChosenCaption(int count);

// "保存到：" and the folder's own name, a long one shortened in its middle; "未选择保存目录" for
// the empty path. Code page 936 (a character it lacks shows as "?": the hint shows the path).
Text SaveFolderCaption(const NativePath& folder);

// The characters of a folder name the caption keeps whole; a longer one keeps its start and
// its end around "…".
inline constexpr std::size_t kFolderNameShown = 16;

}  // namespace seo
