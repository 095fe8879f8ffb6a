#pragma once
// Modal alerts. The presenter runs the alert and returns the button that closed it:
// 1000 for the first button, 1001 for the second, and so on.

#include <cstddef>
#include <string>
#include <vector>

namespace kestrel::platform {

constexpr int kAlertFirstButton = 1000;
constexpr int kAlertSecondButton = 1001;

// The icon an alert carries: a warning for errors and questions, information for a
// success.
enum class AlertIcon { Warning, Information };

struct Alert {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
    AlertIcon icon = AlertIcon::Warning;
    // The button that Return presses: an index into `buttons`.
    std::size_t defaultButton = 0;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual int runModal(const Alert& alert) = 0;
};

}  // namespace kestrel::platform
