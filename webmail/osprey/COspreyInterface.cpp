#include "webmail/osprey/COspreyInterface.h"

namespace {

constexpr WebMailPluginIdentity kOspreyIdentity{&IID_IOspreyPull, "COspreyInterface", "Osprey Pull"};

} // namespace

COspreyInterface::COspreyInterface()
    : FetchPluginBase(kOspreyIdentity, m_session)
{
}
