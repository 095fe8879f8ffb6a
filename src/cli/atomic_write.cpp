#include "cli/atomic_write.h"

#include <fmt/format.h>

#include "cli/exit_status.h"
#include "platform/posix/atomic_file.h"

namespace kestrel::cli {

void writeFileAtomically(const std::string& path, const std::string& text) {
    if (const auto problem = platform::writeFileAtomically(path, text)) {
        fail(ExitStatus::Usage, fmt::format("{}: {}", path, *problem));
    }
}

}  // namespace kestrel::cli
