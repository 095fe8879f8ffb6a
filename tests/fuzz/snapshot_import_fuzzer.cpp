// The snapshot import fed arbitrary files: it must never crash, and whatever it
// accepts must hold only values the editor accepts and come back unchanged from an
// export.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/settings_snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel::protocol;
    const auto imported = importSnapshotsJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (imported.error) {
        if (!imported.snapshots.empty()) std::abort();
        return 0;
    }
    for (const auto& snapshot : imported.snapshots) {
        if (snapshotProblem(snapshot)) std::abort();
    }
    const auto again = importSnapshotsJson(exportSnapshotsJson(imported.snapshots));
    if (again.error || again.snapshots != imported.snapshots) std::abort();
    return 0;
}
