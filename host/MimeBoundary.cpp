#include "host/MimeBoundary.h"

#include <mutex>
#include <random>
#include <string_view>

namespace qv::greeting {

std::string MakeBoundary()
{
    static constexpr std::string_view kCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'()+,-./:=?_";
    static std::mutex lock;
    static std::mt19937_64 generator = [] {
        std::random_device source;
        std::seed_seq seed{source(), source(), source(), source()};
        return std::mt19937_64(seed);
    }();
    std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
    std::string boundary = "--";
    std::lock_guard<std::mutex> guard(lock);
    for (std::size_t i = 0; i < kBoundaryCharacters; ++i)
        boundary += kCharacters[pick(generator)];
    return boundary;
}

} // namespace qv::greeting
