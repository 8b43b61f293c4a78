#pragma once
// The script of the stand-in Remote Access library: what its phonebook holds and how each dial
// goes. The file is named by the environment variable QUORVEX_RAS_SCRIPT; one directive a line:
//
//   entry <name>        an entry of the phonebook
//   saved <name>        Remote Access keeps the entry's password itself
//   active <name>       a connection of the entry is up before any dial
//   password <text>     a dial of an entry whose password is not kept must give this one
//   dial <outcome>...   how the next dials go, in order: connected, busy, noanswer, nocarrier,
//                       dropped (the line drops while connecting), pending (never gets
//                       further) or fail:<number> (RasDial itself fails); after the list:
//                       connected
//
// Every call that dials or hangs up is written, one line each ("dial <entry>", "hangup
// <entry>"), to the file named like the script with ".calls" added.

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace rasscript {

struct Outcome {
    enum Kind { Connected, Busy, NoAnswer, NoCarrier, Dropped, Pending, Fail } kind = Connected;
    unsigned long code = 0; // Fail: the error RasDial returns
};

struct Script {
    std::vector<std::string> entries;
    std::set<std::string> saved;
    std::vector<std::string> active;
    bool passwordRequired = false;
    std::string password;
    std::deque<Outcome> outcomes;
    std::string callsPath;
};

// Reads the script named by QUORVEX_RAS_SCRIPT; an empty script when there is none.
Script LoadScript();

} // namespace rasscript
