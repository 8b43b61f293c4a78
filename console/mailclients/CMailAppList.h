#pragma once
// CMailAppList: the detected mail programs, the chosen one, and the registry image of the choice
// (HKEY_LOCAL_MACHINE Software\Zantor\Quorvex\Services\Applications):
//   Applications                  (default) chosen program's name ("" for the user's own
//                                 command line), "program", "arguments" (the Options tab's
//                                 command line)
//   Applications\<name>           "program", "arguments", "User Profile", "User Name"
//   Applications\<name>\Users\<profile key>   "POP Host", "Password" (complemented binary)
// Registry failures inside are reported to the host's log (not found silently) and never fail
// the caller: operations return with the list or the image as far as they got.
//
// Ownership: the list owns its adapters; the chosen program is a non-owning pointer to one.
//
// The Options tab's order: CreateClients, LoadChoice, LoadPasswords, ResetNames/NextName to fill
// its list, GetChosen to select; SelectProgram on a change of program; the chosen program's
// SelectUser on a change of profile. Saving with a detected program chosen: UpdateArguments,
// GetChosen()->ApplyChoice(), SavePrograms, Save.

#include "console/mailclients/CMailClient.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qv::console {

class CMailAppList {
public:
    // An empty list with no chosen program; makes sure Services\Applications exists.
    CMailAppList();
    // Destroys the adapters from the last to the first.
    virtual ~CMailAppList();
    CMailAppList(const CMailAppList&) = delete;
    CMailAppList& operator=(const CMailAppList&) = delete;

    // Makes one adapter of each kind and keeps those whose Detect is true, in this order:
    // Netscape Mail, Internet Mail, Qualcomm Eudora, Outlook Express, Microsoft Outlook,
    // Microsoft Outlook 98, Netscape Communicator (4.0x), Netscape Communicator (4.5 and later).
    void CreateClients();
    // Appends an adapter that has already been detected (the list takes it over).
    void AddClient(std::unique_ptr<CMailClient> client);

    // Sets the chosen program and every program's chosen user from the image; returns true.
    bool LoadChoice();
    // Fills every user's password from the image's "Password" values.
    void LoadPasswords();

    // Walking the names: ResetNames puts the cursor on the first program; NextName stores the
    // name under the cursor in *name, advances and returns true; at the end it sets *name to ""
    // and returns false. A null name returns false.
    void ResetNames();
    bool NextName(std::string* name);

    std::size_t GetCount() const { return m_clients.size(); }
    // Null when index is out of range.
    CMailClient* GetAt(std::size_t index) const;
    // The last listed program with exactly that name; null when none (or name is null).
    CMailClient* FindByName(const char* name) const;
    // The chosen program becomes FindByName(name), possibly none.
    void SelectProgram(const char* name);
    virtual CMailClient* GetChosen() const { return m_chosen; }

    // UpdateArguments of every listed program, in list order.
    void UpdateArguments();
    // For every listed program: Applications\<name> "program" and "arguments", and its Users key.
    // The first registry failure is reported and ends it: false, with its text in *why.
    bool SavePrograms(std::string* why = nullptr);
    // Writes the chosen program's part of the image (name, chosen user's profile, users' keys,
    // "POP Host", "User Name", "Password"). Does nothing (true) without a chosen program. The
    // first registry failure is reported and ends it: false, with its text in *why.
    bool Save(std::string* why = nullptr);

private:
    std::vector<std::unique_ptr<CMailClient>> m_clients;
    CMailClient* m_chosen = nullptr;
    std::size_t m_cursor = 0;
};

} // namespace qv::console
