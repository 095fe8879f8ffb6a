#include "app/command_line.h"

namespace kestrel::app {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](const std::string& name) -> std::optional<std::string> {
            if (arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
            if (arg == name) {
                if (i + 1 < args.size()) return args[++i];
                out.error = name + " needs a value";
            }
            return std::nullopt;
        };
        if (arg == "--simulate") {
            out.simulate = true;
        } else if (arg.rfind("--lang", 0) == 0) {
            if (auto v = value("--lang")) out.language = *v;
        } else if (arg.rfind("--port-dir", 0) == 0) {
            if (auto v = value("--port-dir")) out.portDirs.push_back(*v);
        }
    }
    return out;
}

}  // namespace kestrel::app
