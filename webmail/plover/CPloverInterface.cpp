#include "webmail/plover/CPloverInterface.h"

namespace {

constexpr WebMailPluginIdentity kPloverIdentity{&IID_IPloverPull, "CPloverInterface", "Plover Pull"};

} // namespace

CPloverInterface::CPloverInterface()
    : FetchPluginBase(kPloverIdentity, m_session)
{
}
