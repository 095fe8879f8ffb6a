#pragma once
// The wait dialog's content line as the registry sees it: the label's own view, with
// a hook that hears every new text. Whoever changes the line (the port settings
// dialog, the countdown, the serial handling) says by it whether the attempt is
// still going on, and the dialog follows with its busy bar.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/view.h"

namespace kestrel::dialogs {

class WaitContentView : public platform::View {
public:
    WaitContentView(std::shared_ptr<platform::View> label, std::function<void(const std::string&)> textSet)
        : label_(std::move(label)), textSet_(std::move(textSet)) {}

    std::string text() const override { return label_->text(); }
    void setText(const std::string& text) override {
        label_->setText(text);
        if (textSet_) textSet_(text);
    }
    bool isEnabled() const override { return label_->isEnabled(); }
    void setEnabled(bool enabled) override { label_->setEnabled(enabled); }
    bool isHidden() const override { return label_->isHidden(); }
    void setHidden(bool hidden) override { label_->setHidden(hidden); }
    std::string toolTip() const override { return label_->toolTip(); }
    void setToolTip(const std::string& toolTip) override { label_->setToolTip(toolTip); }
    platform::TextColor textColor() const override { return label_->textColor(); }
    void setTextColor(platform::TextColor color) override { label_->setTextColor(color); }

private:
    std::shared_ptr<platform::View> label_;
    std::function<void(const std::string&)> textSet_;
};

}  // namespace kestrel::dialogs
