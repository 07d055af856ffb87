/*
 * Gathers the files a batch rewrites from the paths named on the command line and from the lines
 * of a --from list, and works out the sub-folder under the output folder that each rewrite goes
 * to. A Collector keeps the files found and the problems met, in the order they come. Named
 * folders are walked, recursively on request and skipping the output folder, while list lines that
 * carry kLayoutMarker get their layout back from the text after it. CheckOutputNames must run
 * last: it drops files named twice and reports any two that would be saved under one name.
 * FailedList writes each file's `listed` form, which AddListed reads back unchanged.
 */
#include "cli/batch_inputs.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "cli/bounded_file.h"
#include "cli/file_paths.h"
#include "cli/terminal.h"
#include "cli/text_decoding.h"
#include "generation/whole_file.h"

namespace seo::cli {

#ifdef _WIN32
const char kLayoutMarker[] = "\\.\\";
#else
const char kLayoutMarker[] = "/./";
#endif

namespace {

namespace fs = std::filesystem;

// Only the last four characters are compared, after lowering ASCII letters, so "A.TXT" matches and
// a name shorter than four characters never does.
bool IsTextFileName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return ending == ".txt";
}

std::string Quoted(const std::string& utf8) { return "\"" + utf8 + "\""; }

// Falls back to the path as given when it cannot be made absolute.
std::string AbsoluteUtf8(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return Utf8Of(error ? path : absolute);
}

// The last marker in a listed line, where the walked folder ends.
std::size_t MarkerAt(const std::string& line) {
    // The marker is appended right after the walked root, which lexically_normal leaves without
    // "." segments, so the last marker is the one Walk wrote.
    std::size_t at = line.rfind(kLayoutMarker);
#ifdef _WIN32
    // On Windows a list may spell the marker with forward slashes too; whichever of the two comes
    // later is taken.
    const std::size_t slashes = line.rfind("/./");
    if (slashes != std::string::npos && (at == std::string::npos || slashes > at)) at = slashes;
#endif
    return at;
}

class Collector {
public:
    // The output folder is compared by file identity, so another spelling of it or a link to it is
    // still recognised; when it cannot be identified, nothing is skipped.
    Collector(bool recursive, const std::string& outputFolder) : recursive_(recursive) {
        output_ = IdentifyFile(Utf8ToNativePath(Utf8View(outputFolder)));
    }

    void AddNamed(const std::string& utf8) {
        const fs::path path = FsPath(utf8);
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        // The not-found type is tested before the error, so a missing path gets its own message
        // instead of the system's words.
        if (status.type() == fs::file_type::not_found) {
            problems.push_back(Quoted(utf8) + ": no such file or folder");
        } else if (error) {
            problems.push_back(Quoted(utf8) + ": " + error.message());
        } else if (status.type() == fs::file_type::directory) {
            Walk(path, utf8);
        } else {
            // A file named directly is taken whatever its extension, goes to the output folder
            // itself, and is listed by its absolute path.
            Add(BatchInput{Utf8ToNativePath(Utf8View(utf8)), "", AbsoluteUtf8(path)});
        }
    }

    void AddListed(const std::string& line) {
        const std::size_t marker = MarkerAt(line);
        if (marker == std::string::npos) {
            AddNamed(line);
            return;
        }
        // The marker is three characters long, and the text after it is the layout and the file
        // name: "/in/./a/b/x.txt" gives rest "a/b/x.txt" and layout "a/b".
        const std::string rest = line.substr(marker + std::char_traits<char>::length(kLayoutMarker));
        const std::string layout = Utf8Of(FsPath(rest).parent_path());
        std::error_code error;
        // The whole line, marker included, still names the file, so it is checked as it stands.
        const fs::file_status status = fs::status(FsPath(line), error);
        if (status.type() == fs::file_type::not_found) {
            problems.push_back(Quoted(line) + ": no such file");
        } else if (error) {
            problems.push_back(Quoted(line) + ": " + error.message());
        } else if (status.type() == fs::file_type::directory) {
            problems.push_back(Quoted(line) + ": a folder where the list names a file");
        } else {
            // The line is kept as read, so a --failed list written by this run repeats it
            // unchanged.
            Add(BatchInput{Utf8ToNativePath(Utf8View(line)), layout, line});
        }
    }

    // Files named twice (by any spelling or link) are rewritten once; two files that would be
    // saved under one name are refused, since the second would replace the first's rewrite.
    void CheckOutputNames(const std::string& outputFolder) {
        // Files are deduplicated by volume and file number, keeping the first occurrence in order;
        // a file whose identity cannot be read is always kept.
        std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
        std::map<std::string, const BatchInput*> byOutput;
        std::vector<BatchInput> kept;
        for (BatchInput& input : files) {
            if (const std::optional<FileIdentity> identity = IdentifyFile(input.path)) {
                if (!seen.insert({identity->volume, identity->file}).second) continue;
            }
            kept.push_back(std::move(input));
        }
        files = std::move(kept);
        for (const BatchInput& input : files) {
            const NativePath folder = input.layout.empty() ? Utf8ToNativePath(Utf8View(outputFolder))
                                                           : JoinPath(Utf8ToNativePath(Utf8View(outputFolder)),
                                                                      Utf8ToNativePath(Utf8View(input.layout)));
            // The saved name is the output folder, then the layout, then the input's last path
            // component: "out" with layout "a/b" and "x.txt" gives "out/a/b/x.txt".
            const std::string output = NativePathToUtf8(JoinPath(folder, input.path.AfterLastSeparator())).Raw();
            std::string key = output;
#ifdef _WIN32
            // Windows treats names that differ only in ASCII letter case as one file, so the key
            // is lowered there.
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
#endif
            const auto [at, added] = byOutput.emplace(key, &input);
            // Both files stay in `files`, and only the problem records the clash; for example,
            // "in/a.txt" and "other/a.txt" named directly are both saved as "out/a.txt".
            if (!added) {
                problems.push_back(Quoted(NativePathToUtf8(at->second->path).Raw()) + " and " +
                                   Quoted(NativePathToUtf8(input.path).Raw()) + " would both be saved as " +
                                   Quoted(output));
            }
        }
    }

