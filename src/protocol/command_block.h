#pragma once
// One command as the line carries it, built without the shared command buffer: for
// code that talks to the MCU on a line of its own (the connection doctor, on a thread
// of its own), not through the command objects.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

using CommandBlock = std::array<std::uint8_t, kCommandBlockSize>;

// FF L code <parameters> FE, then zeros up to the block's 50 bytes.
CommandBlock commandBlock(std::uint8_t code, std::initializer_list<std::uint8_t> parameters = {});

}  // namespace kestrel::protocol
