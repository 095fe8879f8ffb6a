#pragma once
// A view that the program reaches through the UI registry: a text field, combo box,
// label, text view or container. Code outside the view's controller only ever sees
// this handle, so protocol code and tests run without a real widget behind it.

#include <string>

namespace kestrel::platform {

enum class TextColor { Default, Black, White };

class View {
public:
    virtual ~View() = default;

    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;

    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;

    virtual std::string toolTip() const = 0;
    virtual void setToolTip(const std::string& toolTip) = 0;

    virtual TextColor textColor() const = 0;
    virtual void setTextColor(TextColor color) = 0;
};

}  // namespace kestrel::platform
