#include "webmail/kestrel/CKestrelInterface.h"

namespace {

constexpr WebMailPluginIdentity kKestrelIdentity{&IID_IKestrelPull, "CKestrelInterface", "Kestrel Pull"};

} // namespace

CKestrelInterface::CKestrelInterface()
    : FetchPluginBase(kKestrelIdentity, m_session)
{
}
