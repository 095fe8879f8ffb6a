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

#include "platform/message.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::app {

constexpr const char* kStoreFileName = "Kestrel.xml";
constexpr int kStoreFileVersion = 1;

// Which file a path names and its last change: a save replaces the file by a new one
// (another inode), and any write changes its times. Two stamps that are equal say the
// file has not changed between them.
struct StoreFileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    long long modifiedNs = 0, changedNs = 0;
    bool operator==(const StoreFileStamp&) const = default;
};

// The stamp of the file at `path`; none when there is no file.
std::optional<StoreFileStamp> stampOf(const std::string& path);

struct StoreFileContents {
    std::vector<protocol::SettingsSnapshot> snapshots;
    std::optional<platform::Message> error;  // why the file cannot be read
    std::optional<StoreFileStamp> stamp;  // the file read; none when there is none
};

// The snapshots in the file at `path`: none, without an error, when there is no file
// yet. Any problem (not XML, another version, a value out of range) is an error that
// names the line; the file is only read.
StoreFileContents readStoreFile(const std::string& path);

// Writes `snapshots` to `path` in one step; the reason when it failed.
std::optional<platform::Message> writeStoreFile(const std::string& path,
                                               const std::vector<protocol::SettingsSnapshot>& snapshots);

}  // namespace kestrel::app
