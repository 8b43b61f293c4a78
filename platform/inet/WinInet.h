#pragma once
// The WinInet HTTP client as the system's code calls it (sessions, connections, requests, URL
// cracking and combining, error numbers and texts), over libcurl.
//
// Handles. InternetOpen gives a session, InternetConnect a connection on it, HttpOpenRequest a
// request on that. Each handle stays valid until InternetCloseHandle is called on it; a stale
// or unknown handle fails with ERROR_INVALID_HANDLE, never undefined behaviour. Closing a
// handle also cancels everything opened on it: a call that is waiting in another thread (for a
// connection, for the response or for body bytes) fails at once with
// ERROR_INTERNET_OPERATION_CANCELLED, and so does every later call on the handles below it,
// which the caller still closes itself.
//
// Sessions keep what a browser keeps for a site across requests: cookies (in memory, for the
// life of the session), name lookups and TLS sessions. Requests follow redirections (301, 302,
// 303, 307, 308, also to another host or between http and https; a POST answered with 301,
// 302 or 303 continues as a GET) unless INTERNET_FLAG_NO_AUTO_REDIRECT is given; the response
// that HttpQueryInfo and InternetReadFile see is the last one, and INTERNET_OPTION_URL gives
// its address.
//
// Proxies: INTERNET_OPEN_TYPE_PRECONFIG uses the environment's (http_proxy, https_proxy,
// all_proxy, no_proxy), except for loopback addresses, which no proxy can reach;
// INTERNET_OPEN_TYPE_DIRECT uses none; INTERNET_OPEN_TYPE_PROXY uses the one given.
//
// HTTPS: certificates are checked against the system's authorities, or against the bundle
// file named by the environment variable CURL_CA_BUNDLE when it is set (as the curl tool
// does). There is no way to turn the check off.
//
// Time-outs (INTERNET_OPTION_CONNECT_TIMEOUT, _SEND_TIMEOUT, _RECEIVE_TIMEOUT, milliseconds):
// connecting (name lookup included) may take the connect time-out; once connected, a request
// fails with ERROR_INTERNET_TIMEOUT when no byte moves for the send time-out while the request
// is sent, or for the receive time-out while the response is awaited or read. Defaults: 60
// seconds each. A handle takes its parent's values when it is opened.
//
// Response bodies are streamed: InternetReadFile reads from at most kResponseBufferLimit bytes
// that were received ahead of the reader; the transfer waits while that buffer is full, so a
// body of any size is read with bounded memory. A body that ends before its Content-Length (or
// its last chunk) fails the read that reaches the gap with ERROR_INTERNET_CONNECTION_ABORTED,
// after every byte that did arrive has been read.
//
// Nothing is cached: INTERNET_FLAG_RELOAD and the other cache flags change nothing, and
// INTERNET_OPTION_DATAFILE_NAME fails with ERROR_INTERNET_INCORRECT_HANDLE_TYPE (12018), the
// answer the system's readers take as "no cache file".
//
// Functions carry the "A" suffix of WinInet's narrow-character functions; the names without
// it call them.

#include "platform/inet/InternetAttemptConnect.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct InternetHandleTag;
using HINTERNET = InternetHandleTag*;
using INTERNET_PORT = WORD;
using DWORD_PTR = UINT_PTR;

// Bytes received ahead of InternetReadFile before the transfer waits for the reader.
constexpr std::size_t kResponseBufferLimit = 256 * 1024;

// ---- InternetOpen ----------------------------------------------------------------------------

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY = 4;
constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000; // not supported: InternetOpen fails
constexpr DWORD INTERNET_FLAG_OFFLINE = 0x01000000;

// proxy (INTERNET_OPEN_TYPE_PROXY): "host:port", or entries "http=host:port https=host:port"
// separated by blanks or ";". proxyBypass: host names and addresses separated by blanks, ";"
// or ","; "<local>" stands for loopback.
HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass,
                        DWORD flags);

// ---- InternetConnect -------------------------------------------------------------------------

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0; // the scheme's default port
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr DWORD INTERNET_SERVICE_GOPHER = 2;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// Connects lazily: nothing goes on the wire until a request is sent. Only the HTTP service
// (ERROR_INTERNET_PROTOCOL_NOT_FOUND otherwise). A user name and password are sent with
// Basic authentication.
HINTERNET InternetConnectA(HINTERNET session, const char* serverName, INTERNET_PORT port, const char* userName,
                           const char* password, DWORD service, DWORD flags, DWORD_PTR context);

