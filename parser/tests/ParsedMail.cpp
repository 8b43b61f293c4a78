#include "parser/tests/ParsedMail.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/CDBConnection.h"
#include "parser/ParseLoop.h"
#include "popfetch/MessageFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace qv::test {

std::string Crlf(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

long StoreFetchedMail(const std::string& text, CDBConnection* connection, eMessageType type)
{
    CMessageFolders folders;
    qv::msg::MessageTextWriter writer;
    EXPECT_TRUE(writer.Create(folders.GetIncomingFolder()));
    EXPECT_TRUE(writer.WriteText(text));
    EXPECT_TRUE(writer.Finish());
    CMsg row;
    EXPECT_EQ(row.DBCreate(1, type, writer.Path().c_str(), 0, eStateNew, connection), 1);
    return row.GetID();
}

long StoreParsedMail(const std::string& text, CDBConnection* connection)
{
    const long id = StoreFetchedMail(text, connection);
    std::atomic<int> run{1};
    qv::mime::RunControl control;
    control.runFlag = &run;
    control.interactive = false;
    qv::mime::RunMessageDriver(nullptr, control);
    CMsg parsed(id, 1);
    EXPECT_EQ(parsed.DBGetState(connection), eStateParsed) << "the parser stored the message";
    return id;
}

} // namespace qv::test
