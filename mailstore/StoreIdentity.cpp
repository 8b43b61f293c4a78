#include "mailstore/StoreIdentity.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/Odbc_private.h"
#include "mailstore/SweepRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/random.h>

namespace {

// The longest ID the table's column holds.
constexpr std::size_t kMaxIdLength = 64;
// Room for one column of the rows read here: an ID, or a count as text.
constexpr long kColumnBuffer = 128;

constexpr const char* kCreateTable =
    "CREATE TABLE StoreIdentity (ID VARCHAR(64) NOT NULL PRIMARY KEY, starts BIGINT NOT NULL DEFAULT 0)";

// A statement run on the connection's own handles without a log line when it fails: the table
// is missing in every store made before IDs, and a role may not make it; the caller says what
// that means, once.
class QuietStatement {
public:
    explicit QuietStatement(CDBConnection& db)
    {
        if (db.IsConnected() && !qv::odbc::Succeeded(qv::odbc::AllocStmt(db.GetDBC(), &m_stmt)))
            m_stmt = nullptr;
    }
    ~QuietStatement()
    {
        if (m_stmt)
            qv::odbc::FreeHandle(qv::odbc::HandleKind::Stmt, m_stmt);
    }
    QuietStatement(const QuietStatement&) = delete;
    QuietStatement& operator=(const QuietStatement&) = delete;

    // Runs sql with the texts bound to its markers; false with Error() set when it fails.
    bool Run(const char* sql, std::initializer_list<std::string> texts = {})
    {
        if (!m_stmt) {
            m_error = "no connection";
            return false;
        }
        m_texts.assign(texts.begin(), texts.end());
        m_lengths.assign(m_texts.size(), 0);
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            m_lengths[i] = static_cast<long>(m_texts[i].size());
            const short rc = qv::odbc::BindParameter(
                m_stmt, static_cast<unsigned short>(i + 1), qv::odbc::kParamInput, qv::odbc::kCChar,
                qv::odbc::kSqlVarChar, std::max<unsigned long>(1, m_texts[i].size()), 0, m_texts[i].data(),
                m_lengths[i], &m_lengths[i]);
            if (!qv::odbc::Succeeded(rc))
                return Failed();
        }
        return qv::odbc::Succeeded(qv::odbc::ExecDirect(m_stmt, sql)) || Failed();
    }
    // The next row's columns as texts (NULL as ""); false at the end of the rows, or on failure
    // with Error() set.
    bool Row(std::vector<std::string>* columns, unsigned short count)
    {
        columns->clear();
        const short fetched = qv::odbc::Fetch(m_stmt);
        if (fetched == qv::odbc::kNoData)
            return false;
        if (!qv::odbc::Succeeded(fetched))
            return Failed();
        for (unsigned short c = 1; c <= count; ++c) {
            char text[kColumnBuffer] = {};
            long indicator = 0;
            if (!qv::odbc::Succeeded(qv::odbc::GetData(m_stmt, c, qv::odbc::kCChar, text, sizeof text, &indicator)))
                return Failed();
            columns->emplace_back(indicator == qv::odbc::kNullData ? "" : text);
        }
        return true;
    }
    const std::string& Error() const { return m_error; }

private:
    bool Failed()
    {
        m_error = qv::odbc::DiagText(qv::odbc::HandleKind::Stmt, m_stmt);
        if (m_error.empty())
            m_error = "the driver gives no reason";
        qv::odbc::FreeStmt(m_stmt, 0); // SQL_CLOSE: the statement may run again
        return false;
    }

    void* m_stmt = nullptr;
    std::vector<std::string> m_texts;
    std::vector<long> m_lengths;
    std::string m_error;
};

// An ID as the relay and the schema make them, or as a user may give one: letters, digits, "-"
// and "_", nothing that would end or split a line of the records and journals.
bool IsId(const std::string& id)
{
    return !id.empty() && id.size() <= kMaxIdLength && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
           });
}

