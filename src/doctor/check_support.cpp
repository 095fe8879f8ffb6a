/*
 * Shared helpers that the checks use to build their results and texts. resultFor takes the title
 * from the id, so callers pass only the id.
 */
#include "doctor/checks.h"

#include "platform/text_format.h"

namespace kestrel::doctor {

CheckResult resultFor(const std::string& id, Mark mark, std::string seen, std::string fix) {
    CheckResult result;
    result.id = id;
    result.title = checkTitle(id);
    result.mark = mark;
    result.seen = std::move(seen);
    result.fix = std::move(fix);
    return result;
}

CheckResult notRun(const std::string& id) {
    return resultFor(id, Mark::Warning, platform::localized("doctor_not_run_no_port"));
}

std::string fill(const std::string& format, const std::vector<std::string>& values) {
    return platform::substituteObjects(format, values);
}

std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
    std::string all;
    for (const auto& text : texts) {
        if (text.empty()) continue;
        // The separator goes before each kept text except the first: "a", "", "b" with ", " gives
        // "a, b".
        all += (all.empty() ? "" : separator) + text;
    }
    return all;
}

}  // namespace kestrel::doctor
