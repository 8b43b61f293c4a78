// CDBConnection: connecting, running statements with values, inserts with their new IDs, and
// transactions. The plain ODBC wrappers are in CDBConnectionCalls.cpp.
#include "mailstore/CDBConnection.h"

#include "mailstore/CDBStatement.h"
#include "mailstore/CDBsql.h"
#include "mailstore/DBLog_private.h"
#include "mailstore/Environment_private.h"
#include "mailstore/Odbc_private.h"
#include "mailstore/TextFields_private.h"

#include <string_view>
#include <vector>

namespace odbc = qv::odbc;

namespace {

// text with its ASCII capitals made small.
std::string AsciiLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The SQLite driver keeps the compiled statement of a query from one SQLExecute to the next,
// but compiles an INSERT, UPDATE or DELETE anew at every SQLExecute, and that compiling is most
// of such a statement's time (the schema's columns, indexes and foreign keys). It takes a
// statement that begins with a WITH clause for a query, so a change is kept behind a WITH clause
// that names a table nothing reads: SQLite runs it as the bare statement, in the driver's first
// step at SQLExecute (a failure comes there as well). A data source that asks the driver to read
// rows as they are fetched (StepAPI) keeps changes bare: there the driver was seen to skip runs
// of statements kept from one SQLExecute to the next. The driver counts no changed rows of a kept
// change (SQLRowCount gives 0), so a change whose count is wanted runs bare too. Empty when sql
// is not a change.
std::string KeptForm(std::string_view sql)
{
    constexpr std::string_view kPrefix = "WITH qv_kept AS (SELECT 1) ";
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    const std::string head = AsciiLower(std::string(sql.substr(start, 7)));
    for (std::string_view verb : {"insert ", "update ", "delete "})
        if (head == verb)
            return std::string(kPrefix) + std::string(sql.substr(start));
    return {};
}

} // namespace

CDBConnection::CDBConnection()
{
    Connect();
}

void CDBConnection::Connect()
{
    qv::db::Logon logon = qv::db::CurrentLogon();
    m_env = logon.env;
    m_password = logon.password;
    if (!m_env) {
        qv::db::LogError("No database connection: the database environment has not been started");
        return;
    }
    if (!odbc::Succeeded(odbc::AllocConnect(m_env, &m_dbc))) {
        qv::db::LogError("Cannot allocate a database connection " + odbc::DiagText(odbc::HandleKind::Env, m_env));
        m_dbc = nullptr;
        return;
    }
    short rc = odbc::Connect(m_dbc, logon.dataSource.c_str(), logon.user.c_str(), logon.password.c_str());
    if (!odbc::Succeeded(rc)) {
        qv::db::LogError(HidePassword("Cannot connect to the data source \"" + logon.dataSource + "\" as \"" +
                                      logon.user + "\": " + odbc::DiagText(odbc::HandleKind::Dbc, m_dbc)));
        return;
    }
    m_connected = true;
    m_dbms = odbc::DbmsName(m_dbc);
    m_defaultIsolation = odbc::GetIsolation(m_dbc);
    // SQLite keeps foreign keys off unless each connection asks; the schema's cascading
    // deletes need them.
    if (m_dbms == "SQLite") {
        DBExecute("PRAGMA foreign_keys = ON");
        // In write-ahead-log mode (the installed store's) the driver's default, NORMAL, syncs no
        // commit: every commit is made durable unless the data source asks for less or the
        // caller defers it (DBDeferCommitSync).
        if (SqlitePragma("journal_mode") == "wal" && SqlitePragma("synchronous") == "1")
            DBExecute("PRAGMA synchronous = FULL");
        // A yes as the driver reads one: its first character.
        const std::string stepApi = odbc::DataSourceOption(logon.dataSource, "StepAPI");
        m_keepsStatements =
            stepApi.empty() || std::string_view("Yy123456789Tt").find(stepApi[0]) == std::string_view::npos;
    }
}

std::string CDBConnection::SqlitePragma(const char* name)
{
    CDBStatement query(this);
    std::string value;
    if (!query.Execute((std::string("PRAGMA ") + name).c_str()) || !query.Fetch() || !query.GetText(1, &value))
        return {};
    return AsciiLower(std::move(value));
}

int CDBConnection::DBDeferCommitSync()
{
    if (!RequireConnection("a change of commit durability"))
        return 0;
    if (m_dbms == "SQLite")
        return SqlitePragma("journal_mode") == "wal" ? DBExecute("PRAGMA synchronous = NORMAL") : 1;
    if (m_dbms == "PostgreSQL")
        return DBExecute("SET synchronous_commit TO off");
    return 1;
}

CDBConnection::~CDBConnection()
{
    m_prepared.clear(); // their handles go before the connection's
    if (!m_dbc)
        return;
    if (m_inTransaction)
        DBRollbackTransaction();
    if (m_connected && !odbc::Succeeded(odbc::Disconnect(m_dbc))) {
        qv::db::LogError("Cannot disconnect from the database " + odbc::DiagText(odbc::HandleKind::Dbc, m_dbc));
        return; // a connection that is still connected cannot be freed
    }
    odbc::FreeHandle(odbc::HandleKind::Dbc, m_dbc);
}

