#pragma once
// The monitor windows take their texts from the strings table (platform::localized)
// and show them in Qt widgets.

#include <QString>

#include <string>

namespace kestrel::monitor {

inline QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace kestrel::monitor
