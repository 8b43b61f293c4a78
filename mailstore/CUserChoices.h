#pragma once
// CUserChoices: the print choice, the one-byte value "PrintFlag" of the RuleEngine key.

#include "platform/wintypes.h"

class CUserChoices {
public:
    static constexpr const char* s_pszPrintFlag = "PrintFlag";

    // The choices the flag holds; 0 means it was never set.
    static constexpr unsigned char kPrintAll = 1;
    static constexpr unsigned char kPrintMatching = 2;
    static constexpr unsigned char kPrintNothing = 3;

    explicit CUserChoices(long userID);
    ~CUserChoices();

    // The stored choice (the value's type is not checked); 0 when the key or the value cannot
    // be read. The RuleEngine key is created when missing.
    unsigned char GetPrintFlag();
    // Writes the choice as one REG_BINARY byte; true on success.
    [[nodiscard]] bool SetPrintFlag(unsigned char flag);

private:
    long m_userID; // kept; the registry holds one choice for everybody
};
