// The Plover plug-in library's service: the class object of CPloverInterface and the mail
// service "Plover" (the exports are WebMailPluginExports.cpp).

#include "interfaces/Guids.h"
#include "webmail/WebMailPluginExports.h"
#include "webmail/plover/CPloverInterface.h"

#include <new>

#ifndef QV_PLOVER_SITE
#error "QV_PLOVER_SITE (the host of the service's web-mail site) is a setting of the build"
#endif

namespace {

IUnknown* MakePlover()
{
    return static_cast<IPullEngine*>(new (std::nothrow) CPloverInterface());
}

} // namespace

const WebMailPluginService& ThisWebMailPlugin()
{
    static constexpr WebMailPluginService service{CLSID_PloverPull, IID_IPloverPull, "Plover", "Plover Pull",
                                                  "PloverPull",     QV_PLOVER_SITE,  &MakePlover, kPloverBuild};
    return service;
}
