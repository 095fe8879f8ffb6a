#pragma once
// Where the command objects send their frames. Every Function writes its frame into
// the shared command buffer and then asks the sink to put the buffer on the line; the
// application controller that owns the serial port is that sink. The protocol knows it
// only through this interface, so nothing here reaches up into the application.

#include <functional>

namespace kestrel::protocol {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Writes the shared command buffer to the MCU and clears it.
    virtual void SendCMDtoMCU() = 0;
};

// The application installs the function that finds the current sink (the controller
// in `appdelegate`, which tests and the editor may replace). With no provider, or a
// provider that finds none, a frame is dropped and the buffer cleared.
using FrameSinkProvider = std::function<FrameSink*()>;
void setFrameSinkProvider(FrameSinkProvider provider);
FrameSink* currentFrameSink();

}  // namespace kestrel::protocol
