// The batch's file writing over any file name and any bytes, in a scratch folder of its own.
// The name is what the batch takes of a path (what follows the last separator); before the
// write it may hold nothing, an old file, a link to a file outside the folder, a dangling link,
// a folder or a pipe. After the write the name holds exactly the bytes, or, when the write says
// it failed, everything is as it was; nothing outside the folder changes, and no temporary file
// is left. The folder is made under TMPDIR: on a memory file system (TMPDIR=/dev/shm) the flush
// costs nothing and the runs are about five times as many.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "generation/whole_file.h"

namespace {

namespace fs = std::filesystem;
using seo::Bytes;
using seo::NativePath;

// A finding names the check it broke.
void Fail(int line) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define CHECK(condition) ((condition) ? void() : Fail(__LINE__))

// root/scratch is written to; root/outside holds what links lead to.
struct Scene {
    fs::path root;
    fs::path scratch;
    fs::path outside;
};

// Made once and never destroyed, so the removal at exit still finds its paths.
const Scene& TheScene() {
    static const Scene* const scene = [] {
        std::string pattern = (fs::temp_directory_path() / "whole-file-fuzz-XXXXXX").string();
        CHECK(::mkdtemp(pattern.data()) != nullptr);
        const Scene* made = new Scene{pattern, fs::path(pattern) / "scratch", fs::path(pattern) / "outside"};
        fs::create_directory(made->scratch);
        fs::create_directory(made->outside);
        std::ofstream(made->outside / "target.txt", std::ios::binary) << "the target's own bytes";
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(TheScene().root, ignored);
        });
        return made;
    }();
    return *scene;
}

// Each entry of a folder by its raw name: its kind and its bytes (a link: where it leads).
using Listing = std::map<std::string, std::string>;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Listing List(const fs::path& folder) {
    Listing listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::file_status status = entry.symlink_status();
        std::string seen;
        switch (status.type()) {
        case fs::file_type::regular: seen = "file:" + ReadAll(entry.path()); break;
        case fs::file_type::symlink: seen = "link:" + fs::read_symlink(entry.path()).string(); break;
        case fs::file_type::directory: seen = "folder:" + std::to_string(List(entry.path()).size()); break;
        default: seen = "other"; break;
        }
        listing[entry.path().filename().string()] = seen;
    }
    return listing;
}

enum class Before { kNothing, kOldFile, kLinkOutside, kDanglingLink, kFolder, kPipe, kMaxValue = kPipe };

// A name the system takes for a new entry of the folder.
bool Plain(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name.find('\0') == std::string::npos;
}

void Prepare(const fs::path& path, Before before) {
    const Scene& scene = TheScene();
    switch (before) {
    case Before::kNothing: break;
    case Before::kOldFile: std::ofstream(path, std::ios::binary) << "old bytes, longer than some new ones"; break;
    case Before::kLinkOutside: CHECK(::symlink((scene.outside / "target.txt").c_str(), path.c_str()) == 0); break;
    case Before::kDanglingLink: CHECK(::symlink((scene.outside / "missing.txt").c_str(), path.c_str()) == 0); break;
    case Before::kFolder: fs::create_directory(path); break;
    case Before::kPipe: CHECK(::mkfifo(path.c_str(), 0644) == 0); break;
    }
}

void CheckWrite(const std::string& name, const std::string& full, const Bytes& bytes, bool expected) {
    const Scene& scene = TheScene();
    const Listing scratchBefore = List(scene.scratch);
    const Listing outsideBefore = List(scene.outside);
    const bool written = seo::WriteWholeFile(NativePath(full), bytes);
    CHECK(written == expected);
    CHECK(List(scene.outside) == outsideBefore);
    CHECK(List(scene.root).size() == 2);
    Listing scratchAfter = scratchBefore;
    if (written) {
        scratchAfter[name] = "file:" + std::string(bytes.begin(), bytes.end());
        CHECK(seo::ReadWholeFile(NativePath(full)) == bytes);
    }
    CHECK(List(scene.scratch) == scratchAfter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Before before = input.ConsumeEnum<Before>();
    const bool twice = input.ConsumeBool();
    const std::string name = NativePath(input.ConsumeRandomLengthString(300)).AfterLastSeparator().Raw();
    const Bytes bytes = input.ConsumeRemainingBytes<std::uint8_t>();

    const Scene& scene = TheScene();
    for (const fs::directory_entry& entry : fs::directory_iterator(scene.scratch)) fs::remove_all(entry.path());
    const std::string full = scene.scratch.string() + "/" + name;
    const bool plain = Plain(name);
    if (plain) Prepare(full, before);
    const bool replaceable = before != Before::kFolder && before != Before::kPipe;
    CheckWrite(name, full, bytes, plain && replaceable);
    if (twice) CheckWrite(name, full, Bytes(bytes.rbegin(), bytes.rend()), plain && replaceable);
    return 0;
}
