// The heap's free memory goes back to the system when asked.

#include "platform/sync/Sync.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // its allocator keeps freed memory in quarantine
#else
constexpr bool kSanitized = false;
#endif

// The process's resident size in bytes.
long long ResidentBytes()
{
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

// A thread that held much in small blocks and freed it leaves it in its heap, which keeps it
// while a block above it is still in use; the release hands it back.
TEST(HeapMemory, WhatAThreadFreedGoesBackToTheSystem)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
    constexpr std::size_t kBlocks = 64 * 1024;
    constexpr std::size_t kBlockSize = 1000;
    char* kept = nullptr;
    const long long before = ResidentBytes();
    std::thread([&kept] {
        std::vector<char*> blocks;
        blocks.reserve(kBlocks);
        for (std::size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(new char[kBlockSize]);
            std::memset(blocks.back(), 1, kBlockSize);
        }
        kept = new char[kBlockSize]; // in use above the rest: the heap cannot just shrink
        for (char* block : blocks)
            delete[] block;
    }).join();
    const long long freed = ResidentBytes();
    ASSERT_GT(freed - before, 48ll << 20) << "the freed blocks are still resident";
    ReleaseFreeHeapMemory();
    EXPECT_LT(ResidentBytes() - before, 16ll << 20);
    delete[] kept;
}
