/*
 * Locates the program's own copy of the udev rule; a lookup that fails counts as no copy.
 */
#include "doctor/doctor_system.h"

#include <filesystem>

namespace kestrel::doctor {

std::string ruleCopyIn(const std::string& resourceFolder) {
    const std::string copy = resourceFolder + "/udev/" + kRuleFileName;
    std::error_code error;
    return std::filesystem::exists(copy, error) ? copy : std::string();
}

}  // namespace kestrel::doctor
