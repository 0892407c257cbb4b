#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
long newCalls = 0;
}

long allocations::Count()
{
    return newCalls;
}

void* operator new(std::size_t size)
{
    ++newCalls;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