// ---- Requests --------------------------------------------------------------------------------

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_RAW_DATA = 0x40000000;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_DONT_CACHE = INTERNET_FLAG_NO_CACHE_WRITE;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;           // https
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000; // the 3xx response itself is answered
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;       // neither sends nor keeps cookies
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;

// verb: null means "GET"; GET, POST and HEAD behave as a browser's, any other verb is sent as
// given. objectName: the path with its query; bytes that may not stand in a request line
// (blanks, controls, bytes above 0x7E, and a "%" not followed by two hex digits) are sent
// percent-encoded. version: "HTTP/1.0" sends an HTTP/1.0 request; null or anything else
// HTTP/1.1. acceptTypes: null-terminated list, sent as one Accept header.
HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName, const char* version,
                           const char* referrer, const char** acceptTypes, DWORD flags, DWORD_PTR context);

// headers: "Name: value" lines separated by CR LF; headersLength (DWORD)-1 or 0 means up to
// the terminator. optional: the request body (for POST), sent with a Content-Length. Returns once
// the final response's status line and headers have arrived; a 4xx or 5xx answer is a success
// here (HttpQueryInfo tells the status). The request may be sent again.
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, const void* optional,
                      DWORD optionalLength);

// Reads up to toRead bytes of the body, waiting until that many have arrived or the body
// ends; *read = 0 (and TRUE) at the end of the body.
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);

// ---- HttpQueryInfo ---------------------------------------------------------------------------

constexpr DWORD HTTP_QUERY_MIME_VERSION = 0;
constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
constexpr DWORD HTTP_QUERY_CONTENT_TRANSFER_ENCODING = 2;
constexpr DWORD HTTP_QUERY_CONTENT_ID = 3;
constexpr DWORD HTTP_QUERY_CONTENT_DESCRIPTION = 4;
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_CONTENT_LANGUAGE = 6;
constexpr DWORD HTTP_QUERY_ALLOW = 7;
constexpr DWORD HTTP_QUERY_PUBLIC = 8;
constexpr DWORD HTTP_QUERY_DATE = 9;
constexpr DWORD HTTP_QUERY_EXPIRES = 10;
constexpr DWORD HTTP_QUERY_LAST_MODIFIED = 11;
constexpr DWORD HTTP_QUERY_MESSAGE_ID = 12;
constexpr DWORD HTTP_QUERY_URI = 13;
constexpr DWORD HTTP_QUERY_DERIVED_FROM = 14;
constexpr DWORD HTTP_QUERY_COST = 15;
constexpr DWORD HTTP_QUERY_LINK = 16;
constexpr DWORD HTTP_QUERY_PRAGMA = 17;
constexpr DWORD HTTP_QUERY_VERSION = 18;        // "HTTP/1.1"
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;    // "200" (a DWORD with HTTP_QUERY_FLAG_NUMBER)
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;    // "OK"
constexpr DWORD HTTP_QUERY_RAW_HEADERS = 21;    // status line and headers, each ended by a NUL, then a NUL
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22; // the same ended by CR LF, then an empty line
constexpr DWORD HTTP_QUERY_CONNECTION = 23;
constexpr DWORD HTTP_QUERY_ACCEPT = 24;
constexpr DWORD HTTP_QUERY_ACCEPT_CHARSET = 25;
constexpr DWORD HTTP_QUERY_ACCEPT_ENCODING = 26;
constexpr DWORD HTTP_QUERY_ACCEPT_LANGUAGE = 27;
constexpr DWORD HTTP_QUERY_AUTHORIZATION = 28;
constexpr DWORD HTTP_QUERY_CONTENT_ENCODING = 29;
constexpr DWORD HTTP_QUERY_FORWARDED = 30;
constexpr DWORD HTTP_QUERY_FROM = 31;
constexpr DWORD HTTP_QUERY_IF_MODIFIED_SINCE = 32;
constexpr DWORD HTTP_QUERY_LOCATION = 33;
constexpr DWORD HTTP_QUERY_ORIG_URI = 34;
constexpr DWORD HTTP_QUERY_REFERER = 35;
constexpr DWORD HTTP_QUERY_RETRY_AFTER = 36;
constexpr DWORD HTTP_QUERY_SERVER = 37;
constexpr DWORD HTTP_QUERY_TITLE = 38;
constexpr DWORD HTTP_QUERY_USER_AGENT = 39;
constexpr DWORD HTTP_QUERY_WWW_AUTHENTICATE = 40;
constexpr DWORD HTTP_QUERY_PROXY_AUTHENTICATE = 41;
constexpr DWORD HTTP_QUERY_ACCEPT_RANGES = 42;
constexpr DWORD HTTP_QUERY_SET_COOKIE = 43;
constexpr DWORD HTTP_QUERY_COOKIE = 44;
constexpr DWORD HTTP_QUERY_CUSTOM = 65535; // the buffer holds the header's name on input
constexpr DWORD HTTP_QUERY_FLAG_REQUEST_HEADERS = 0x80000000; // not supported
constexpr DWORD HTTP_QUERY_FLAG_SYSTEMTIME = 0x40000000;      // not supported
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Information about the final response, after HttpSendRequest. A text is copied with its
// terminator and *bufferLength becomes its length without it; a buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and *bufferLength becomes the bytes needed. With
// HTTP_QUERY_FLAG_NUMBER the answer is a DWORD (ERROR_HTTP_INVALID_HEADER when the value is not
// a number). index (may be null) picks among headers of the same name and moves to the next
// on success. A header that the response lacks: ERROR_HTTP_HEADER_NOT_FOUND.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD* index);

