// The snapshots' JSON file, written.
#include <nlohmann/json.hpp>

#include "protocol/settings_snapshot.h"
#include "protocol/settings_snapshot_fields.h"

namespace kestrel::protocol {

using snapshot_fields::itemKey;

std::string exportSnapshotsJson(const std::vector<SettingsSnapshot>& snapshots) {
    // In the order a person reads it: the fields as listed, the items 1 to 15.
    using ordered = nlohmann::ordered_json;
    ordered list = ordered::array();
    for (const auto& snapshot : snapshots) {
        ordered settings = ordered::object();
        for (int item = 1; item <= kSnapshotSettingCount; ++item) settings[itemKey(item)] = snapshot.setting(item);
        list.push_back({{"name", snapshot.name},
                        {"taken", formatTakenTime(snapshot.taken)},
                        {"servoId", snapshot.servoId},
                        {"settings", settings}});
    }
    const ordered file = {{"format", kSnapshotFileFormat}, {"version", kSnapshotFileVersion}, {"snapshots", list}};
    // Names are checked UTF-8 when they are made; replace keeps a stray byte from
    // ever throwing here.
    return file.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
}

}  // namespace kestrel::protocol
