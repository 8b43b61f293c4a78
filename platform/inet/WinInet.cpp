// The WinInet handle functions: open, connect, request, send, read, query, close.

#include "platform/inet/CallerBuffer.h"
#include "platform/inet/InetRequest.h"
#include "platform/inet/InetSession.h"
#include "platform/inet/WinInet.h"

#include <strings.h>

using qv::inet::FindHandle;
using qv::inet::HandleKind;
using qv::inet::HandleTable;
using qv::inet::InetConnection;
using qv::inet::InetRequest;
using qv::inet::InetSession;

namespace {

// The words that went with the thread's last failed request (InternetGetLastResponseInfo).
thread_local std::string t_responseInfo;

std::nullptr_t FailHandle(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The request's answer, keeping libcurl's words of a failure for InternetGetLastResponseInfo.
BOOL RequestAnswer(const InetRequest& request, DWORD error)
{
    if (error != 0)
        t_responseInfo = request.ErrorText();
    return qv::inet::SetResult(error);
}

std::string Text(const char* s)
{
    return s ? s : "";
}

std::string AcceptValue(const char** types)
{
    std::string value;
    for (; types && *types; ++types)
        value += (value.empty() ? "" : ", ") + std::string(*types);
    return value;
}

} // namespace

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass, DWORD flags)
{
    if (flags & INTERNET_FLAG_ASYNC)
        return FailHandle(ERROR_INVALID_PARAMETER); // every caller here works synchronously
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT
        && accessType != INTERNET_OPEN_TYPE_PROXY && accessType != INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY)
        return FailHandle(ERROR_INVALID_PARAMETER);
    qv::inet::StartCurl();
    auto session = std::make_shared<InetSession>(Text(agent), accessType, Text(proxy), Text(proxyBypass));
    HINTERNET handle = HandleTable::Add(std::move(session));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HINTERNET InternetConnectA(HINTERNET sessionHandle, const char* serverName, INTERNET_PORT port, const char* userName,
                           const char* password, DWORD service, DWORD, DWORD_PTR)
{
    auto session = FindHandle<InetSession>(sessionHandle, HandleKind::Session);
    if (!session)
        return nullptr;
    if (session->Cancelled())
        return FailHandle(ERROR_INTERNET_OPERATION_CANCELLED);
    if (!serverName || !*serverName)
        return FailHandle(ERROR_INVALID_PARAMETER);
    if (service != INTERNET_SERVICE_HTTP)
        return FailHandle(ERROR_INTERNET_PROTOCOL_NOT_FOUND);
    auto connection = std::make_shared<InetConnection>(session, serverName, port, Text(userName), Text(password));
    session->AddChild(connection);
    HINTERNET handle = HandleTable::Add(std::move(connection));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HINTERNET HttpOpenRequestA(HINTERNET connectHandle, const char* verb, const char* objectName, const char* version,
                           const char* referrer, const char** acceptTypes, DWORD flags, DWORD_PTR)
{
    auto connection = FindHandle<InetConnection>(connectHandle, HandleKind::Connection);
    if (!connection)
        return nullptr;
    if (connection->Cancelled())
        return FailHandle(ERROR_INTERNET_OPERATION_CANCELLED);
    qv::inet::RequestSpec spec;
    spec.verb = verb && *verb ? verb : "GET";
    spec.http10 = version && strcasecmp(version, "HTTP/1.0") == 0;
    spec.referrer = Text(referrer);
    spec.accept = AcceptValue(acceptTypes);
    spec.flags = flags;
    bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
    if (DWORD error = InetRequest::BuildUrl(*connection, secure, objectName ? objectName : "/", &spec.url))
        return FailHandle(error);
    auto request = std::make_shared<InetRequest>(connection, std::move(spec));
    connection->AddChild(request);
    HINTERNET handle = HandleTable::Add(std::move(request));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL HttpSendRequestA(HINTERNET requestHandle, const char* headers, DWORD headersLength, const void* optional,
                      DWORD optionalLength)
{
    auto request = FindHandle<InetRequest>(requestHandle, HandleKind::Request);
    if (!request)
        return FALSE;
    if (request->Cancelled())
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (optionalLength > 0 && !optional)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string_view headerText;
    if (headers)
        headerText = (headersLength == static_cast<DWORD>(-1) || headersLength == 0)
            ? std::string_view(headers)
            : std::string_view(headers, headersLength);
    std::string_view body(static_cast<const char*>(optional), optional ? optionalLength : 0);
    return RequestAnswer(*request, request->Send(headerText, body));
}

BOOL InternetReadFile(HINTERNET requestHandle, void* buffer, DWORD toRead, DWORD* read)
{
    if (!read || (!buffer && toRead > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    *read = 0;
    auto request = FindHandle<InetRequest>(requestHandle, HandleKind::Request);
    if (!request)
        return FALSE;
    if (request->Cancelled())
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    return RequestAnswer(*request, request->Read(buffer, toRead, read));
}

BOOL HttpQueryInfoA(HINTERNET requestHandle, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD* index)
{
    auto request = FindHandle<InetRequest>(requestHandle, HandleKind::Request);
    if (!request)
        return FALSE;
    return qv::inet::SetResult(request->QueryInfo(infoLevel, buffer, bufferLength, index));
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    std::shared_ptr<qv::inet::InetHandle> object = HandleTable::Remove(handle);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    object->Close();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* bufferLength)
{
    if (!error || !bufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    *error = 0;
    return qv::inet::SetResult(qv::inet::CopyText(t_responseInfo, buffer, bufferLength));
}
