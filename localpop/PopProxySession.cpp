#include "localpop/PopProxySession.h"

#include "interfaces/IUtility.h"
#include "localpop/PopDepotStrings.h"
#include "localpop/PopProxyLog.h"
#include "localpop/Pop3Protocol.h"
#include "mailstore/CNamedLogFile.h"

#include <strings.h>

namespace qv::popdepot {

namespace {

std::string FirstLine(const std::string& reply)
{
    return reply.substr(0, reply.find("\r\n"));
}

bool IsRetrieval(Pop3Command code)
{
    return code == Pop3Command::Retr || code == Pop3Command::Top;
}

void LogReply(const Pop3Protocol& protocol, const std::string& reply)
{
    const Pop3CommandLine& command = protocol.Command();
    if (!IsRetrieval(command.Code())) {
        PopProxyLog().Event(("Server: " + CleanForLog(FirstLine(reply))).c_str());
    } else if (strncasecmp(reply.c_str(), "+OK", 3) == 0) {
        PopProxyLog().Event(
            ("Server: " + PopString(kStrRetrieving) + CleanForLog(command.Arg(0)) + ".").c_str());
    } else {
        PopProxyLog().Error(("Server:" + CleanForLog(FirstLine(reply))).c_str());
    }
}

// One command line: logged, handled, answered. False when the reply could not be sent.
bool Answer(PopClientSocket& client, Pop3Protocol& protocol, const std::string& line)
{
    Pop3CommandLine forLog;
    forLog.Parse(line);
    PopProxyLog().Event(("Client: " + ClientLineForLog(forLog)).c_str());
    std::string reply = protocol.Handle(line);
    client.ResetDeadline();
    bool sent = client.SendText(reply);
    LogReply(protocol, reply);
    return sent;
}

int EndWith(PopClientSocket& client, int code)
{
    client.Close();
    return code;
}

} // namespace

int PopProxySession(PopClientSocket& client, const SessionContext& context)
{
    PopProxyLog().Event("Starting the POP session");
    Pop3Protocol protocol(*context.maildrop);
    if (!client.SendLine(PopString(kStrReady)))
        return EndWith(client, client.LastError());
    client.ResetDeadline();

    std::string line;
    while (!context.stop->load()) {
        if (client.Expired()) {
            std::string timeout = PopString(kStrIdleTimeout);
            client.SendLine(timeout);
            PopProxyLog().Error(timeout.c_str());
            return EndWith(client, WSAETIMEDOUT);
        }
        switch (client.ReadLine(&line, kPollMs)) {
        case PopClientSocket::Input::None:
            continue;
        case PopClientSocket::Input::Closed:
            return EndWith(client, 0);
        case PopClientSocket::Input::Failed:
            if (context.stop->load())
                return EndWith(client, 0);
            PopProxyLog().Verbose(("Receive failed!. Error code: " + std::to_string(client.LastError()) + ".").c_str());
            return EndWith(client, client.LastError());
        case PopClientSocket::Input::TooLong:
            PopProxyLog().Warning("Client: a command line that is too long");
            client.ResetDeadline();
            if (!client.SendLine(PopString(kStrLineTooLong)))
                return EndWith(client, client.LastError());
            continue;
        case PopClientSocket::Input::Line:
            break;
        }
        if (!Answer(client, protocol, line))
            return EndWith(client, context.stop->load() ? 0 : client.LastError());
        if (protocol.IsOver()) {
            client.Close();
            if (context.host)
                context.host->CountUnread();
            return 0;
        }
    }
    return EndWith(client, 0);
}

} // namespace qv::popdepot