// 128 random bits as 32 hexadecimal digits, as the schema makes them; "" when the system gives
// no random bytes.
std::string NewId()
{
    unsigned char bytes[16] = {};
    for (std::size_t done = 0; done < sizeof bytes;) {
        const ssize_t n = getrandom(bytes + done, sizeof bytes - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        done += static_cast<std::size_t>(n);
    }
    std::string id;
    for (unsigned char byte : bytes) {
        char hex[3] = {};
        std::snprintf(hex, sizeof hex, "%02x", byte);
        id += hex;
    }
    return id;
}

// The first row of the table (by ID): *id "" when the table holds none. False with *error when
// the table cannot be read (it is missing, or the role may not read it).
bool ReadRow(CDBConnection& db, std::string* id, long long* starts, std::string* error)
{
    QuietStatement query(db);
    std::vector<std::string> row;
    id->clear();
    *starts = 0;
    if (!query.Run("SELECT ID, CAST(starts AS VARCHAR(24)) FROM StoreIdentity ORDER BY ID")) {
        *error = query.Error();
        return false;
    }
    if (query.Row(&row, 2)) {
        *id = row[0];
        *starts = std::strtoll(row[1].c_str(), nullptr, 10);
    } else if (!query.Error().empty()) {
        *error = query.Error();
        return false;
    }
    return true;
}

// The one text a query answers; "" when it answers none.
std::string QueryText(CDBConnection& db, const char* sql)
{
    CDBStatement query(&db);
    std::string text;
    if (!query.Execute(sql) || !query.Fetch() || !query.GetText(1, &text))
        return {};
    return text;
}

// The driver's DBMS, server, database and user joined by blanks; "" without a database.
std::string WhereItIs(CDBConnection& db)
{
    using qv::odbc::InfoItem;
    const std::string database = qv::odbc::InfoText(db.GetDBC(), InfoItem::DatabaseName);
    if (database.empty())
        return {};
    std::string where = db.GetDbmsName();
    for (const std::string& item : {qv::odbc::InfoText(db.GetDBC(), InfoItem::ServerName), database,
                                    qv::odbc::InfoText(db.GetDBC(), InfoItem::UserName)})
        where.append(1, ' ').append(item);
    return where;
}

std::string WithoutLineBreaks(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// Renames the earlier identities of a store to its ID in the record at path; "" or the error.
std::string AdoptInRecord(const std::string& path, const std::vector<std::string>& forms, const std::string& store)
{
    SweepRecord record(path);
    return record.Load() ? record.Adopt(forms, store) : "cannot read " + path;
}

} // namespace

std::string StoreIdentity(CDBConnection& db)
{
    std::string id, error;
    long long starts = 0;
    return ReadRow(db, &id, &starts, &error) && IsId(id) ? id : std::string();
}

long long StoreStarts(CDBConnection& db)
{
    std::string id, error;
    long long starts = 0;
    return ReadRow(db, &id, &starts, &error) && IsId(id) ? starts : 0;
}

std::vector<std::string> EarlierStoreForms(CDBConnection& db)
{
    std::vector<std::string> forms;
    if (!db.IsConnected())
        return forms;
    const std::string where = WhereItIs(db);
    if (where.empty())
        return forms;
    if (db.GetDbmsName() != "PostgreSQL") {
        forms.push_back(WithoutLineBreaks(where));
        return forms;
    }
    // The port the connection reached ("" over the Unix socket), as the first relays named it.
    forms.push_back(WithoutLineBreaks(where + " " + QueryText(db, "SELECT CAST(inet_server_port() AS VARCHAR(8))")));
    // Then the port setting and the cluster's system identifier (PostgreSQL 9.6 and later).
    const std::string port = QueryText(db, "SELECT current_setting('port')");
    if (!port.empty()) {
        std::string cluster = where + " " + port;
        const std::string system =
            QueryText(db, "SELECT CAST(system_identifier AS VARCHAR(24)) FROM pg_control_system()");
        if (!system.empty())
            cluster.append(1, ' ').append(system);
        forms.push_back(WithoutLineBreaks(cluster));
    }
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

StoreStart StartOnStore(CDBConnection& db, const std::string& messagesFolder)
{
    StoreStart start;
    if (!db.IsConnected())
        return start; // the database layer has said why
    // Each problem names what the README says to do, and ends with the driver's reason (a log
    // line may cut it).
    constexpr const char* kMend = " (the database's owner can mend it: README, \"Changing the mail store\"): ";
    std::string id, error;
    long long starts = 0;
    if (!ReadRow(db, &id, &starts, &error)) {
        QuietStatement create(db);
        if (!create.Run(kCreateTable)) {
            start.problem = std::string("The mail store has no ID: its table StoreIdentity cannot be made") + kMend +
                            create.Error();
            return start;
        }
    }
    bool made = false;
    if (id.empty()) {
        // A store made before IDs (or whose owner made the table for it): its ID is made now.
        const std::string fresh = NewId();
        QuietStatement insert(db);
        if (fresh.empty() || !insert.Run("INSERT INTO StoreIdentity (ID, starts) VALUES (?, 0)", {fresh})) {
            start.problem = std::string("The mail store has no ID: it cannot be written into StoreIdentity") + kMend +
                            (fresh.empty() ? std::string("no random bytes") : insert.Error());
            return start;
        }
        if (!ReadRow(db, &id, &starts, &error)) {
            start.problem = "The mail store's ID cannot be read: " + error;
            return start;
        }
        made = id == fresh;
    }
    if (!IsId(id)) {
        start.problem = "The mail store's ID in StoreIdentity is not one (letters, digits, \"-\" and \"_\", at most 64): " + id;
        return start;
    }
    start.store = id;
    QuietStatement count(db);
    std::vector<std::string> row;
    if (!count.Run("UPDATE StoreIdentity SET starts = starts + 1 WHERE ID = ?", {id}) ||
        !count.Run("SELECT CAST(starts AS VARCHAR(24)) FROM StoreIdentity WHERE ID = ?", {id}) || !count.Row(&row, 1)) {
        start.problem = std::string("The mail store's starts cannot be counted, and an older copy of it is not told "
                                    "from it") + kMend + count.Error();
        return start;
    }
    start.starts = std::strtoll(row[0].c_str(), nullptr, 10);
    const std::string incoming = messagesFolder + "/" + kIncomingRecordFile;
    const std::string body = messagesFolder + "/" + kBodyRecordFile;
    if (made) {
        start.adopted = EarlierStoreForms(db);
        for (const std::string& path : {incoming, body}) {
            if (const std::string failure = AdoptInRecord(path, start.adopted, id); !failure.empty())
                start.problem = "What earlier relays recorded for this mail store cannot be taken over: " + failure;
        }
        return start;
    }
    long long recorded = 0;
    for (const std::string& path : {incoming, body}) {
        SweepRecord record(path);
        if (record.Load())
            recorded = std::max(recorded, record.Starts(id));
    }
    if (recorded == 0 || start.starts > recorded)
        return start;
    // An older copy of the store (restored from a backup, or a copy used beside it): an ID of its
    // own, so that neither is taken for the other from now on.
    const std::string own = NewId();
    QuietStatement rename(db);
    if (own.empty() || !rename.Run("UPDATE StoreIdentity SET ID = ? WHERE ID = ?", {own, id})) {
        start.problem = "This mail store is an older copy of the store " + id + " (" + std::to_string(start.starts) +
                        " starts, " + std::to_string(recorded) +
                        " recorded): no file a crash left goes; it cannot get an ID of its own: " +
                        (own.empty() ? std::string("no random bytes") : rename.Error());
        return start;
    }
    start.copyOf = id;
    start.store = own;
    return start;
}
