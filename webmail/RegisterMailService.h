#pragma once
// The registration of a web-mail plug-in as a mail service: its class registration (without the
// product-key entry) and its entry under HKEY_LOCAL_MACHINE
// "Software\Zantor\Quorvex\Services\Servers\<service>": "Class" and "Interface" (braced GUID
// texts), "Properties" (REG_DWORD) and, when given, "URL" (the host of the service's site).
// The host and the console find the plug-in for the service's accounts there.

#include "platform/com/Com.h"

// S_OK, or the failure of the class registration, or HRESULT_FROM_WIN32 of the first registry
// error of the service entry (its values are written in order while each write succeeds).
HRESULT RegisterMailService(const CLSID& clsid, const IID& iid, const char* serviceKeyName, const char* description,
                            const char* viProgId, const char* progId, DWORD properties, const char* url);