// ---- Options ---------------------------------------------------------------------------------

constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr DWORD INTERNET_OPTION_DATA_SEND_TIMEOUT = 7;    // the same as the send time-out
constexpr DWORD INTERNET_OPTION_DATA_RECEIVE_TIMEOUT = 8; // the same as the receive time-out
constexpr DWORD INTERNET_OPTION_HANDLE_TYPE = 9;
constexpr DWORD INTERNET_OPTION_SECURITY_FLAGS = 31;
constexpr DWORD INTERNET_OPTION_DATAFILE_NAME = 33;
constexpr DWORD INTERNET_OPTION_URL = 34;
constexpr DWORD INTERNET_OPTION_USER_AGENT = 41;

constexpr DWORD INTERNET_HANDLE_TYPE_INTERNET = 1;
constexpr DWORD INTERNET_HANDLE_TYPE_CONNECT_HTTP = 3;
constexpr DWORD INTERNET_HANDLE_TYPE_HTTP_REQUEST = 13;
constexpr DWORD SECURITY_FLAG_SECURE = 0x00000001;

// Texts (URL, user agent) as HttpQueryInfo gives them; numbers as a DWORD. The time-outs may
// be asked and set on a null handle: the defaults of handles opened afterwards.
BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD* bufferLength);
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, const void* buffer, DWORD bufferLength);

BOOL InternetCloseHandle(HINTERNET handle);

// The text that went with the thread's last failure of a request (libcurl's own words, such as
// "Connection refused"), *error 0. Buffer rules as HttpQueryInfo's.
BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* bufferLength);

// ---- URLs ------------------------------------------------------------------------------------

enum INTERNET_SCHEME {
    INTERNET_SCHEME_PARTIAL = -2,
    INTERNET_SCHEME_UNKNOWN = -1,
    INTERNET_SCHEME_DEFAULT = 0,
    INTERNET_SCHEME_FTP = 1,
    INTERNET_SCHEME_GOPHER = 2,
    INTERNET_SCHEME_HTTP = 3,
    INTERNET_SCHEME_HTTPS = 4,
    INTERNET_SCHEME_FILE = 5,
    INTERNET_SCHEME_NEWS = 6,
    INTERNET_SCHEME_MAILTO = 7,
    INTERNET_SCHEME_SOCKS = 8,
    INTERNET_SCHEME_JAVASCRIPT = 9,
    INTERNET_SCHEME_VBSCRIPT = 10,
    INTERNET_SCHEME_RES = 11,
};

// For each part: a buffer and its size (the part is copied with a terminator, the length set
// to the part's length); or a null pointer and a non-zero length (the pointer is set into the
// URL text, the length to the part's length); or both 0 (the part is not wanted).
struct URL_COMPONENTSA {
    DWORD dwStructSize; // sizeof(URL_COMPONENTSA)
    char* lpszScheme;
    DWORD dwSchemeLength;
    INTERNET_SCHEME nScheme;
    char* lpszHostName;
    DWORD dwHostNameLength;
    INTERNET_PORT nPort; // the URL's port, else the scheme's default (0 when it has none)
    char* lpszUserName;
    DWORD dwUserNameLength;
    char* lpszPassword;
    DWORD dwPasswordLength;
    char* lpszUrlPath; // from the first "/" after the host up to "?" or "#"
    DWORD dwUrlPathLength;
    char* lpszExtraInfo; // from the "?" or "#" to the end
    DWORD dwExtraInfoLength;
};
using URL_COMPONENTS = URL_COMPONENTSA;

