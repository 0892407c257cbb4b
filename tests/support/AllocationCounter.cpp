/*
 * Replaces the global operator new and delete with versions that keep count, storing each block's
 * size in front of it so that the live total falls by exactly what it rose, whichever form of
 * delete is called.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

long newCalls = 0;
std::size_t liveBytes = 0;

// Each block carries its requested size in a header that keeps the default alignment.
constexpr std::size_t Header = alignof(std::max_align_t);

void* Allocate(std::size_t size)
{
    // Counted before malloc, so a request that fails is still a call but adds no live bytes.
    ++newCalls;
    auto* block = static_cast<unsigned char*>(std::malloc(Header + size));
    if (block == nullptr)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    // With a 16-byte header, a request for 10 bytes takes 26 from malloc but adds 10 here.
    liveBytes += size;
    return block + Header;
}

void Release(void* user)
{
    if (user == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(user) - Header;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

long allocations::Count()
{
    return newCalls;
}

std::size_t allocations::LiveBytes()
{
    return liveBytes;
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void operator delete(void* block) noexcept
{
    Release(block);
}

void operator delete[](void* block) noexcept
{
    Release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}
