#include "platform/text_format.h"

namespace kestrel::platform {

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

}  // namespace kestrel::platform
