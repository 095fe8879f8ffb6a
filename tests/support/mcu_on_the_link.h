#pragma once
// The simulator's MCU behind the link's fake port: each command block written is
// answered, and the replies wait until the test delivers them, as a real line hands
// them over a little later.

#include <deque>
#include <functional>
#include <vector>

#include "sim/mcu.h"
#include "sim/servo_model.h"
#include "support/link_fixture.h"

namespace kestrel::testing {

class McuOnTheLink : public LinkFixture {
protected:
    // `servoStartsAt`: the servo model's clock at the start, in seconds.
    explicit McuOnTheLink(double servoStartsAt = 0) : servo(servoStartsAt) {}

    void SetUp() override {
        LinkFixture::SetUp();
        port->onWrite = [this](const Bytes& block) {
            const Bytes frame = frameOf(block);
            sent.push_back(frame);
            const Bytes answer = mcu.answer(frame, mcuClock());
            if (!answer.empty() && answering) replies.push_back(answer);
        };
    }

    // Delivers the replies one block each, as the port would, until the line is quiet;
    // `afterEach` runs after each one is taken in.
    void deliverReplies(const std::function<void()>& afterEach = {}) {
        while (!replies.empty()) {
            const Bytes reply = replies.front();
            replies.pop_front();
            receive(reply);
            if (afterEach) afterEach();
        }
    }

    sim::ServoModel servo;
    sim::Mcu mcu{sim::McuSetup{}, servo};
    std::function<double()> mcuClock = [] { return 0.0; };  // the time the MCU answers at
    std::deque<Bytes> replies;
    std::vector<Bytes> sent;  // every frame written
    bool answering = true;    // false: the MCU hears the commands and says nothing
};

}  // namespace kestrel::testing
