#include "console/rules/CRuleItem.h"

#include "console/rules/RuleSummary.h"
#include "mailstore/CRegPublication.h"

namespace qv::console {

CRuleItem::~CRuleItem()
{
    if (m_instruction)
        m_instruction->Destroy();
}

QString CRuleItem::Summary() const
{
    return RuleSummary(QString::fromStdString(m_instruction->GetSenderCStr()),
                       QString::fromStdString(m_instruction->GetSubjectKeywordCStr()),
                       QString::fromStdString(m_instruction->GetBodyKeywordCStr()));
}

bool CRuleItem::IsEmpty() const
{
    return !*m_instruction->GetSenderCStr() && !*m_instruction->GetSubjectKeywordCStr() &&
           !*m_instruction->GetBodyKeywordCStr();
}

} // namespace qv::console
