// Counts the global operator new in a test binary: how many calls, and how many bytes are live,
// to show that code allocates nothing or gives back all it took.
#pragma once

#include <cstddef>

namespace allocations {

// Number of operator new calls so far in this process.
long Count();

// Bytes obtained through operator new and not yet deleted, exactly as requested.
std::size_t LiveBytes();

} // namespace allocations
