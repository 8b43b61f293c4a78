#include "host/PrintProgress.h"

#include <algorithm>
#include <cstdio>

void PrintProgress::Observe(const char* text)
{
    unsigned number = 0;
    unsigned count = 0;
    if (std::sscanf(text, "Printing message %u of %u", &number, &count) != 2)
        return;
    m_seen = true;
    unsigned highest = m_highest;
    while (number > highest && !m_highest.compare_exchange_weak(highest, number)) {
    }
}

std::size_t PrintProgress::Started(std::size_t toPrint, bool interrupted) const
{
    if (m_seen)
        return std::min<std::size_t>(m_highest, toPrint);
    return interrupted ? 0 : toPrint;
}
