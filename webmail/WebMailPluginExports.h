#pragma once
// The exports of a web-mail plug-in library (DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer, DllUnregisterServer), the same for every service: a plug-in library
// compiles WebMailPluginExports.cpp in (qv_webmail_plugin in webmail/CMakeLists.txt) and
// defines ThisWebMailPlugin() with its service's values.
//
// When the library loads, it selects the service's framework build (WebMailBuild.h).
// DllRegisterServer writes the class registration and the mail-service entry (with the site's
// host as "URL", RegisterMailService.h); DllUnregisterServer removes the class registration
// only: the service entry stays, so the accounts of the service keep their plug-in.

#include "platform/com/Com.h"
#include "popfetch/PluginClassFactory.h"
#include "webmail/WebMailBuild.h"

struct WebMailPluginService {
    const CLSID& clsid;
    const IID& iid;
    // The key under "...\Services\Servers" ("Kestrel").
    const char* serviceKeyName;
    // The class's description ("Kestrel Pull").
    const char* description;
    // The ProgID, also written as the version-independent one ("KestrelPull").
    const char* progId;
    // The host of the service's web-mail site, a setting of the build.
    const char* siteHost;
    // Makes the plug-in object (the library's one class).
    PluginObjectMaker make;
    // The framework build the library's objects follow.
    const WebMailBuild& build;
};

// The values of the library's service: defined once by each plug-in library; the object must be
// constant-initialized (it is read while the library loads).
const WebMailPluginService& ThisWebMailPlugin();
