/*
 * Finds the folder part of a path and keeps the two folders the batch dialogs start in, ignoring
 * empty or folderless choices.
 */
#include "window/dialog_folders.h"

namespace seo::window {

NativePath FolderOfPath(const NativePath& path) {
    const std::size_t name = path.AfterLastSeparator().Raw().size();
    // No separator means the whole path is the name. For "C:\a\b.txt", the name is 5 of 10
    // characters, leaving "C:\a\".
    if (name == path.Raw().size()) return NativePath();
    return NativePath(path.Raw().substr(0, path.Raw().size() - name));
}

void DialogFolders::FilesChosen(std::span<const NativePath> files) {
    if (files.empty()) return;
    NativePath folder = FolderOfPath(files.front());
    // A bare file name yields no folder, so the previous one stays.
    if (!folder.Empty()) filesFolder_ = std::move(folder);
}

void DialogFolders::OutputChosen(const NativePath& folder) {
    if (!folder.Empty()) outputFolder_ = folder;
}

}  // namespace seo::window
