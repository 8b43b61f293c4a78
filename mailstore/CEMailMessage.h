#pragma once
// CEMailMessage: a message row (CMsg) with what the parser builds for it: its header record,
// the record of the part being stored, and a stream on the message file. All three are made on
// first use and owned by the message.

#include "mailstore/CEMailContent.h"
#include "mailstore/CEMailHeader.h"
#include "mailstore/CMsg.h"

#include <fstream>
#include <memory>

class CEMailMessage : public CMsg {
public:
    explicit CEMailMessage(long ID = 0, long userID = 0);
    ~CEMailMessage() override;

    // Reads the whole row with the ID (userID, type, path, datetime, state); needs an ID above
    // 0. 1 when the row was read.
    int DBGet(CDBConnection* connection);

    // A header with msgID = this message's ID, ID 0 and date 0, made on first use.
    CEMailHeader* GetHeaderPtr();
    // A part with hdrID = this message's ID and ID 0, made on first use (the parser sets the
    // real header ID before it stores the part).
    CEMailContent* GetContentPtr();
    // Deletes the part; the next GetContentPtr makes a new one.
    void ClearContentPtr();
    // The message file opened for binary reading, kept until the message goes; null when the
    // path is unset or the file cannot be opened.
    std::ifstream* GetDataStream();
    std::ifstream* DBGetDataStream() { return GetDataStream(); }

private:
    std::unique_ptr<CEMailHeader> m_header;
    std::unique_ptr<CEMailContent> m_content;
    std::unique_ptr<std::ifstream> m_stream;
};
