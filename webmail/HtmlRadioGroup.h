#pragma once
// HtmlRadioGroup: the radio inputs of a form, in page order: the group's name (that of the first
// input added) and which input is checked (-1 for none).

#include "webmail/HtmlTags.h"

#include <string>
#include <vector>

class HtmlRadioGroup {
public:
    // Adds the input; one with "checked" becomes the checked one.
    void Add(const HtmlInputTag& input);
    void Clear();
    // The checked input into input; FALSE when none is checked.
    BOOL GetChecked(HtmlInputTag& input) const;
    // Checks the first input whose value equals text without case; FALSE when there is none.
    BOOL CheckByValue(const char* text);

    int Count() const { return static_cast<int>(m_inputs.size()); }
    const std::string& Name() const { return m_name; }
    int CheckedIndex() const { return m_checked; }

private:
    std::string m_name;
    std::vector<HtmlInputTag> m_inputs;
    int m_checked = -1;
};
