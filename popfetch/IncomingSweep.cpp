#include "popfetch/IncomingSweep.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "popfetch/TextFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::pop {

bool ReadRowFileNames(CDBConnection& db, std::set<std::string>* names)
{
    names->clear();
    CDBStatement query(&db);
    if (!query.Execute("SELECT data FROM Message"))
        return false;
    std::string path;
    while (query.Fetch()) {
        if (!query.GetText(1, &path))
            return false;
        names->insert(qv::files::NameOf(path));
    }
    // A read error half-way looks like the end of the rows to the loop: a file whose row was not
    // read must not count as one without a row.
    return query.AtEnd();
}

IncomingSweep SweepIncoming(CDBConnection& db, const std::string& incomingFolder, const std::string& messagesFolder)
{
    IncomingSweep sweep;
    std::set<std::string> names;
    if (!ReadRowFileNames(db, &names))
        return sweep;
    sweep.rowsRead = true;
    sweep.journalError = UidJournal(messagesFolder).Resolve(
        [&names](std::string_view name) { return names.count(std::string(name)) != 0; }, &sweep.idsKept);
    DIR* folder = opendir(incomingFolder.c_str());
    if (!folder)
        return sweep;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || names.count(name) != 0)
            continue;
        const std::string path = incomingFolder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0)
            sweep.removed.push_back(name);
    }
    closedir(folder);
    return sweep;
}

} // namespace qv::pop
