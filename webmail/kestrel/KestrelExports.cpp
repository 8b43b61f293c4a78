// The Kestrel plug-in library's service: the class object of CKestrelInterface and the mail
// service "Kestrel" (the exports are WebMailPluginExports.cpp).

#include "interfaces/Guids.h"
#include "webmail/WebMailPluginExports.h"
#include "webmail/kestrel/CKestrelInterface.h"

#include <new>

#ifndef QV_KESTREL_SITE
#error "QV_KESTREL_SITE (the host of the service's web-mail site) is a setting of the build"
#endif

namespace {

IUnknown* MakeKestrel()
{
    return static_cast<IPullEngine*>(new (std::nothrow) CKestrelInterface());
}

} // namespace

const WebMailPluginService& ThisWebMailPlugin()
{
    static constexpr WebMailPluginService service{CLSID_KestrelPull, IID_IKestrelPull, "Kestrel", "Kestrel Pull",
                                                  "KestrelPull",     QV_KESTREL_SITE,  &MakeKestrel, kKestrelBuild};
    return service;
}
