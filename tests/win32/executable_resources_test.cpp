// What Windows reads from the program's executable before any of its code runs: the manifest
// and the icon. The test runs beside seo-rewriter.exe and opens it as data.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameW(L"seo-rewriter.exe", MAX_PATH, path, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ProgramPath();
        module_ = ::LoadLibraryExW(path_.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot open seo-rewriter.exe in the working folder";
    }
    void TearDown() override {
        if (module_) ::FreeLibrary(module_);
    }

    // The bytes of resource ID of TYPE, empty where there is none.
    std::string_view Resource(const wchar_t* type, WORD id) const {
        HRSRC found = ::FindResourceW(module_, MAKEINTRESOURCEW(id), type);
        if (!found) return {};
        HGLOBAL loaded = ::LoadResource(module_, found);
        const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
        if (!bytes) return {};
        return {static_cast<const char*>(bytes), ::SizeofResource(module_, found)};
    }

    std::wstring path_;
    HMODULE module_ = nullptr;
};

// Text between <ELEMENT …> and </ELEMENT>, empty where the element is missing.
std::string ElementText(std::string_view xml, std::string_view element) {
    const std::string open = "<" + std::string(element);
    const std::string close = "</" + std::string(element) + ">";
    std::size_t start = xml.find(open);
    while (start != std::string_view::npos && xml[start + open.size()] != ' ' && xml[start + open.size()] != '>')
        start = xml.find(open, start + 1);
    if (start == std::string_view::npos) return {};
    const std::size_t body = xml.find('>', start);
    const std::size_t end = xml.find(close, body);
    if (body == std::string_view::npos || end == std::string_view::npos) return {};
    return std::string(xml.substr(body + 1, end - body - 1));
}

TEST_F(ExecutableResources, ManifestIsEmbeddedAsTheProgramsOwn) {
    const std::string_view manifest = Resource(MAKEINTRESOURCEW(24), 1);
    ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST resource 1";
    // Windows itself must accept it, or the program would not start at all.
    ACTCTXW context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path_.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE activation = ::CreateActCtxW(&context);
    ASSERT_NE(activation, INVALID_HANDLE_VALUE) << "the manifest was refused: " << ::GetLastError();
    ::ReleaseActCtx(activation);

    EXPECT_EQ(ElementText(manifest, "dpiAwareness"), "PerMonitorV2");
    EXPECT_EQ(ElementText(manifest, "dpiAware"), "true/pm");
    // Text stays in code page 936 whatever the system's setting.
    EXPECT_EQ(manifest.find("<activeCodePage"), std::string_view::npos);

    struct Wanted {
        const char* what;
        const char* text;
    };
    const Wanted wanted[] = {
        {"common controls 6", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""},
        {"no elevation", "level=\"asInvoker\""},
        {"Windows 10 and 11", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"},
    };
    for (const Wanted& item : wanted) {
        SCOPED_TRACE(item.what);
        EXPECT_NE(manifest.find(item.text), std::string_view::npos);
    }
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// A PNG image with alpha, or a bitmap of 32 bits a pixel.
bool HasAlphaChannel(std::string_view image) {
    constexpr std::string_view png_signature("\x89PNG\r\n\x1a\n", 8);
    if (image.substr(0, 8) == png_signature) {
        // IHDR's colour type, 6: truecolour with alpha.
        return image.size() > 25 && image[25] == 6;
    }
    BITMAPINFOHEADER bitmap;
    if (image.size() < sizeof bitmap) return false;
    std::memcpy(&bitmap, image.data(), sizeof bitmap);
    return bitmap.biSize >= sizeof bitmap && bitmap.biBitCount == 32;
}

TEST_F(ExecutableResources, IconHasAnImageDrawnForEverySizeTheShellUses) {
    const std::string_view group = Resource(RT_GROUP_ICON, 1);
    ASSERT_GE(group.size(), sizeof(IconGroupHeader)) << "no icon group 1";
    IconGroupHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    ASSERT_GE(group.size(), sizeof header + header.count * sizeof(IconGroupEntry));

    // For each size the shell asks for (title bar, taskbar at 100 % and 150 %, Explorer's views),
    // Windows' own choice from the group must be an image of exactly that size, not a scaled one.
    for (const int size : {16, 24, 32, 48, 256}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const int id = ::LookupIconIdFromDirectoryEx(
            reinterpret_cast<BYTE*>(const_cast<char*>(group.data())), TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0);
        const std::string_view image = Resource(RT_ICON, static_cast<WORD>(id));
        ASSERT_FALSE(image.empty());
        HICON icon = ::CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                                static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0,
                                                LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP colour = {};
        ASSERT_NE(info.hbmColor, nullptr) << "a monochrome image";
        ASSERT_TRUE(::GetObjectW(info.hbmColor, sizeof colour, &colour));
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        EXPECT_TRUE(HasAlphaChannel(image)) << "the corners would be square";
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

}  // namespace
