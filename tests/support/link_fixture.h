#pragma once
// A servo link without hardware: the fake platform services, the editor's registry
// filled with in-memory views, an application controller that owns an open fake
// port, and the shared decoder in FunctionCMD.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platform/fakes/fakes.h"
#include "protocol/function.h"
#include "state/shared_state.h"

namespace kestrel::testing {

using Bytes = std::vector<std::uint8_t>;

// The registry keys of the editor's views and of the embedded dialogs.
const std::vector<std::string>& registryKeys();

// The first L bytes of a 50-byte command block (L from byte 1).
Bytes frameOf(const Bytes& block);

// "ff 05 91 01 fe" for a block's frame.
std::string hexText(const Bytes& bytes);

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::fakes::InMemoryView& view(const std::string& key);
    std::string text(const std::string& key) { return view(key).text(); }

    // Hands `bytes` to the receive handler as one block.
    void receive(const Bytes& bytes) { port->receive(bytes); }

    // The frames written since the last call (each block cut to its frame).
    std::vector<Bytes> takeFrames();

    platform::fakes::FakeServices fakes;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
};

}  // namespace kestrel::testing