    std::vector<BatchInput> files;
    std::vector<std::string> problems;

private:
    void Add(BatchInput input) { files.push_back(std::move(input)); }

    bool IsOutputFolder(const fs::path& folder) const {
        if (!output_) return false;
        const std::optional<FileIdentity> identity = IdentifyFile(NativeOf(folder));
        return identity && *identity == *output_;
    }

    void Walk(const fs::path& folder, const std::string& named) {
        // Found files are held apart, so a walk that fails part way adds none of the folder's
        // files, only the problem.
        std::vector<BatchInput> found;
        std::error_code error;
        // The root is made absolute and normal so that listed paths do not depend on the working
        // directory; trailing separators are then stripped so the marker follows the folder name
        // directly, with a one-character root kept as is.
        fs::path root = fs::absolute(folder, error).lexically_normal();
        if (error) root = folder;
        std::string rootUtf8 = Utf8Of(root);
        while (rootUtf8.size() > 1 && (rootUtf8.back() == '/' || rootUtf8.back() == '\\')) rootUtf8.pop_back();
        const auto take = [&](const fs::directory_entry& entry) {
            std::error_code ignored;
            const std::string name = Utf8Of(entry.path().filename());
            if (!IsTextFileName(name) || !entry.is_regular_file(ignored)) return;
            // The layout is taken relative to the folder as named, and "." or empty means the file
            // lies in the folder itself, which gets no layout and no marker; root "/in", layout
            // "a" and name "x.txt" give the listed form "/in/./a/x.txt".
            const std::string layout = Utf8Of(entry.path().parent_path().lexically_relative(folder));
            const bool top = layout.empty() || layout == ".";
            found.push_back(BatchInput{NativeOf(entry.path()), top ? "" : layout,
                                       top ? AbsoluteUtf8(entry.path())
                                           : rootUtf8 + kLayoutMarker + layout + Utf8Of(fs::path("/").make_preferred()) + name});
        };
        if (recursive_) {
            fs::recursive_directory_iterator walk(folder, error);
            for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
                std::error_code ignored;
                // A real, non-link sub-folder that is the output folder is not descended, so the
                // rewrites saved in it are not taken as inputs.
                if (walk->is_directory(ignored) && !walk->is_symlink(ignored) && IsOutputFolder(walk->path())) {
                    walk.disable_recursion_pending();
                    continue;
                }
                take(*walk);
            }
        } else {
            fs::directory_iterator walk(folder, error);
            for (; !error && walk != fs::directory_iterator(); walk.increment(error)) take(*walk);
        }
        // The loop conditions stop at the first iteration error, and that error becomes the
        // folder's problem.
        if (error) {
            problems.push_back(Quoted(named) + ": " + error.message());
            return;
        }
        // The files are sorted by native path, so the order does not depend on how the system
        // lists entries.
        std::sort(found.begin(), found.end(),
                  [](const BatchInput& a, const BatchInput& b) { return a.path.Raw() < b.path.Raw(); });
        for (BatchInput& input : found) Add(std::move(input));
    }

    const bool recursive_;
    std::optional<FileIdentity> output_;
};

// Splits on "\n", drops one trailing "\r" from each line and skips empty lines, so "a\r\n\r\nb"
// gives "a" and "b"; a last line without a break is kept.
std::vector<std::string> ListLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

BatchInputs CollectBatchInputs(const std::vector<std::string>& paths, const std::string& fromList, bool recursive,
                               const std::string& outputFolder, std::uint64_t listLimit) {
    Collector collector(recursive, outputFolder);
    // Named paths are taken before the list's lines, each in the order given.
    for (const std::string& path : paths) collector.AddNamed(path);
    if (!fromList.empty()) {
        std::string listText;
        bool read = true;
        if (fromList == "-") {
            const InputRead input = ReadStandardInput(listLimit);
            read = !input.failed && !input.tooLarge;
            listText = input.bytes;
        } else {
            const FileRead list = ReadFileUpTo(fromList, listLimit);
            read = list.problem == FileRead::Problem::kNone;
            listText = list.bytes;
            // A missing list gets its own message, and read is set back so the general "cannot be
            // read" message is not added as well.
            if (list.problem == FileRead::Problem::kMissing) {
                collector.problems.push_back("--from " + Quoted(fromList) + ": no such file");
                read = true;
            }
        }
        if (!read) collector.problems.push_back("--from " + Quoted(fromList) + ": the list cannot be read");
        // Lines are still read after a failure, from whatever bytes came back; a failed file read
        // returns none.
        for (const std::string& line : ListLines(TextAsUtf8(listText))) collector.AddListed(line);
    }
    // Must come after every path and line has been added, since it compares all files against one
    // another.
    collector.CheckOutputNames(outputFolder);
    return BatchInputs{std::move(collector.files), std::move(collector.problems)};
}

// Writes one line per file in the order given, each in its listed form, which AddListed turns back
// into the same path and layout.
std::string FailedList(const std::vector<const BatchInput*>& failed) {
    std::string list;
    for (const BatchInput* input : failed) list += input->listed + "\n";
    return list;
}

}  // namespace seo::cli
