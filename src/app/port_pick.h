#pragma once
// The user's port pick. `SelectSerial` is the port the user chose; `selectPort` is its
// position in the usable-port registry. Positions shift when a port lower in the
// list goes away, so the position is worked out again from the port itself whenever
// the list changes: the position then always names the port the user sees.

namespace kestrel::app {

// Sets `selectPort` to the position of `SelectSerial` in the registry (the same
// object, else a port of the same name). When the chosen port is no longer listed
// the position is -1: there is nothing at the pick to open. Without a pick the
// position is left as it is (position 0 unless set otherwise).
void followPickInRegistry();

}  // namespace kestrel::app
