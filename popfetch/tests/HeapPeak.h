#pragma once
// HeapPeak: how much the program held through operator new at its most since the object was
// made, above what it held then. The test program that links HeapPeak.cpp counts every
// allocation of every thread, so a test can show that an operation holds no copy of a file.

#include <cstddef>

namespace qv::test {

class HeapPeak {
public:
    HeapPeak();
    // The most bytes held above the start, up to now.
    std::size_t Bytes() const;

private:
    std::size_t m_start;
};

} // namespace qv::test
