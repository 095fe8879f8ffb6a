#pragma once
// Where results go: plain lines on stdout, or with --json one JSON object per
// command. Errors go to stderr (and, with --json, into the command's object too).

#include <nlohmann/json.hpp>

#include <string>

namespace kestrel::cli {

class Output {
public:
    explicit Output(bool json) : json_(json) {}
    bool json() const { return json_; }

    // A line of the plain result (nothing with --json).
    void line(const std::string& text) const;
    // The command's result with --json (nothing without). "ok": true is added.
    void result(const std::string& command, nlohmann::ordered_json object) const;
    // A failure: its text on stderr and, with --json, an object with "ok": false and
    // whatever `details` the command adds.
    void failure(const std::string& command, int status, const std::string& message,
                 const nlohmann::ordered_json& details = nlohmann::ordered_json::object()) const;

private:
    bool json_;
};

}  // namespace kestrel::cli
