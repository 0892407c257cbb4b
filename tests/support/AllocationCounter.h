// Counts calls of the global operator new in a test binary, to show that code allocates nothing.
#pragma once

namespace allocations {

// Number of operator new calls so far in this process.
long Count();

} // namespace allocations
