#pragma once
// How many elements a reply record must hold before the decoder reads it.

#include <cstddef>
#include <string>

namespace kestrel::protocol {

// The number of elements the reply layout of `code` (element 2, as text) needs;
// 0 for a code the decoder does not know.
std::size_t requiredReplyElements(const std::string& code);

}  // namespace kestrel::protocol
