#pragma once
// The bytes a stream buffer holds ready to be read (its get area), so that a reader can search
// them in blocks instead of taking one byte per call, and then say how many of them it used.
// Works on any std::streambuf; one that keeps no get area shows an empty window while it still
// has bytes (read those one at a time with sbumpc).

#include <cstddef>
#include <streambuf>
#include <string_view>

namespace qv::mime {

class StreamWindow : private std::streambuf {
public:
    // The bytes ready in source, refilling it when it has none; empty at the end of the input.
    // Valid until source is read or advanced.
    static std::string_view Peek(std::streambuf* source)
    {
        if (source->sgetc() == traits_type::eof())
            return {};
        char* begin = (source->*&StreamWindow::gptr)();
        char* end = (source->*&StreamWindow::egptr)();
        return begin && end > begin ? std::string_view(begin, static_cast<std::size_t>(end - begin)) : std::string_view();
    }

    // Marks the first count bytes of the window as read (count at most the window's size).
    static void Consume(std::streambuf* source, std::size_t count)
    {
        (source->*&StreamWindow::gbump)(static_cast<int>(count));
    }
};

} // namespace qv::mime
