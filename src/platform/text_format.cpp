/*
 * Decides which log lines are written, and fills texts into lists and "%@" marks. The gate is one
 * pointer per thread: LeftOutWith sets it for its lifetime, and leftOutHere reads it before a line
 * goes out. admitRepeated asks that gate first and the log's repeat counter second. The text
 * helpers share no state with the gate.
 */
#include "platform/text_format.h"

namespace kestrel::platform {

namespace {
// The kind of left-out line whose consequences this thread leaves out now, if any.
thread_local const char* leavingOutWith = nullptr;
}  // namespace

bool leftOutHere(LogDetail detail) {
    if (!leavingOutWith || detail == LogDetail::Problem) return false;
    // Asking has an effect: each true answer counts one more line under the kind, so ask once per
    // line.
    services().log->repeats().ledTo(leavingOutWith);
    return true;
}

bool admitRepeated(const char* kind, LogDetail detail) {
    if (leftOutHere(detail)) return false;
    Log& log = *services().log;
    std::vector<LogRepeats::Note> notes;
    const bool admitted = log.repeats().admit(kind, detail, log.now(), notes);
    // Notes go straight to the log, past the gate, even when this line is not admitted.
    for (const auto& note : notes) log.writeAs(note.line, note.detail);
    return admitted;
}

LeftOutWith::LeftOutWith(const char* kind, bool leftOut) : outer_(leavingOutWith), active_(leftOut) {
    if (active_) leavingOutWith = kind;
}

LeftOutWith::~LeftOutWith() {
    // Nested objects must end in reverse order on their own thread, or the wrong kind comes back.
    if (active_) leavingOutWith = outer_;
}

std::string describeList(const std::vector<std::string>& items) {
    std::string out = "(\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += "    " + items[i];
        out += (i + 1 < items.size()) ? ",\n" : "\n";
    }
    out += ")";
    return out;
}

std::string substituteObject(const std::string& text, const std::string& value) {
    const auto at = text.find("%@");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + value + text.substr(at + 2);
}

std::string substituteObjects(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    std::size_t from = 0;
    for (const auto& value : values) {
        const auto at = text.find("%@", from);
        if (at == std::string::npos) break;
        out.append(text, from, at - from);
        out += value;
        from = at + 2;
    }
    // Also reached when the marks run out; with one value "x", "%@ and %@" becomes "x and %@".
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace kestrel::platform
