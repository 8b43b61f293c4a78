#pragma once
// The steps of OutputMessage (OutputMessage.h), one message's header row and its parts.

#include "parser/CContentInfo.h"

#include <string>
#include <vector>

class CContent;
class CDBConnection;
class CEMailMessage;
class CHeader;
class CMessage;

// The state of storing one message (an embedded message has one of its own).
struct StoreContext {
    CDBConnection* connection = nullptr;
    CEMailMessage* message = nullptr;
    long headerID = 0;
    // The HTML part that the parts stored now belong to ("" for none): set by every stored
    // HTML part, emptied at the start of every multipart other than multipart/alternative.
    std::string parentHtmlPath;
    // Every HTML part file stored so far, in order.
    std::vector<std::string> htmlFiles;
    // Every body file stored for the message (its embedded messages' too, and its message/partial
    // fragment file): removed again when the message's rows are not stored.
    std::vector<std::string>* bodyFiles = nullptr;
};

// The header row and the addresses of a parsed message; the new row's ID, 0 when the row could
// not be stored.
long OutputHeader(CDBConnection* connection, CEMailMessage* message, CHeader* header, CContent* content);

// Stores content and what it holds; false when anything that should be stored was not.
// storeIds: keep the part's Content-ID and Content-Location.
bool OutputContent(StoreContext& context, CContent* content, bool storeIds);

// The header row and the parts of a parsed message (its state is left to the caller); the body
// files written are added to *bodyFiles.
bool StoreParsedMessage(CDBConnection* connection, CEMailMessage* message, CMessage* parsed,
                        std::vector<std::string>* bodyFiles);

// The name stored in EMailContent for an encoding.
const char* StoredEncodingName(CContentInfo::eEncoding encoding);

// Writes a leaf part's decoded bytes to a new file of the Body folder named with the part's
// extension; its path. Throws MachineFailure (nothing left behind) when the file cannot be made
// or written.
std::string WriteBodyFile(const CContentInfo* info, const std::string& bytes);
