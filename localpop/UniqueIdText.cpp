#include "localpop/UniqueIdText.h"

namespace qv::popdepot {

std::string MakeUniqueId(std::string_view path, long messageId)
{
    std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string suffix = std::to_string(messageId);
    suffix.insert(suffix.begin(), '-');
    std::string id(name.substr(0, kMaxUniqueId - suffix.size()));
    for (char& c : id) {
        if (c < '!' || c > '~')
            c = '*';
    }
    return id + suffix;
}

} // namespace qv::popdepot
