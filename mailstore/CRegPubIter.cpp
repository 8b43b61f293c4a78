#include "mailstore/CRegPubIter.h"

#include "mailstore/RuleEngineKey_private.h"
#include "platform/registry/Registry.h"

CRegPubIter::CRegPubIter(CRegPublication** out)
{
    if (out) {
        *out = CRegPublication::MakeNew();
        return;
    }
    qv::rules::KeyHolder key;
    try {
        qv::rules::CreateRuleEngineKey(&key);
        const DWORD count = qv::rules::ReadRuleCount(key.Get(), false);
        if (count > 0)
            m_list = qv::rules::ReadRuleList(key.Get(), count);
        m_count = count;
    } catch (long) {
        m_list.clear();
        m_count = 0;
    }
    m_key = key.Get();
    *key.Out() = nullptr; // kept open for the life of the walk
}

CRegPubIter::~CRegPubIter()
{
    if (m_key)
        RegCloseKey(m_key);
}

bool CRegPubIter::NextName(CharString* name)
{
    if (m_pos >= m_count)
        return false;
    name->sprintf(CRegPublication::s_pszRuleFormat, static_cast<unsigned>(m_list[m_pos++]));
    return true;
}

CRegPublication* CRegPubIter::Next()
{
    CharString name;
    while (NextName(&name)) {
        CRegPublication* instruction = CRegPublication::MakeNew();
        if (!instruction)
            return nullptr;
        if (instruction->Fetch(name))
            return instruction;
        instruction->Destroy();
    }
    return nullptr;
}

bool CRegPubIter::Next(CRegPublication* into)
{
    CharString name;
    while (NextName(&name))
        if (into->Fetch(name))
            return true;
    return false;
}
