#include "parser/OutputMessage.h"

#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/OutputMessage_private.h"
#include "parser/ParserLog.h"
#include "mailstore/CEMailMessage.h"

bool StoreParsedMessage(CDBConnection* connection, CEMailMessage* message, CMessage* parsed)
{
    CHeader* header = parsed->GetMessageHeader();
    CContent* content = parsed->GetMessageContent();
    if (!header || !content) {
        ParserLog(kLogVerbose, "!msgHeader || !msgContent");
        return false;
    }
    StoreContext context;
    context.connection = connection;
    context.message = message;
    context.headerID = OutputHeader(connection, message, header, content);
    if (context.headerID == 0) {
        ParserLog(kLogVerbose, "OutputHeader failed!");
        return false;
    }
    if (!OutputContent(context, content, false)) {
        ParserLog(kLogVerbose, "OutputContent failed!");
        return false;
    }
    return true;
}

int OutputMessage(CDBConnection* connection, CEMailMessage* message, CMessage* parsed)
{
    if (!parsed->GetMessageHeader() || !parsed->GetMessageContent()) {
        ParserLog(kLogVerbose, "!msgHeader || !msgContent");
        return 0;
    }
    bool stored = false;
    try {
        stored = StoreParsedMessage(connection, message, parsed) &&
                 message->DBUpdateState(eStateParsed, connection) == 1;
    } catch (...) {
        ParserLog(kLogError, "Can't store the parsed message in the database!");
        stored = false;
    }
    if (stored)
        return 1;
    ParserLog(kLogError, "Can't store the parsed message. Setting it to state 4.");
    message->DBUpdateState(eStateProcessed, connection);
    return 0;
}