std::string CDBConnection::HidePassword(std::string text) const
{
    if (m_password.empty())
        return text;
    for (std::size_t at = text.find(m_password); at != std::string::npos; at = text.find(m_password, at))
        text.replace(at, m_password.size(), "*****");
    return text;
}

int CDBConnection::CheckResult(short rc, const char* call, void* statement, const char* sql)
{
    if (rc >= 0)
        return 1;
    if (statement ? odbc::IsStoreFailure(odbc::HandleKind::Stmt, statement)
                  : m_dbc && odbc::IsStoreFailure(odbc::HandleKind::Dbc, m_dbc))
        m_storeFailed = true;
    std::string text = std::string(call) + " failed: ";
    if (statement)
        text += odbc::DiagText(odbc::HandleKind::Stmt, statement);
    else if (m_dbc)
        text += odbc::DiagText(odbc::HandleKind::Dbc, m_dbc);
    if (sql && *sql)
        text += std::string(" in \"") + sql + "\"";
    qv::db::LogError(HidePassword(text));
    return 0;
}

int CDBConnection::RequireConnection(const char* what)
{
    if (m_connected)
        return 1;
    qv::db::LogError(std::string("No database connection for ") + what);
    return 0;
}

// ---- Statements with values ----

int CDBConnection::DBExecute(const char* sql, std::initializer_list<DBValue> values, long* rowsAffected)
{
    return DBExecute(sql, std::span<const DBValue>(values.begin(), values.size()), rowsAffected);
}

int CDBConnection::DBExecute(const char* sql, std::span<const DBValue> values, long* rowsAffected)
{
    if (rowsAffected)
        *rowsAffected = -1;
    if (!RequireConnection("a statement"))
        return 0;
    // On SQLite a change whose count is not asked for runs in the form the driver keeps compiled.
    const std::string kept =
        !rowsAffected && m_dbms == "SQLite" && m_keepsStatements ? KeptForm(sql ? sql : "") : std::string();
    const char* text = kept.empty() ? sql : kept.c_str();
    CDBStatement* statement = DBRunPrepared(text, values);
    if (!statement)
        return 0;
    if (rowsAffected)
        *rowsAffected = statement->RowCount();
    statement->Close();
    return 1;
}

CDBStatement* CDBConnection::DBPrepared(const char* sql)
{
    // A bound on what a connection keeps: the texts are the program's own, so it is reached only
    // by a program that builds many texts; then the kept ones start anew.
    constexpr std::size_t kMaxKept = 128;
    const std::string text = sql ? sql : "";
    if (auto it = m_prepared.find(text); it != m_prepared.end())
        return it->second.get();
    if (!RequireConnection("a statement"))
        return nullptr;
    auto statement = std::make_unique<CDBStatement>(this);
    if (!statement->Prepare(text.c_str()))
        return nullptr;
    if (m_prepared.size() >= kMaxKept)
        m_prepared.clear();
    return m_prepared.emplace(text, std::move(statement)).first->second.get();
}

void CDBConnection::DBForgetPrepared(const char* sql)
{
    m_prepared.erase(sql ? sql : "");
}

CDBStatement* CDBConnection::DBRunPrepared(const char* sql, std::span<const DBValue> values)
{
    CDBStatement* statement = DBPrepared(sql);
    if (statement && !statement->ExecutePrepared(values)) {
        DBForgetPrepared(sql);
        return nullptr;
    }
    return statement;
}

int CDBConnection::DBExecute(const CharString& sql, const CDBsql& builder, long* rowsAffected)
{
    if (builder.IsRefused())
        return 0;
    return DBExecute(qv::db::CStr(sql), builder.GetValues(), rowsAffected);
}

int CDBConnection::DBInsert(const char* sql, std::initializer_list<DBValue> values, const char* table,
                            const char* idColumn, long* newID)
{
    return DBInsert(sql, std::span<const DBValue>(values.begin(), values.size()), table, idColumn, newID);
}

int CDBConnection::DBInsert(const CharString& sql, const CDBsql& builder, const char* table, const char* idColumn,
                            long* newID)
{
    if (builder.IsRefused())
        return 0;
    return DBInsert(qv::db::CStr(sql), builder.GetValues(), table, idColumn, newID);
}

int CDBConnection::DBInsert(const char* sql, std::span<const DBValue> values, const char* table,
                            const char* idColumn, long* newID)
{
    if (!RequireConnection("an insert"))
        return 0;
    // With an identity of this connection's own the insert needs no isolation of its own; the
    // transaction only makes the insert and the read of its ID one unit.
    const bool ownIdentity = HasOwnIdentity();
    const bool ownTransaction = !m_inTransaction;
    if (ownTransaction && !DBBeginTransaction(ownIdentity ? DBIsolation::Default : DBIsolation::Snapshot))
        return 0;
    long id = 0;
    bool ok = DBExecute(sql, values) && ReadNewID(table, idColumn, &id);
    if (ownTransaction) {
        if (ok)
            ok = DBCommitTransaction();
        else
            DBRollbackTransaction();
    }
    if (ok && newID)
        *newID = id;
    return ok ? 1 : 0;
}

