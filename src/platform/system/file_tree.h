#pragma once
// The system's files as the connection doctor reads them: /sys, /proc, /dev, /etc
// and udev's rules folders, all under one root. The real tree's root is "/"; tests
// give a made-up folder tree that stands for them. Paths in and out are the
// system's own ("/sys/class/tty"), whatever the root.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::platform::system {

class FileTree {
public:
    explicit FileTree(std::string root = "/");

    // Where `path` lies on this machine: the root followed by the path.
    std::string where(const std::string& path) const;

    // The file's text, at most `limit` bytes of it; none when it cannot be read.
    std::optional<std::string> read(const std::string& path, std::size_t limit = 1 << 20) const;
    // Its first line without the line end and trailing white space.
    std::optional<std::string> firstLine(const std::string& path) const;
    // The entries of a folder by name, sorted, hidden ones included; none when the
    // folder cannot be read.
    std::optional<std::vector<std::string>> list(const std::string& folder) const;
    bool exists(const std::string& path) const;
    // A link's own target as written; none when `path` is no link.
    std::optional<std::string> linkTarget(const std::string& path) const;
    // The path with every link followed (within the root), as a system path; none
    // when some part of it is not there.
    std::optional<std::string> resolve(const std::string& path) const;

private:
    std::string root_;  // without a trailing '/'; empty for the real root
};

}  // namespace kestrel::platform::system
