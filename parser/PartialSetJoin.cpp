// Joining a complete message/partial set into a new message.

#include "mailstore/CMessageFolders.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "parser/ParserLog.h"
#include "parser/PartialSets_private.h"
#include "popfetch/MessageCodec.h"
#include "popfetch/NewMessageFile.h"

#include <fstream>

namespace qv::mime {

namespace {

// Fragment files are copied in pieces of this size, so a large set never has to fit in memory.
constexpr std::size_t kCopyPiece = 64 * 1024;

// Appends the whole file to joined; *tail keeps the last bytes written.
bool AppendFile(const std::string& path, msg::NewMessageFile& joined, std::string* tail)
{
    if (path.empty())
        return false; // the fragment's file could not be made when it was parsed
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string piece(kCopyPiece, '\0');
    for (;;) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        std::streamsize got = file.gcount();
        if (got > 0) {
            std::string_view bytes(piece.data(), static_cast<std::size_t>(got));
            if (!joined.Write(bytes))
                return false;
            tail->append(bytes);
            if (tail->size() > msg::kEndLine.size())
                tail->erase(0, tail->size() - msg::kEndLine.size());
        }
        if (file.eof())
            return !file.bad();
        if (!file)
            return false;
    }
}

} // namespace

std::string JoinFragmentFiles(const std::vector<const FragmentRow*>& fragments)
{
    CMessageFolders folders;
    msg::NewMessageFile joined;
    if (!joined.Create(folders.GetIncomingFolder())) {
        ParserLog(kLogError, "Could not create the file of a reassembled message.");
        return {};
    }
    std::string tail;
    for (const FragmentRow* fragment : fragments) {
        if (!AppendFile(fragment->fragmentFile, joined, &tail)) {
            ParserLog(kLogWarning, "A fragment of a message/partial set could not be read; the set waits.");
            joined.Discard();
            return {};
        }
    }
    // Only the last fragment ends the message: without its end line the set is not whole.
    if (tail != msg::kEndLine || !joined.Finish()) {
        ParserLog(kLogError, "Could not write the file of a reassembled message.");
        joined.Discard();
        return {};
    }
    return joined.Path();
}

bool RecordJoinedSet(CDBConnection* connection, const std::string& id, const std::vector<FragmentRow>& rows,
                     const std::string& joinedPath)
{
    if (!connection->DBBeginTransaction(DBIsolation::Snapshot))
        return false;
    CMsg joined;
    bool ok = joined.DBCreate(1, eTypeReassembled, joinedPath.c_str(), 0, eStateNew, connection) == 1;
    for (const FragmentRow& row : rows) {
        // Fragments that went on before keep their state.
        if (ok && row.state == eStateParsed)
            ok = connection->DBExecute("UPDATE Message SET state = ? WHERE ID = ?",
                                       {static_cast<long>(eStateProcessed), row.msgID}) == 1;
        ok = ok && connection->DBExecute("DELETE FROM EMailAddressType WHERE hdrID = ?", {row.headerID}) == 1 &&
             connection->DBExecute("DELETE FROM EMailAddress WHERE hdrID = ?", {row.headerID}) == 1;
    }
    ok = ok && connection->DBExecute("DELETE FROM EMailHeader WHERE partialID = ? AND subtype = 'partial'", {id}) == 1;
    if (ok)
        return connection->DBCommitTransaction() == 1;
    connection->DBRollbackTransaction();
    return false;
}

} // namespace qv::mime
