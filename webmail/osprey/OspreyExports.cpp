// The Osprey plug-in library's service: the class object of COspreyInterface and the mail
// service "Osprey" (the exports are WebMailPluginExports.cpp).

#include "interfaces/Guids.h"
#include "webmail/WebMailPluginExports.h"
#include "webmail/osprey/COspreyInterface.h"

#include <new>

#ifndef QV_OSPREY_SITE
#error "QV_OSPREY_SITE (the host of the service's web-mail site) is a setting of the build"
#endif

namespace {

IUnknown* MakeOsprey()
{
    return static_cast<IPullEngine*>(new (std::nothrow) COspreyInterface());
}

} // namespace

const WebMailPluginService& ThisWebMailPlugin()
{
    static constexpr WebMailPluginService service{CLSID_OspreyPull, IID_IOspreyPull, "Osprey", "Osprey Pull",
                                                  "OspreyPull",     QV_OSPREY_SITE,  &MakeOsprey, kOspreyBuild};
    return service;
}