constexpr DWORD ICU_ESCAPE = 0x80000000;
constexpr DWORD ICU_DECODE = 0x10000000;
constexpr DWORD ICU_NO_ENCODE = 0x20000000;
constexpr DWORD ICU_NO_META = 0x08000000;
constexpr DWORD ICU_ENCODE_SPACES_ONLY = 0x04000000;
constexpr DWORD ICU_BROWSER_MODE = 0x02000000;
constexpr DWORD ICU_ENCODE_PERCENT = 0x00001000;

// Breaks a URL into its parts. urlLength 0: up to the terminator. Schemes: ftp, gopher, http,
// https, file, news, mailto, socks, javascript, vbscript, res (any case); a text without one
// (a bare host name, for one) fails with ERROR_INTERNET_UNRECOGNIZED_SCHEME. A port that is not
// a number of 1 to 65535, or a missing host where the scheme needs one, fails with
// ERROR_INTERNET_INVALID_URL. ICU_DECODE (or ICU_ESCAPE) turns %XX sequences into their bytes in
// the user name, password and path copied into buffers; the extra information is kept as
// written, so a query keeps its meaning when the parts are put back into a request.
BOOL InternetCrackUrlA(const char* url, DWORD urlLength, DWORD flags, URL_COMPONENTSA* components);

// Resolves relative against base as RFC 3986 section 5.2 says (dot segments removed unless
// ICU_NO_META). Unless ICU_NO_ENCODE, blanks, controls, bytes above 0x7E and the characters
// " < > \ ^ ` { | } in the result are percent-encoded (only blanks with ICU_ENCODE_SPACES_ONLY;
// nothing after "?" or "#" with ICU_BROWSER_MODE). ICU_DECODE first turns %XX sequences of both
// inputs into their bytes. Buffer rules: *bufferLength in, the buffer's size; out, the result's
// length, or with ERROR_INSUFFICIENT_BUFFER the size needed, terminator included.
BOOL InternetCombineUrlA(const char* base, const char* relative, char* buffer, DWORD* bufferLength, DWORD flags);

// ---- Error numbers and texts -----------------------------------------------------------------

constexpr DWORD INTERNET_ERROR_BASE = 12000;
constexpr DWORD ERROR_INTERNET_OUT_OF_HANDLES = 12001;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_PROTOCOL_NOT_FOUND = 12008;
constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
constexpr DWORD ERROR_INTERNET_OPTION_NOT_SETTABLE = 12011;
constexpr DWORD ERROR_INTERNET_SHUTDOWN = 12012;
constexpr DWORD ERROR_INTERNET_INCORRECT_USER_NAME = 12013;
constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
constexpr DWORD ERROR_INTERNET_INVALID_OPERATION = 12016;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_NOT_PROXY_REQUEST = 12020;
constexpr DWORD ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND = 12021;
constexpr DWORD ERROR_INTERNET_BAD_REGISTRY_PARAMETER = 12022;
constexpr DWORD ERROR_INTERNET_NO_DIRECT_ACCESS = 12023;
constexpr DWORD ERROR_INTERNET_NO_CONTEXT = 12024;
constexpr DWORD ERROR_INTERNET_NO_CALLBACK = 12025;
constexpr DWORD ERROR_INTERNET_REQUEST_PENDING = 12026;
constexpr DWORD ERROR_INTERNET_INCORRECT_FORMAT = 12027;
constexpr DWORD ERROR_INTERNET_ITEM_NOT_FOUND = 12028;
// ERROR_INTERNET_CANNOT_CONNECT (12029) comes with InternetAttemptConnect.h.
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_FORCE_RETRY = 12032;
constexpr DWORD ERROR_INTERNET_INVALID_PROXY_REQUEST = 12033;
constexpr DWORD ERROR_INTERNET_NEED_UI = 12034;
constexpr DWORD ERROR_INTERNET_HANDLE_EXISTS = 12036;
constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR = 12039;
constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
constexpr DWORD ERROR_INTERNET_MIXED_SECURITY = 12041;
constexpr DWORD ERROR_INTERNET_CHG_POST_IS_NON_SECURE = 12042;
constexpr DWORD ERROR_INTERNET_POST_IS_NON_SECURE = 12043;
constexpr DWORD ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED = 12044;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_INTERNET_CLIENT_AUTH_NOT_SETUP = 12046;
constexpr DWORD ERROR_INTERNET_ASYNC_THREAD_FAILED = 12047;
constexpr DWORD ERROR_INTERNET_REDIRECT_SCHEME_CHANGE = 12048;
constexpr DWORD ERROR_INTERNET_DIALOG_PENDING = 12049;
constexpr DWORD ERROR_INTERNET_RETRY_DIALOG = 12050;
constexpr DWORD ERROR_INTERNET_HTTPS_HTTP_SUBMIT_REDIR = 12052;
constexpr DWORD ERROR_INTERNET_INSERT_CDROM = 12053;
constexpr DWORD ERROR_INTERNET_FORTEZZA_LOGIN_NEEDED = 12054;
constexpr DWORD ERROR_INTERNET_SEC_CERT_ERRORS = 12055;
constexpr DWORD ERROR_INTERNET_SEC_CERT_NO_REV = 12056;
constexpr DWORD ERROR_INTERNET_SEC_CERT_REV_FAILED = 12057;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_DOWNLEVEL_SERVER = 12151;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12153;
constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
constexpr DWORD ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
constexpr DWORD ERROR_INTERNET_UNABLE_TO_CACHE_FILE = 12158;
constexpr DWORD ERROR_INTERNET_TCPIP_NOT_INSTALLED = 12159;
constexpr DWORD ERROR_HTTP_NOT_REDIRECTED = 12160;
constexpr DWORD ERROR_HTTP_COOKIE_NEEDS_CONFIRMATION = 12161;
constexpr DWORD ERROR_HTTP_COOKIE_DECLINED = 12162;
// ERROR_INTERNET_DISCONNECTED (12163) comes with InternetAttemptConnect.h.
constexpr DWORD ERROR_INTERNET_SERVER_UNREACHABLE = 12164;
constexpr DWORD ERROR_INTERNET_PROXY_SERVER_UNREACHABLE = 12165;
constexpr DWORD ERROR_INTERNET_BAD_AUTO_PROXY_SCRIPT = 12166;
constexpr DWORD ERROR_INTERNET_UNABLE_TO_DOWNLOAD_SCRIPT = 12167;
constexpr DWORD ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION = 12168;
constexpr DWORD ERROR_INTERNET_SEC_INVALID_CERT = 12169;
constexpr DWORD ERROR_INTERNET_SEC_CERT_REVOKED = 12170;
constexpr DWORD ERROR_INTERNET_FAILED_DUETOSECURITYCHECK = 12171;
constexpr DWORD ERROR_INTERNET_NOT_INITIALIZED = 12172;
constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE_DISPLAY_ENTITY_BODY = 12174;
constexpr DWORD ERROR_INTERNET_DECODING_FAILED = 12175;

