#pragma once
// CRuleItem: one line of the printing-instruction list. It owns its instruction and frees it
// (CRegPublication::Destroy) when it goes.

#include <QString>

class CRegPublication;

namespace qv::console {

class CRuleItem {
public:
    explicit CRuleItem(CRegPublication* instruction) : m_instruction(instruction) {}
    ~CRuleItem();
    CRuleItem(const CRuleItem&) = delete;
    CRuleItem& operator=(const CRuleItem&) = delete;

    CRegPublication* Instruction() const { return m_instruction; }
    QString Summary() const;
    // True when the sender and both keywords are empty.
    bool IsEmpty() const;

private:
    CRegPublication* m_instruction;
};

} // namespace qv::console
