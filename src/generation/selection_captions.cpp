#include "generation/selection_captions.h"

#include <string>
#include <vector>

#include "encoding/code_page.h"

namespace seo {
namespace {

// The UTF-8 text cut into its characters (a lead byte and its continuation bytes).
std::vector<std::string> Characters(const std::string& utf8) {
    std::vector<std::string> characters;
    for (unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80 || characters.empty()) characters.emplace_back();
        characters.back().push_back(static_cast<char>(byte));
    }
    return characters;
}

std::string Shortened(const std::string& utf8) {
    const std::vector<std::string> characters = Characters(utf8);
    if (characters.size() <= kFolderNameShown) return utf8;
    const std::size_t head = (kFolderNameShown - 1) / 2;
    const std::size_t tail = kFolderNameShown - 1 - head;
    std::string shown;
    for (std::size_t i = 0; i < head; ++i) shown += characters[i];
    shown += "\xE2\x80\xA6";  // …
    for (std::size_t i = characters.size() - tail; i < characters.size(); ++i) shown += characters[i];
    return shown;
}

// The folder's last part; the whole path for a root ("/", "C:\").
std::string FolderName(const NativePath& folder) {
    std::string path = folder.Raw();
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const std::string name = NativePath(path).AfterLastSeparator().Raw();
    return name.empty() || (name.size() == 2 && name[1] == ':') ? folder.Raw() : name;
}

}  // namespace

Text FilesChosenCaption(int count) {
    return Utf8ToAnsi(u8"已选择 ") + std::to_string(count) + Utf8ToAnsi(u8" 个文件");
}

Text SaveFolderCaption(const NativePath& folder) {
    if (folder.Empty()) return Utf8ToAnsi(u8"未选择保存目录");
    const std::string name = Shortened(FolderName(folder));
    return Utf8ToAnsi(u8"保存到：") + Utf8ToAnsi(Utf8View(name));
}

}  // namespace seo
