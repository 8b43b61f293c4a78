#pragma once
// CEditRuleDialog: the modal dialog that edits one printing instruction: whose mail, and which
// words the subject and the body must contain, with the summary line updated as the user types.
// Only one can be open at a time.
//
// OK checks all three texts before storing any of them: a text that is too long leaves the
// dialog open and the instruction as it was, so a later Cancel changes nothing.

#include <QDialog>

class CRegPublication;
class QLabel;
class QLineEdit;

namespace qv::console {

class CEditRuleDialog : public QDialog {
public:
    // The longest sender or keyword, in characters; its stored form (UTF-8) must also fit the
    // bytes the store reads back (CRegPublication::kMaxTextBytes).
    static constexpr int kMaxText = 63;

    // A new empty instruction edited by the user: the instruction when the dialog ended with
    // OK, else none (nothing is kept).
    static CRegPublication* NewInstruction(QWidget* owner);
    // Runs the dialog for instruction; true when it ended with OK. False at once, and nothing
    // shown, when an edit dialog is open already.
    static bool Run(QWidget* owner, CRegPublication* instruction, bool isNew);
    static bool IsOpen();

    CEditRuleDialog(QWidget* owner, CRegPublication* instruction, bool isNew);

    QLineEdit* SenderEdit() const { return m_sender; }
    QLineEdit* SubjectEdit() const { return m_subject; }
    QLineEdit* BodyEdit() const { return m_body; }
    QLabel* SummaryLabel() const { return m_summary; }

    // A field as stored: a text that begins with a space and holds only white space is empty.
    static QString ReadField(const QLineEdit* edit);

protected:
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Changed();
    void FitSummary();
    // False (after telling the user and focusing the edit) when the field is too long: more than
    // kMaxText characters, or more bytes than the store holds. name names the field in the
    // second message.
    bool FitsOrTell(QLineEdit* edit, unsigned messageId, const char* name);

    CRegPublication* m_instruction;
    bool m_isNew;
    bool m_changed = false;
    QLineEdit* m_sender = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_body = nullptr;
    QLabel* m_summary = nullptr;
};

} // namespace qv::console
