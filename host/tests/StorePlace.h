#pragma once
// The installed relay's mail store replaced in its place, put back, or reached by another name,
// as a user does it while the relay is stopped: the SQLite file of the installation (with its
// write-ahead log and index), or a PostgreSQL database of the test cluster (renamed, dropped and
// made again from the schema, copied as a template). Failures are test failures (EXPECT).

#include <string>
#include <vector>

namespace mainroad {

class RelayInstall;

class StorePlace {
public:
    // The store that section (of the data source "Quorvex") names; for SQLite the install step
    // of install makes a new file in its place.
    StorePlace(std::string section, RelayInstall& install);

    bool Postgres() const { return m_postgres; }
    // The database (PostgreSQL) or file (SQLite).
    const std::string& Name() const { return m_name; }
    const std::string& Section() const { return m_section; }

    // The store kept under its name with suffix.
    void MoveAside(const std::string& suffix) const;
    // A new store from the schema in its place (the place must be free).
    void MakeNew() const;
    // A copy of the store as it is now, under its name with "_backup".
    void Backup() const;
    // The store kept aside (suffix "_aside"), and the copy put in its place.
    void RestoreBackup() const;
    // What is in the store's place goes, and the store kept aside with suffix comes back.
    void PutBack(const std::string& suffix) const;
    // The section reaching the same store by another name: the path spelled otherwise, or the
    // server as "localhost".
    std::string OtherName() const;
    // Drops what the moves left under other names (PostgreSQL; SQLite files go with the test's
    // folders).
    void DropLeftovers(const std::vector<std::string>& suffixes) const;

private:
    int Psql(const std::string& database, const std::string& sql, const std::string& file = {}) const;
    void Rename(const std::string& from, const std::string& to) const;

    std::string m_section;
    RelayInstall& m_install;
    bool m_postgres = false;
    std::string m_name;
};

// The value of a setting of a data source's section ("" without it).
std::string SectionSetting(const std::string& section, const std::string& key);

} // namespace mainroad
