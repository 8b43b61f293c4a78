#pragma once
// CRegistryException: a failed registry call of the console, with the Win32 error number and a
// readable text ("<context> : <system text>"). Thrown by value, caught by reference. Callers
// usually treat code 2 (not found) as "no value" and report the rest with ReportRegistryError.

#include "platform/wintypes.h"

#include <exception>
#include <string>

class CRegistryException : public std::exception {
public:
    // The text is the system's text for code.
    explicit CRegistryException(LONG code);
    CRegistryException(LONG code, const std::string& context);

    LONG GetCode() const { return m_code; }
    const std::string& GetText() const { return m_text; }
    const char* what() const noexcept override { return m_text.c_str(); }

    // Puts context and " : " in front of the text.
    void AddContext(const std::string& context);

private:
    LONG m_code;
    std::string m_text;
};

// Writes the exception's text to the host's log as a Warning from "Startup"; nothing while the
// console has no host (before Startup, after Shutdown).
void ReportRegistryError(const CRegistryException& error);
