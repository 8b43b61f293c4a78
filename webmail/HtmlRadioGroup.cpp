#include "webmail/HtmlRadioGroup.h"

void HtmlRadioGroup::Add(const HtmlInputTag& input)
{
    m_inputs.push_back(input);
    if (input.IsChecked())
        m_checked = Count() - 1;
    if (m_name.empty())
        m_name = input.Name();
}

void HtmlRadioGroup::Clear()
{
    m_name.clear();
    m_inputs.clear();
    m_checked = -1;
}

BOOL HtmlRadioGroup::GetChecked(HtmlInputTag& input) const
{
    if (m_checked < 0 || m_checked >= Count())
        return FALSE;
    input = m_inputs[static_cast<std::size_t>(m_checked)];
    return TRUE;
}

BOOL HtmlRadioGroup::CheckByValue(const char* text)
{
    if (!text)
        return FALSE;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        if (qv::webmail::EqualsNoCase(m_inputs[i].Value(), text)) {
            m_checked = static_cast<int>(i);
            return TRUE;
        }
    }
    return FALSE;
}