// The text of a WinInet error number (12001 to 12175), one line without a line break; null for
// a number that is not one. The texts of other numbers (Win32, Winsock) come from their own
// tables (WinsockErrorText for the Winsock ones).
const char* InternetErrorText(DWORD error);

// ---- The names without the suffix ------------------------------------------------------------

inline HINTERNET InternetOpen(const char* a, DWORD t, const char* p, const char* b, DWORD f)
{
    return InternetOpenA(a, t, p, b, f);
}
inline HINTERNET InternetConnect(HINTERNET s, const char* n, INTERNET_PORT p, const char* u, const char* w, DWORD sv,
                                 DWORD f, DWORD_PTR c)
{
    return InternetConnectA(s, n, p, u, w, sv, f, c);
}
inline HINTERNET HttpOpenRequest(HINTERNET h, const char* v, const char* o, const char* ver, const char* r,
                                 const char** a, DWORD f, DWORD_PTR c)
{
    return HttpOpenRequestA(h, v, o, ver, r, a, f, c);
}
inline BOOL HttpSendRequest(HINTERNET h, const char* hd, DWORD hl, const void* o, DWORD ol)
{
    return HttpSendRequestA(h, hd, hl, o, ol);
}
inline BOOL HttpQueryInfo(HINTERNET h, DWORD l, void* b, DWORD* bl, DWORD* i)
{
    return HttpQueryInfoA(h, l, b, bl, i);
}
inline BOOL InternetQueryOption(HINTERNET h, DWORD o, void* b, DWORD* bl)
{
    return InternetQueryOptionA(h, o, b, bl);
}
inline BOOL InternetSetOption(HINTERNET h, DWORD o, const void* b, DWORD bl)
{
    return InternetSetOptionA(h, o, b, bl);
}
inline BOOL InternetGetLastResponseInfo(DWORD* e, char* b, DWORD* bl)
{
    return InternetGetLastResponseInfoA(e, b, bl);
}
inline BOOL InternetCrackUrl(const char* u, DWORD l, DWORD f, URL_COMPONENTSA* c)
{
    return InternetCrackUrlA(u, l, f, c);
}
inline BOOL InternetCombineUrl(const char* b, const char* r, char* o, DWORD* ol, DWORD f)
{
    return InternetCombineUrlA(b, r, o, ol, f);
}
