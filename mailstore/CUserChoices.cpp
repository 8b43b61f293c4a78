#include "mailstore/CUserChoices.h"

#include "mailstore/CRegPublication.h"
#include "mailstore/RuleEngineKey_private.h"
#include "platform/registry/Registry.h"

CUserChoices::CUserChoices(long userID) : m_userID(userID) {}

CUserChoices::~CUserChoices() = default;

unsigned char CUserChoices::GetPrintFlag()
{
    BYTE flag = 0;
    try {
        qv::rules::KeyHolder key;
        qv::rules::CreateRuleEngineKey(&key);
        DWORD size = sizeof flag;
        CRegPublication::RegQueryValueExA(key.Get(), s_pszPrintFlag, nullptr, &flag, &size);
    } catch (long) {
        return 0;
    }
    return flag;
}

bool CUserChoices::SetPrintFlag(unsigned char flag)
{
    try {
        qv::rules::KeyHolder key;
        qv::rules::CreateRuleEngineKey(&key);
        const BYTE data = flag;
        CRegPublication::RegSetValueExA(key.Get(), s_pszPrintFlag, REG_BINARY, &data, 1);
    } catch (long) {
        return false;
    }
    return true;
}
