#pragma once
// The switches by which one web-mail framework serves the three web-mail plug-ins. Each plug-in
// library compiles the framework in (static library QuorvexWebMailFramework) and selects its
// build once, before it makes its first object; every framework object of that library then
// follows it. A library that selects nothing has the build its copy of the framework was
// compiled for (kCompiledWebMailBuild).
//
//                    log source      HTTP/1.1 switched off    Content-Type of a page
//   Kestrel (Yahoo)  "Kestrel Pull"  around each request      cut at ";", exactly "text/html" is HTML
//   Osprey (Hotmail) "Osprey Pull"   around each request      kept whole, "text/html..." is HTML
//   Plover           "Plover Pull"   never                    cut at ";", exactly "text/html" is HTML

struct WebMailBuild {
    // The source name of every log line the framework writes.
    const char* logSource;
    // Http10Toggle turns the user's "EnableHttp1_1" off around each request.
    bool toggleHttp11;
    // The GET reader keeps the Content-Type's parameters, and a page whose type begins with
    // "text/html" (case counts) loads as HTML.
    bool keepContentTypeParameters;
};

inline constexpr WebMailBuild kKestrelBuild{"Kestrel Pull", true, false};
inline constexpr WebMailBuild kOspreyBuild{"Osprey Pull", true, true};
inline constexpr WebMailBuild kPloverBuild{"Plover Pull", false, false};

// The build this copy of the framework is compiled for: a plug-in's own framework library
// defines QV_WEBMAIL_BUILD_OSPREY or QV_WEBMAIL_BUILD_PLOVER; without either it is Kestrel's.
#if defined(QV_WEBMAIL_BUILD_OSPREY)
inline constexpr const WebMailBuild& kCompiledWebMailBuild = kOspreyBuild;
#elif defined(QV_WEBMAIL_BUILD_PLOVER)
inline constexpr const WebMailBuild& kCompiledWebMailBuild = kPloverBuild;
#else
inline constexpr const WebMailBuild& kCompiledWebMailBuild = kKestrelBuild;
#endif

// The build of this library (kCompiledWebMailBuild until another is selected).
const WebMailBuild& CurrentWebMailBuild();
// Call once when the library loads or before its first object is made; build must outlive
// every framework object (the constants above do).
void SelectWebMailBuild(const WebMailBuild& build);
