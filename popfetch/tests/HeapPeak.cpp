// The program's operator new and delete, counting what is held (the allocator's usable size of
// each block) and its peak.

#include "popfetch/tests/HeapPeak.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};

void* Counted(void* block)
{
    if (!block)
        throw std::bad_alloc();
    const std::size_t held = g_held.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    std::size_t peak = g_peak.load();
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
    return block;
}

void Release(void* block) noexcept
{
    if (!block)
        return;
    g_held.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

} // namespace

namespace qv::test {

HeapPeak::HeapPeak() : m_start(g_held.load())
{
    g_peak.store(m_start);
}

std::size_t HeapPeak::Bytes() const
{
    const std::size_t peak = g_peak.load();
    return peak > m_start ? peak - m_start : 0;
}

} // namespace qv::test

void* operator new(std::size_t size)
{
    return Counted(std::malloc(size ? size : 1));
}

void* operator new[](std::size_t size)
{
    return Counted(std::malloc(size ? size : 1));
}

void* operator new(std::size_t size, std::align_val_t align)
{
    return Counted(std::aligned_alloc(static_cast<std::size_t>(align),
                                      (size + static_cast<std::size_t>(align) - 1) & ~(static_cast<std::size_t>(align) - 1)));
}

void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
