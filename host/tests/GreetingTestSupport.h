#pragma once
// Helpers of the welcome-message tests: the UserInfo key, greeting files, and the message as
// Python's email package reads it (check_greeting.py).

#include "HostTestSupport.h"

#include <QJsonObject>

#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// Replaces the UserInfo key with these REG_SZ values, in this order.
void SetUserInfo(const std::vector<std::pair<std::string, std::string>>& values);
// Writes a greeting file into the test's folder and returns its path.
std::string WriteGreeting(const std::string& name, const std::string& content);
// check_greeting.py's description of a message file.
QJsonObject DescribeMessage(const std::string& path);

} // namespace qv::test
