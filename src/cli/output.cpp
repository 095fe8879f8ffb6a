/*
 * Writes results and failures as plain text or as JSON. Each public method checks json_ itself, so
 * commands can call both line and result and only the fitting one prints.
 */
#include "cli/output.h"

#include <cstdio>

namespace kestrel::cli {

namespace {

void print(std::FILE* to, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), to);
    std::fputc('\n', to);
    // Flushed after every line, so that a program reading through a pipe sees each one at once.
    std::fflush(to);
}

// Texts from the line or from files may hold any bytes: never fail on them.
std::string dump(const nlohmann::ordered_json& object) {
    // The -1 keeps the object on one line; invalid UTF-8 is replaced, not thrown on.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

void Output::line(const std::string& text) const {
    if (!json_) print(stdout, text);
}

void Output::result(const std::string& command, nlohmann::ordered_json object) const {
    if (!json_) return;
    nlohmann::ordered_json out = {{"command", command}, {"ok", true}};
    // update overwrites equal keys, so a "command" or "ok" in `object` would replace the one set
    // above.
    out.update(object);
    print(stdout, dump(out));
}

void Output::failure(const std::string& command, int status, const std::string& message,
                     const nlohmann::ordered_json& details) const {
    print(stderr, "kestrel-cli: " + message);
    if (!json_) return;
    nlohmann::ordered_json out = {{"command", command}, {"ok", false}, {"status", status}, {"error", message}};
    out.update(details);
    print(stdout, dump(out));
}

}  // namespace kestrel::cli
