#pragma once
// Where the batch's dialogs open: the file dialog in the folder the user last chose files from
// (the program's own folder the first time), the folder browser at the last chosen output
// folder. Remembered while the program runs; nothing is saved.
#include <span>
#include <string_view>

#include "text/native_path.h"

namespace seo::window {

// The file dialog's filters, in the order it offers them: its label and its pattern.
struct FileFilter {
    std::string_view label;
    std::string_view pattern;
};
inline constexpr FileFilter kOpenFileFilters[] = {{"文本文件 (*.txt)", "*.txt"}, {"所有文件 (*.*)", "*.*"}};

class DialogFolders {
public:
    explicit DialogFolders(NativePath programFolder) : filesFolder_(std::move(programFolder)) {}

    const NativePath& FilesFolder() const { return filesFolder_; }
    // Empty until a folder has been chosen: the dialog's own start then.
    const NativePath& OutputFolder() const { return outputFolder_; }

    // The folder of the first chosen file; a cancelled dialog (no files) changes nothing.
    void FilesChosen(std::span<const NativePath> files);
    // A cancelled browser (an empty path) changes nothing.
    void OutputChosen(const NativePath& folder);

private:
    NativePath filesFolder_;
    NativePath outputFolder_;
};

// The path up to and with its last separator; empty when it has none.
NativePath FolderOfPath(const NativePath& path);

}  // namespace seo::window
