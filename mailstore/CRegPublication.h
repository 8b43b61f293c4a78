#pragma once
// CRegPublication: one printing instruction (which messages to print), kept in the registry
// under HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\RuleEngine":
//
//   RuleEngine   "RuleCount"  REG_DWORD   number of instructions (at most kMaxRules)
//                "RuleList"   REG_BINARY  the instruction numbers, one byte each, in the order
//                                         they are evaluated (the order of creation)
//   RuleEngine\Rule%04u       one subkey per instruction: "type", "subject_logic",
//                             "body_logic" (REG_DWORD), "active" (REG_BINARY, 1 byte),
//                             "sender", "subject_keyword", "body_keyword" (REG_SZ)
//
// The three texts are read back through 128-byte buffers, so each holds at most
// kMaxTextBytes bytes; Save refuses a longer one rather than store an instruction that could
// never be read again.
//
// Instructions live on the heap: MakeNew, the walk of CRegPubIter and copies made with new give
// them out, Destroy frees them. Every registry failure becomes a false result; nothing throws
// out of this class.

#include "charstring/CharString.h"
#include "platform/wintypes.h"

class CRegPublication {
public:
    static constexpr const char* s_pszRuleEngineKey = "Software\\Zantor\\Quorvex\\RuleEngine";
    static constexpr const char* s_pszRuleCount = "RuleCount";
    static constexpr const char* s_pszRuleList = "RuleList";
    static constexpr const char* s_pszRuleFormat = "Rule%04u";
    static constexpr const char* s_pszType = "type";
    static constexpr const char* s_pszSender = "sender";
    static constexpr const char* s_pszSubjectKeyword = "subject_keyword";
    static constexpr const char* s_pszSubjectLogic = "subject_logic";
    static constexpr const char* s_pszBodyKeyword = "body_keyword";
    static constexpr const char* s_pszBodyLogic = "body_logic";
    static constexpr const char* s_pszActive = "active";

    // At most this many instructions exist (numbers 0 to kMaxRules - 1).
    static constexpr unsigned long kMaxRules = 250;
    // The longest sender or keyword that can be read back.
    static constexpr unsigned long kMaxTextBytes = 127;

    // A new empty instruction with userID 1; null when memory runs out.
    static CRegPublication* MakeNew();
    void Destroy();

    CRegPublication(const CRegPublication& other) = default;
    CRegPublication& operator=(const CRegPublication& other) = default;

    unsigned long GetID() const { return m_ID; }
    unsigned long GetUserID() const { return m_userID; }
    unsigned long GetScheduleID() const { return m_scheduleID; }
    unsigned long GetType() const { return m_type; }
    unsigned long GetSubjectLogic() const { return m_subjectLogic; }
    unsigned long GetBodyLogic() const { return m_bodyLogic; }
    unsigned long GetSubscriptionType() const { return m_subscriptionType; }
    bool GetActive() const { return m_active; }
    // "" when unset.
    const char* GetName() const { return TextOf(m_name); }
    const char* GetSenderCStr() const { return TextOf(m_sender); }
    const char* GetSubjectKeywordCStr() const { return TextOf(m_subjectKeyword); }
    const char* GetBodyKeywordCStr() const { return TextOf(m_bodyKeyword); }

    void SetID(unsigned long id) { m_ID = id; }
    void SetUserID(unsigned long id) { m_userID = id; }
    void SetScheduleID(unsigned long id) { m_scheduleID = id; }
    void SetType(unsigned long type) { m_type = type; }
    void SetSubjectLogic(unsigned long logic) { m_subjectLogic = logic; }
    void SetBodyLogic(unsigned long logic) { m_bodyLogic = logic; }
    void SetSubscriptionType(unsigned long type) { m_subscriptionType = type; }
    void SetActive(bool active) { m_active = active; }
    void SetSender(const char* text) { m_sender = text; }
    void SetSubjectKeyword(const char* text) { m_subjectKeyword = text; }
    void SetBodyKeyword(const char* text) { m_bodyKeyword = text; }

    // out := the key of this instruction below HKEY_LOCAL_MACHINE ("...\RuleEngine\Rule0003").
    CharString& FullName(CharString& out) const;

    // Gives the instruction the lowest free number, saves it and appends it to RuleList, so it
    // is evaluated last. False when kMaxRules instructions exist or the registry fails; when
    // the instruction cannot be saved, RuleCount and RuleList stay as they were.
    [[nodiscard]] bool Create();
    // Writes the instruction's subkey (it must have its name). When a value cannot be written,
    // an instruction that was already stored keeps its previous values (they are read first
    // and put back) and a new subkey is removed again.
    [[nodiscard]] bool Save();
    // Takes name (when given) as the instruction's name and reads its subkey. The first value
    // that cannot be read ends the fetch with false; the values read before it stay.
    [[nodiscard]] bool Fetch(const char* name);
    // Removes the subkey and the instruction's number from RuleList. True also when the number
    // was not listed.
    [[nodiscard]] bool Delete();

    // Registry calls that throw the error code (a long) when they fail.
    static void RegCreateKeyExA(HKEY parent, const char* name, HKEY* out, DWORD* disposition = nullptr);
    static void RegOpenKeyExA(HKEY parent, const char* name, DWORD access, HKEY* out);
    static void RegQueryValueExA(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
    static void RegSetValueExA(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);

private:
    static const char* TextOf(const CharString& s)
    {
        const char* text = s;
        return text ? text : "";
    }

    CRegPublication(long userID, long ID, long scheduleID);
    ~CRegPublication() = default;

    // Whether the name can name a subkey of RuleEngine (one non-empty key name).
    bool HasSubkeyName() const;
    void WriteValues(HKEY key) const;
    bool ReadValues(HKEY key);

    unsigned long m_ID;
    unsigned long m_userID;
    unsigned long m_scheduleID;
    unsigned long m_type = 0;
    unsigned long m_subjectLogic = 0;
    unsigned long m_bodyLogic = 0;
    unsigned long m_subscriptionType = 0;
    CharString m_name;
    CharString m_sender;
    CharString m_subjectKeyword;
    CharString m_bodyKeyword;
    bool m_active = false;
};
