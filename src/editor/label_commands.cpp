#include "editor/label_commands.h"

#include "editor/position_field.h"
#include "editor/write_readiness.h"

#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::editor {

namespace {

// How long a clicked label stays black, and the pause after each write of the burst.
constexpr double kFlashSeconds = 0.1;
constexpr double kWritePauseSeconds = 0.1;

void flash(platform::View* label) {
    if (label) label->setTextColor(platform::TextColor::Black);
}

}  // namespace

void LabelCommands::LabelTouchEvent(const std::string& identifier) {
    platform::logLine(identifier);
    if (identifier == "relax") {
        flash(views_.relax);
        command_.Release_Servo();
    } else if (identifier == "capture") {
        flash(views_.capture);
        command_.ReadServoPosition();
    } else if (identifier == "motorset") {
        flash(views_.motor_set);
        moveToTypedPosition();
    } else if (identifier == "read") {
        flash(views_.read);
        command_.ReadMotorParameter(1);
    } else if (identifier == "detailset") {
        flash(views_.detail_set);
        writeAll();
    }
    platform::services().timers->singleShot(kFlashSeconds, [this] { Colorreset(); });
}

void LabelCommands::moveToTypedPosition() {
    // The field is checked as its own commit checks it: a text the position field
    // refuses is refused here too, rather than sent as whatever number it starts with.
    const auto position = typedPosition(views_.angle ? views_.angle->text() : std::string());
    if (!position) {
        showPositionAlert();
        return;
    }
    command_.SetServoPosition(*position);
}

void LabelCommands::writeAll() {
    if (const auto missing = settingsWithoutValue(); !missing.empty()) {
        showWriteRefusedAlert(missing);
        return;
    }
    // The main thread is blocked for the whole burst: replies are taken in afterwards.
    for (cmdcnt_ = 1; cmdcnt_ < 16; ++cmdcnt_) {
        command_.WriteMotorParameter(cmdcnt_);
        platform::services().pause->pause(kWritePauseSeconds);
    }
    cmdcnt_ = 1;
}

void LabelCommands::Colorreset() {
    for (platform::View* label : {views_.relax, views_.capture, views_.motor_set, views_.read, views_.detail_set}) {
        if (label) label->setTextColor(platform::TextColor::White);
    }
}

void LabelCommands::test() { command_.ReadServoPosition(); }

}  // namespace kestrel::editor
