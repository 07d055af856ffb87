#pragma once
// Which files a batch rewrites and where each is saved: the files named, the .txt files of the
// folders named (of their sub-folders too with --recursive, each saved in the same sub-folder
// under the output folder), and the paths of a list as --failed writes it.
#include <cstdint>
#include <string>
#include <vector>

#include "text/native_path.h"

namespace seo::cli {

struct BatchInput {
    NativePath path;  // as named, or found under a folder named
    // The sub-folder under the output folder the rewrite goes to, "" for the output folder itself.
    std::string layout;
    // For a list of failed files: the path made absolute, with the marker before the layout.
    std::string listed;
};

struct BatchInputs {
    std::vector<BatchInput> files;
    // What is wrong with the command line's paths: nothing is sent while there is any.
    std::vector<std::string> problems;
};

// The folder the rewrites go to is left out of the folders walked. `listLimit` bounds a list read.
BatchInputs CollectBatchInputs(const std::vector<std::string>& paths, const std::string& fromList, bool recursive,
                               const std::string& outputFolder, std::uint64_t listLimit);

// A list of paths as --failed writes it: one a line, UTF-8, each line break "\n".
std::string FailedList(const std::vector<const BatchInput*>& failed);

// Separates the folder that was walked from the sub-folder a file was found in, within a listed
// path; the path still names the file, since "." names the folder it is in.
extern const char kLayoutMarker[];

}  // namespace seo::cli
