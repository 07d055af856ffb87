/*
 * Reads a file whole into memory while never keeping more than `limit` bytes, and tells apart a
 * missing path, a folder, a read failure and an oversized file. A regular file's size is checked
 * before anything is read. Everything else is read in 64 KiB chunks with the running total
 * checked, so a pipe is cut off as soon as it passes the limit.
 */
#include "cli/bounded_file.h"

#include <fstream>

#include "cli/file_paths.h"

namespace seo::cli {

FileRead ReadFileUpTo(const std::string& utf8Path, std::uint64_t limit) {
    FileRead read;
    const std::filesystem::path path = FsPath(utf8Path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        read.problem = FileRead::Problem::kMissing;
        return read;
    }
    if (error) {
        read.problem = FileRead::Problem::kUnreadable;
        read.reason = error.message();
        return read;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        read.problem = FileRead::Problem::kFolder;
        return read;
    }
    if (status.type() == std::filesystem::file_type::regular) {
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        // If the size cannot be read, the read goes ahead and the chunked loop still enforces the
        // limit.
        if (!error && size > limit) {
            read.problem = FileRead::Problem::kTooLarge;
            return read;
        }
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        read.problem = FileRead::Problem::kUnreadable;
        return read;
    }
    char chunk[65536];
    while (file) {
        file.read(chunk, sizeof chunk);
        const auto got = static_cast<std::size_t>(file.gcount());
        // With a limit of 100000, the first 65536-byte chunk is kept, but the second would make
        // 131072, so the bytes are dropped and kTooLarge is returned.
        if (read.bytes.size() + got > limit) {
            read.problem = FileRead::Problem::kTooLarge;
            read.bytes.clear();
            read.bytes.shrink_to_fit();
            return read;
        }
        read.bytes.append(chunk, got);
    }
    // The loop also stops on a read error, and only reaching end of file means every byte was
    // read.
    if (!file.eof()) {
        read.problem = FileRead::Problem::kUnreadable;
        read.bytes.clear();
    }
    return read;
}

}  // namespace seo::cli
