#include "RasScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rasscript {
namespace {

bool ParseOutcome(const std::string& word, Outcome* outcome)
{
    static const std::pair<const char*, Outcome::Kind> kWords[] = {
        {"connected", Outcome::Connected}, {"busy", Outcome::Busy},       {"noanswer", Outcome::NoAnswer},
        {"nocarrier", Outcome::NoCarrier}, {"dropped", Outcome::Dropped}, {"pending", Outcome::Pending},
    };
    for (const auto& [text, kind] : kWords) {
        if (word == text) {
            *outcome = {kind, 0};
            return true;
        }
    }
    if (word.rfind("fail:", 0) == 0) {
        *outcome = {Outcome::Fail, std::strtoul(word.c_str() + 5, nullptr, 10)};
        return true;
    }
    return false;
}

} // namespace

Script LoadScript()
{
    Script script;
    const char* path = std::getenv("QUORVEX_RAS_SCRIPT");
    if (!path || !*path)
        return script;
    script.callsPath = std::string(path) + ".calls";
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t space = line.find(' ');
        std::string directive = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (directive == "entry")
            script.entries.push_back(rest);
        else if (directive == "saved")
            script.saved.insert(rest);
        else if (directive == "active")
            script.active.push_back(rest);
        else if (directive == "password") {
            script.passwordRequired = true;
            script.password = rest;
        } else if (directive == "dial") {
            std::istringstream words(rest);
            std::string word;
            Outcome outcome;
            while (words >> word) {
                if (ParseOutcome(word, &outcome))
                    script.outcomes.push_back(outcome);
            }
        }
    }
    return script;
}

} // namespace rasscript
