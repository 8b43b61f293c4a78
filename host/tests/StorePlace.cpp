#include "StorePlace.h"

#include "RelayInstall.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace mainroad {

namespace {

namespace fs = std::filesystem;

// The SQLite store's files: the database, its write-ahead log and its index.
std::vector<std::string> SqliteFiles(const std::string& database)
{
    return {database, database + "-wal", database + "-shm"};
}

} // namespace

std::string SectionSetting(const std::string& section, const std::string& key)
{
    const std::size_t at = section.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size() + 2;
    return section.substr(start, section.find('\n', start) - start);
}

StorePlace::StorePlace(std::string section, RelayInstall& install)
    : m_section(std::move(section))
    , m_install(install)
    , m_postgres(SectionSetting(m_section, "Driver").starts_with("PostgreSQL"))
    , m_name(SectionSetting(m_section, "Database"))
{
    EXPECT_NE(m_name, "") << m_section;
}

int StorePlace::Psql(const std::string& database, const std::string& sql, const std::string& file) const
{
    std::vector<std::string> argv = {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p",
                                     SectionSetting(m_section, "Port"), "-U", "quorvex", "-d", database};
    argv.push_back(file.empty() ? "-c" : "-f");
    argv.push_back(file.empty() ? sql : file);
    std::string output;
    const int status = qv::test::RunProgram(argv, {}, &output);
    EXPECT_EQ(status, 0) << sql << file << "\n" << output;
    return status;
}

void StorePlace::Rename(const std::string& from, const std::string& to) const
{
    if (m_postgres) {
        // Nobody may be connected to a database that is renamed.
        Psql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + from + "'");
        Psql("postgres", "ALTER DATABASE " + from + " RENAME TO " + to);
        return;
    }
    const std::vector<std::string> source = SqliteFiles(from), target = SqliteFiles(to);
    for (std::size_t i = 0; i < source.size(); ++i) {
        fs::remove(target[i]);
        if (fs::exists(source[i]))
            fs::rename(source[i], target[i]);
    }
}

void StorePlace::MoveAside(const std::string& suffix) const
{
    Rename(m_name, m_name + suffix);
}

void StorePlace::MakeNew() const
{
    if (m_postgres) {
        Psql("postgres", "CREATE DATABASE " + m_name + " ENCODING 'SQL_ASCII' TEMPLATE template0");
        Psql(m_name, {}, qv::test::SourceDir() + "/mailstore/schema/postgresql.sql");
        return;
    }
    // As for a missing file, the install step (which scripts/run-relay.sh runs at every start).
    std::string why;
    EXPECT_TRUE(m_install.Install(&why)) << why;
    EXPECT_TRUE(fs::exists(m_name));
}

void StorePlace::Backup() const
{
    if (m_postgres) {
        Psql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + m_name + "'");
        Psql("postgres", "CREATE DATABASE " + m_name + "_backup TEMPLATE " + m_name);
        return;
    }
    const std::vector<std::string> source = SqliteFiles(m_name), target = SqliteFiles(m_name + "_backup");
    for (std::size_t i = 0; i < source.size(); ++i) {
        fs::remove(target[i]);
        if (fs::exists(source[i]))
            fs::copy_file(source[i], target[i]);
    }
}

void StorePlace::RestoreBackup() const
{
    MoveAside("_aside");
    Rename(m_name + "_backup", m_name);
}

void StorePlace::PutBack(const std::string& suffix) const
{
    if (m_postgres) {
        Psql("postgres", "DROP DATABASE " + m_name + " WITH (FORCE)");
    } else {
        for (const std::string& file : SqliteFiles(m_name))
            fs::remove(file);
    }
    Rename(m_name + suffix, m_name);
}

std::string StorePlace::OtherName() const
{
    if (m_postgres)
        return std::regex_replace(m_section, std::regex("\nServername=127\\.0\\.0\\.1\n"), "\nServername=localhost\n");
    const fs::path file(m_name);
    return std::regex_replace(m_section, std::regex("\nDatabase=[^\n]*\n"),
                              "\nDatabase=" + file.parent_path().string() + "//" + file.filename().string() + "\n");
}

void StorePlace::DropLeftovers(const std::vector<std::string>& suffixes) const
{
    if (!m_postgres)
        return;
    for (const std::string& suffix : suffixes) {
        std::string output;
        qv::test::RunProgram({"psql", "-X", "-q", "-h", "127.0.0.1", "-p", SectionSetting(m_section, "Port"), "-U",
                              "quorvex", "-d", "postgres", "-c", "DROP DATABASE IF EXISTS " + m_name + suffix +
                                                                     " WITH (FORCE)"},
                             {}, &output);
    }
}

} // namespace mainroad
