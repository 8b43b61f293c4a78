#pragma once
// The printing-instruction tests' helpers: instructions and the print choice in the registry
// store, and a stand-in user for the modal edit dialog.

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;

namespace qv::console {

class CEditRuleDialog;

namespace test {

struct StoredRule {
    std::string sender, subject, body;
    unsigned long subjectLogic = 0, bodyLogic = 0, type = 0;
    bool active = false;
};

// Creates an instruction in the registry.
void AddRule(const std::string& sender, const std::string& subject, const std::string& body, bool active = true);
// Every instruction, in evaluation order.
std::vector<StoredRule> Rules();
// The stored "PrintFlag" (0 when missing).
int PrintFlag();
void SetPrintFlag(int flag);

// The next edit dialog that opens is handed to user (once it runs modally); the user's
// function fills it and presses a button.
void WhenEditDialogOpens(std::function<void(CEditRuleDialog&)> user);
// The user's usual actions.
void Fill(CEditRuleDialog& dialog, const QString& sender, const QString& subject, const QString& body);
void PressOk(CEditRuleDialog& dialog);
void PressCancel(CEditRuleDialog& dialog);
// Types into one field as the user does (the summary and the changed flag follow).
void TypeInto(QLineEdit* edit, const QString& text);

} // namespace test
} // namespace qv::console
