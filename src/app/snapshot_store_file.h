#pragma once
// The store file: every saved snapshot in one XML file,
//   <kestrel-store version="1">
//     <snapshot name="..." taken="2026-12-18T17:40:05Z" servoId="1">
//       <setting item="1" value="1"/> ... <setting item="15" value="-3"/>
//     </snapshot>
//   </kestrel-store>
// read with QXmlStreamReader and written with QXmlStreamWriter through the atomic
// writer (app/atomic_file.h), so that a failed write (a full disk, a crash) leaves the
// last good file in place.

#include <optional>
#include <string>
#include <vector>

#include "protocol/settings_snapshot.h"

namespace kestrel::app {

constexpr const char* kStoreFileName = "Kestrel.xml";
constexpr int kStoreFileVersion = 1;

struct StoreFileContents {
    std::vector<protocol::SettingsSnapshot> snapshots;
    std::optional<std::string> error;   // why the file cannot be read
};

// The snapshots in the file at `path`: none, without an error, when there is no file
// yet. Any problem (not XML, another version, a value out of range) is an error that
// names the line; the file is only read.
StoreFileContents readStoreFile(const std::string& path);

// Writes `snapshots` to `path` in one step; the reason when it failed.
std::optional<std::string> writeStoreFile(const std::string& path,
                                          const std::vector<protocol::SettingsSnapshot>& snapshots);

}  // namespace kestrel::app
