#pragma once
// ComponentLog: the named channel through which every object of the web-mail framework writes
// to the shared log ("Quorvex log.txt", CLogFile). The source name is the plug-in's
// ("Kestrel Pull" in Kestrel, see WebMailBuild.h). Levels: 1 Verbose, 2 Event, 3 Warning,
// 4 Error.
//
// Texts from the service's pages (URLs, link texts) reach the log through here, so every line
// is cleaned: control characters (line breaks included) become blanks, the user name and
// password of a URL ("http://user:password@host/") become "***", and the shared writer cuts the
// text at 170 characters. Passwords are never given to a channel.
//
// The channels are light (a source name); they share one writer per library, made on first
// use.

#include <string>

class ComponentLog {
public:
    // The source of the library's build.
    ComponentLog();
    explicit ComponentLog(const char* source);

    // A null text writes nothing.
    void Write(int level, const char* text) const;
    // printf-style; the text is cut at 1023 bytes.
    void Format(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    void Error(const char* text) const { Write(4, text); }
    void Warning(const char* text) const { Write(3, text); }
    void Event(const char* text) const { Write(2, text); }
    void Verbose(const char* text) const { Write(1, text); }

    const char* Source() const { return m_source; }
    // The file the shared writer appends to.
    static std::string Path();

private:
    const char* m_source;
};

namespace qv::webmail {

// text with the user information of every URL in it ("scheme://user:password@") written as
// "scheme://***@": for texts that are logged or shown.
std::string HideUserInfo(std::string text);

} // namespace qv::webmail
