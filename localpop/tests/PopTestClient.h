#pragma once
// A bare POP3 client over a real socket, for the tests that need exact bytes or two
// conversations held open at once.

#include "popfetch/WinsockSocket.h"

#include <string>

namespace qv::test {

class PopTestClient {
public:
    // Connects to 127.0.0.1:port and reads the greeting (Greeting()).
    explicit PopTestClient(unsigned port);

    bool Connected() const { return m_connected; }
    const std::string& Greeting() const { return m_greeting; }

    // Sends the line and answers the reply: its first line (with CR LF), and for a multi-line
    // reply everything up to and including the line ".".
    std::string Command(const std::string& line, bool multiLine = false);
    // Sends the line as a command and does not wait for the reply.
    bool Send(const std::string& line);
    // The next reply line if it comes within ms (the wait of later reads is 10 s again); empty
    // when none came.
    std::string ReplyWithin(DWORD ms);
    // USER and PASS; true when both were accepted.
    bool LogOn(const std::string& user, const std::string& password);
    // Everything until the server closes the connection (10 s at most).
    std::string ReadToEnd();
    // True when the server closes the connection (within 10 s); what comes before is dropped.
    bool ServerCloses();
    // The rest of a multi-line reply whose status line Command read, counted as RFC 1939
    // sizes count it: without the stuffing and without the end line; -1 when it did not end.
    // Nothing of it is kept.
    long long ReadMultiLineOctets();
    void Close() { m_socket.Close(); }

private:
    std::string ReadUntil(const std::string& ending);

    WinsockSocket m_socket;
    std::string m_pending;
    std::string m_greeting;
    bool m_connected = false;
};

} // namespace qv::test
