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
    // `cmdcnt`: the editor's item counter of the write-all command (1 when idle).
    LabelCommands(CommandLabelViews views, protocol::Function& command, std::int32_t& cmdcnt)
        : views_(views), command_(command), cmdcnt_(cmdcnt) {}

    void LabelTouchEvent(const std::string& identifier);
    void Colorreset();
    void test();

private:
    void moveToTypedPosition();
    void writeAll();

    CommandLabelViews views_;
    protocol::Function& command_;
    std::int32_t& cmdcnt_;
};

}  // namespace kestrel::editor
