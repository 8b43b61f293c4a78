#pragma once
// CMailClient: what every mail-program adapter shares. An adapter finds out whether its program
// is installed, where its executable is and with which arguments it starts, and which users it
// has (each with POP3 account name, POP3 server and sender name). Adapters only read the
// program's settings: ApplyChoice and RestorePopHost change nothing in any adapter.
//
// Ownership: the adapter owns its user records; the chosen user is a non-owning pointer to one
// of them (records never move, so the pointer stays valid until the record is removed).

#include "console/mailclients/CMailUserRecord.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::console {

class CMailClient {
public:
    // The local POP host name comes from the console's string table ("localhost").
    CMailClient();
    virtual ~CMailClient();
    CMailClient(const CMailClient&) = delete;
    CMailClient& operator=(const CMailClient&) = delete;

    // True when the program is installed and has at least one usable user. Registry failures
    // are caught inside (not found silently, others reported) and give false.
    virtual bool Detect() = 0;
    // Finds the executable; on success sets program and arguments and returns true.
    virtual bool FindProgram() = 0;
    // Where the program would be pointed at the local POP host: returns true, changes nothing.
    virtual bool ApplyChoice() = 0;
    // Fills the user list from the program's own settings.
    virtual bool LoadUsers() = 0;
    // Where the program would be pointed back at its server: returns true, changes nothing.
    virtual bool RestorePopHost(const char* popHost, const char* userKey) = 0;
    // The program's default profile key; leaves profile unchanged when it has none.
    virtual void GetDefaultProfile(std::string& profile);
    // Rebuilds the arguments from the chosen user, for programs that take a profile argument.
    virtual void UpdateArguments();

    // The display name, also the program's subkey in Services\Applications. Null leaves it.
    void SetName(const char* name);
    const std::string& GetName() const { return m_name; }
    const std::string& GetProgram() const { return m_program; }
    const std::string& GetArguments() const { return m_arguments; }
    const std::string& GetLocalPopHost() const { return m_localPopHost; }

    // The users, in the order they were read.
    std::size_t GetUserCount() const { return m_users.size(); }
    // Null when index is out of range.
    CMailUserRecord* GetUser(std::size_t index) const;
    // The last user whose profile key equals profileKey (exact, case-sensitive); null when none.
    CMailUserRecord* FindUser(const char* profileKey) const;

    // The chosen user: null, or one of this adapter's records.
    CMailUserRecord* GetChosenUser() const { return m_chosenUser; }
    // The chosen user becomes FindUser(profileKey) (none when there is no such user).
    void SelectUser(const char* profileKey);
    // The chosen user becomes user when it is one of this adapter's records, else none.
    void SetChosenUser(CMailUserRecord* user);

    // When user's POP server is the local POP host name (exact comparison), replaces it with the
    // server saved in the registry image: Applications\<programName>\Users\<profile key>
    // "POP Host". A missing key or value leaves the field; other failures are reported.
    void ReadPopHost(CMailUserRecord& user, const char* programName);

protected:
    void SetProgram(const std::string& program) { m_program = Cut(program); }
    // Arguments built from a profile key may pass 255 characters; they are kept whole, since a
    // cut would leave a quoted argument open.
    void SetArguments(const std::string& arguments) { m_arguments = arguments; }
    // Appends a user and returns it.
    CMailUserRecord& AddUser(const CMailUserRecord& user);
    // Removes the user at index (the chosen user becomes none when it is that one).
    void RemoveUser(std::size_t index);
    void ClearUsers();
    // Drops every user for whom check throws "not found"; another failure is reported and the
    // user stays. Each user is checked once, in list order.
    void DropUsersWithout(const std::function<void(const CMailUserRecord&)>& check);
    // The common Detect: FindProgram, then extraCheck (when given), then LoadUsers on an empty
    // list; true when the list is not empty. A CRegistryException is caught and reported unless
    // it is "not found"; the result is then false.
    bool DetectUsers(const std::function<bool()>& extraCheck = {});

    // Cuts text to the 255 characters the fixed fields hold.
    static std::string Cut(const std::string& text);

private:
    std::string m_localPopHost;
    std::vector<std::unique_ptr<CMailUserRecord>> m_users;
    CMailUserRecord* m_chosenUser = nullptr;
    std::string m_arguments;
    std::string m_program;
    std::string m_name;
};

} // namespace qv::console
