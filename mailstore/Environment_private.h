#pragma once
// What a new connection needs from the environment, taken in one step under its lock.

#include <string>

namespace qv::db {

struct Logon {
    void* env = nullptr; // null when the environment has not been started
    std::string dataSource;
    std::string user;
    std::string password;
};

Logon CurrentLogon();

} // namespace qv::db
