/*
 * Reads files, folders and links below a chosen root while callers go on using system paths. Each
 * access to the disk passes through where(), which puts the root in front. Failures come back as
 * an empty optional or false, not as exceptions from the filesystem library. resolve() builds on
 * linkTarget() and exists() to follow links itself, because the system would take an absolute
 * target from the machine's real root.
 */
#include "platform/system/file_tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kestrel::platform::system {

namespace fs = std::filesystem;

namespace {

// The root "/" becomes empty, so where("/sys") gives "/sys" and not "//sys"; "/tmp/t/" becomes
// "/tmp/t".
std::string withoutTrailingSlash(std::string root) {
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace

FileTree::FileTree(std::string root) : root_(withoutTrailingSlash(std::move(root))) {}

std::string FileTree::where(const std::string& path) const {
    if (path.empty() || path.front() != '/') return root_ + "/" + path;
    return root_ + path;
}

std::optional<std::string> FileTree::read(const std::string& path, std::size_t limit) const {
    std::ifstream in(where(path), std::ios::binary);
    if (!in) return std::nullopt;
    // The buffer is sized by the limit, not by the file's size, since files in /proc commonly
    // report size 0; gcount() then cuts it to what arrived. A file shorter than the limit sets eof
    // and fail but not bad, so it still counts as read.
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::optional<std::string> FileTree::firstLine(const std::string& path) const {
    auto text = read(path, 4096);
    if (!text) return std::nullopt;
    // Without a line end find() gives npos, which min() turns into the size, so nothing is erased.
    text->erase(std::min(text->find('\n'), text->size()));
    while (!text->empty() && (text->back() == ' ' || text->back() == '\t' || text->back() == '\r')) text->pop_back();
    return text;
}

std::optional<std::vector<std::string>> FileTree::list(const std::string& folder) const {
    std::error_code error;
    fs::directory_iterator it(where(folder), error);
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileTree::exists(const std::string& path) const {
    std::error_code error;
    return fs::exists(where(path), error);
}

std::optional<std::string> FileTree::linkTarget(const std::string& path) const {
    std::error_code error;
    const fs::path target = fs::read_symlink(where(path), error);
    if (error) return std::nullopt;
    return target.string();
}

std::optional<std::string> FileTree::resolve(const std::string& path) const {
    // Links are followed one part at a time, so that an absolute target ("/dev/pts/3")
    // stays inside the root.
    fs::path done = "/";
    // A stack of the parts still to walk, next one at the back. If /x/l links to "../y/z", then at
    // l done is "/x"; "..", "y" and "z" are pushed in reverse, ".." takes done back to "/", and
    // the result is "/y/z".
    std::vector<fs::path> left;
    for (const auto& part : fs::path(path).relative_path()) left.push_back(part);
    std::reverse(left.begin(), left.end());
    for (int links = 0; !left.empty();) {
        const fs::path part = left.back();
        left.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root ".." stays at the root, so a path cannot climb out of the tree.
            done = done.has_relative_path() ? done.parent_path() : done;
            continue;
        }
        const fs::path next = done / part;
        if (const auto target = linkTarget(next.string())) {
            if (++links > 40) return std::nullopt;  // a loop of links
            // A relative target continues from the link's own folder, which done still names
            // because the link was not added to it.
            const fs::path to(*target);
            if (to.is_absolute()) done = "/";
            std::vector<fs::path> parts;
            for (const auto& p : to.relative_path()) parts.push_back(p);
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) left.push_back(*it);
            continue;
        }
        if (!exists(next.string())) return std::nullopt;
        done = next;
    }
    return done.lexically_normal().string();
}

}  // namespace kestrel::platform::system
