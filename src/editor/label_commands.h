#pragma once
// The five clickable captions of the editor: relax, capture, set position, read and
// write all. A click sends its command at once and flashes the label black; 0.1 s
// after the click has been handled every command label turns white again.

#include <cstdint>
#include <string>

#include "platform/view.h"
#include "protocol/function.h"

namespace kestrel::editor {

struct CommandLabelViews {
    platform::View* relax = nullptr;
    platform::View* capture = nullptr;
    platform::View* motor_set = nullptr;
    platform::View* read = nullptr;
    platform::View* detail_set = nullptr;
    platform::View* angle = nullptr;  // the position field
};

class LabelCommands {
public:
    LabelCommands(CommandLabelViews views, protocol::Function& command) : views_(views), command_(command) {}

    void LabelTouchEvent(const std::string& identifier);
    void Colorreset();
    void test();

    // The item counter of the write-all command: 1 whenever no click is handled.
    std::int32_t cmdcnt = 1;

private:
    void writeAll();

    CommandLabelViews views_;
    protocol::Function& command_;
};

}  // namespace kestrel::editor