bool CDBConnection::HasOwnIdentity() const
{
    return m_dbms == "SQLite" || m_dbms == "PostgreSQL";
}

// SQLite and PostgreSQL keep, per connection, the last identity they assigned: the rowid of
// this connection's last insert (last_insert_rowid) and the last value this connection drew
// from the column's own sequence (currval). Either names this connection's row whatever other
// connections insert, in any isolation. The ID column is read from that row, so a table whose
// ID column is not its identity gives no ID (and the insert is undone) rather than a wrong one.
int CDBConnection::ReadNewID(const char* table, const char* idColumn, long* id)
{
    std::int32_t value = 0;
    bool isNull = true;
    auto read = [&](CDBStatement& query, int ran) {
        const bool ok = ran && query.Fetch() && query.GetInt32(1, &value, &isNull) && !isNull && value > 0;
        query.Close();
        return ok;
    };
    bool ok = false;
    if (m_dbms == "SQLite" || m_dbms == "PostgreSQL") {
        // Run once per inserted row: the statement is kept prepared.
        std::string sql;
        std::vector<DBValue> values;
        if (m_dbms == "SQLite") {
            sql = std::string("SELECT ") + idColumn + " FROM " + table + " WHERE rowid = last_insert_rowid()";
        } else {
            // pg_get_serial_sequence takes the column's name literally.
            sql = "SELECT currval(pg_get_serial_sequence(?, ?))";
            values = {DBValue(table), DBValue(AsciiLower(idColumn))};
        }
        CDBStatement* query = DBRunPrepared(sql.c_str(), values);
        ok = query && read(*query, 1);
        if (query && !ok)
            DBForgetPrepared(sql.c_str());
    } else {
        CDBStatement query(this);
        CharString sql;
        CDBsql builder;
        builder.DBSelectMaxQuery(sql, table, idColumn);
        ok = read(query, query.Execute(sql, builder));
    }
    if (ok) {
        *id = value;
        return 1;
    }
    qv::db::LogError(std::string("Cannot read the ID of the row just inserted into ") + table +
                     "; the insert is undone");
    return 0;
}

// ---- Transactions ----

int CDBConnection::DBBeginTransaction(DBIsolation isolation)
{
    if (!RequireConnection("a transaction"))
        return 0;
    if (m_inTransaction) {
        qv::db::LogError("A transaction is already open on this connection");
        return 0;
    }
    m_isolationChanged = false;
    if (isolation == DBIsolation::Snapshot && m_defaultIsolation != odbc::kIsolationRepeatableRead &&
        m_defaultIsolation != odbc::kIsolationSerializable) {
        // Drivers that offer only serializable transactions refuse repeatable read.
        if (odbc::Succeeded(odbc::SetIsolation(m_dbc, odbc::kIsolationRepeatableRead)) ||
            odbc::Succeeded(odbc::SetIsolation(m_dbc, odbc::kIsolationSerializable))) {
            m_isolationChanged = true;
        } else {
            qv::db::LogError("The database driver offers no snapshot isolation " +
                             odbc::DiagText(odbc::HandleKind::Dbc, m_dbc));
            return 0;
        }
    }
    if (!CheckResult(odbc::SetAutoCommit(m_dbc, false), "SQLSetConnectAttr(AUTOCOMMIT off)", nullptr)) {
        if (m_isolationChanged)
            odbc::SetIsolation(m_dbc, m_defaultIsolation);
        return 0;
    }
    m_inTransaction = true;
    return 1;
}

int CDBConnection::DBCommitTransaction()
{
    return EndTransaction(true);
}

int CDBConnection::DBRollbackTransaction()
{
    return EndTransaction(false);
}

int CDBConnection::EndTransaction(bool commit)
{
    if (!m_inTransaction) {
        qv::db::LogError("No transaction is open on this connection");
        return 0;
    }
    int ok = CheckResult(odbc::EndTransaction(m_dbc, commit), commit ? "SQLEndTran(COMMIT)" : "SQLEndTran(ROLLBACK)",
                         nullptr);
    if (!ok && commit)
        odbc::EndTransaction(m_dbc, false);
    m_inTransaction = false;
    if (!CheckResult(odbc::SetAutoCommit(m_dbc, true), "SQLSetConnectAttr(AUTOCOMMIT on)", nullptr))
        ok = 0;
    if (m_isolationChanged) {
        m_isolationChanged = false;
        CheckResult(odbc::SetIsolation(m_dbc, m_defaultIsolation), "SQLSetConnectAttr(TXN_ISOLATION)", nullptr);
    }
    return ok;
}
