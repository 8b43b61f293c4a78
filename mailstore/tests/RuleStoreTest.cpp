// The printing instructions and the print choice in the registry: numbering, order, limits,
// unreadable instructions, and failed saves that lose nothing.

#include "RegistryFaults.h"
#include "RegistryTestHelpers.h"
#include "mailstore/CRegPubIter.h"
#include "mailstore/CRegPublication.h"
#include "mailstore/CUserChoices.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kRuleEngine = CRegPublication::s_pszRuleEngineKey;

struct Destroyer {
    void operator()(CRegPublication* p) const { p->Destroy(); }
};
using Instruction = std::unique_ptr<CRegPublication, Destroyer>;

struct Fields {
    unsigned long type, subjectLogic, bodyLogic;
    bool active;
    std::string sender, subject, body;
};

Instruction Make(const Fields& f)
{
    Instruction p(CRegPublication::MakeNew());
    p->SetType(f.type);
    p->SetSubjectLogic(f.subjectLogic);
    p->SetBodyLogic(f.bodyLogic);
    p->SetActive(f.active);
    p->SetSender(f.sender.c_str());
    p->SetSubjectKeyword(f.subject.c_str());
    p->SetBodyKeyword(f.body.c_str());
    return p;
}

void ExpectFields(const CRegPublication& p, const Fields& f)
{
    EXPECT_EQ(p.GetType(), f.type);
    EXPECT_EQ(p.GetSubjectLogic(), f.subjectLogic);
    EXPECT_EQ(p.GetBodyLogic(), f.bodyLogic);
    EXPECT_EQ(p.GetActive(), f.active);
    EXPECT_STREQ(p.GetSenderCStr(), f.sender.c_str());
    EXPECT_STREQ(p.GetSubjectKeywordCStr(), f.subject.c_str());
    EXPECT_STREQ(p.GetBodyKeywordCStr(), f.body.c_str());
}

// A value of the RuleEngine key (or of one of its subkeys) as raw bytes; nothing when missing.
std::optional<std::vector<BYTE>> ReadValue(const std::string& subkey, const char* name, DWORD* type = nullptr)
{
    HKEY key = nullptr;
    std::string path = subkey.empty() ? kRuleEngine : kRuleEngine + "\\" + subkey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD size = 0;
    std::optional<std::vector<BYTE>> data;
    if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
        data.emplace(size);
        RegQueryValueExA(key, name, nullptr, type, data->data(), &size);
    }
    RegCloseKey(key);
    return data;
}

DWORD RuleCount()
{
    auto v = ReadValue("", "RuleCount");
    DWORD count = 0;
    if (v && v->size() == sizeof count)
        std::memcpy(&count, v->data(), sizeof count);
    return count;
}

std::vector<BYTE> RuleList()
{
    return ReadValue("", "RuleList").value_or(std::vector<BYTE>());
}

bool SubkeyExists(const std::string& name)
{
    return regtest::KeyExists(HKEY_LOCAL_MACHINE, kRuleEngine + "\\" + name);
}

void Import(const std::string& text)
{
    std::string error;
    ASSERT_EQ(qv::registry::ImportText("REGEDIT4\n\n" + text, &error), ERROR_SUCCESS) << error;
}

// The names the walk yields, in order.
std::vector<std::string> Walk()
{
    std::vector<std::string> names;
    CRegPubIter iter;
    while (Instruction p{iter.Next()})
        names.push_back(p->GetName());
    return names;
}

// Creates an instruction with the given body keyword and returns its name.
std::string CreateOne(const std::string& body = "keyword")
{
    Instruction p = Make({1, 3, 3, true, "", "", body});
    EXPECT_TRUE(p->Create());
    return p->GetName();
}

TEST(RuleStore, TheFirstInstructionMakesTheKeyAndIsRule0000)
{
    Fields f{1, 2, 3, true, "alice@example.org", "Invoice", "total due"};
    Instruction p = Make(f);
    ASSERT_TRUE(p->Create());
    EXPECT_STREQ(p->GetName(), "Rule0000");
    EXPECT_EQ(RuleCount(), 1u);
    EXPECT_EQ(RuleList(), std::vector<BYTE>{0});
    DWORD type = 0;
    EXPECT_EQ(ReadValue("Rule0000", "active", &type), std::vector<BYTE>{1});
    EXPECT_EQ(type, REG_BINARY);
    CharString full;
    EXPECT_STREQ(p->FullName(full), "Software\\Zantor\\Quorvex\\RuleEngine\\Rule0000");

    // Read back, by name and by the walk.
    Instruction back(CRegPublication::MakeNew());
    ASSERT_TRUE(back->Fetch("Rule0000"));
    ExpectFields(*back, f);
    CRegPubIter iter;
    Instruction walked{iter.Next()};
    ASSERT_TRUE(walked);
    ExpectFields(*walked, f);
    EXPECT_EQ(walked->GetUserID(), 1u);
    EXPECT_EQ(walked->GetID(), 0u);
    EXPECT_EQ(walked->GetScheduleID(), 0u);
    EXPECT_EQ(iter.Next(), nullptr);
}

TEST(RuleStore, ADeletedNumberIsReusedAndEvaluatedLast)
{
    for (int i = 0; i < 3; ++i)
        CreateOne(std::string("k").append(std::to_string(i)));
    Instruction one(CRegPublication::MakeNew());
    ASSERT_TRUE(one->Fetch("Rule0001"));
    ASSERT_TRUE(one->Delete());
    EXPECT_FALSE(SubkeyExists("Rule0001"));
    EXPECT_EQ(RuleCount(), 2u);
    EXPECT_EQ(RuleList(), (std::vector<BYTE>{0, 2}));

    EXPECT_EQ(CreateOne("again"), "Rule0001");
    EXPECT_EQ(RuleList(), (std::vector<BYTE>{0, 2, 1}));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Rule0000", "Rule0002", "Rule0001"}));

    // The walk loading into one object gives the same order.
    Instruction into(CRegPublication::MakeNew());
    CRegPubIter iter;
    std::vector<std::string> bodies;
    while (iter.Next(into.get()))
        bodies.push_back(into->GetBodyKeywordCStr());
    EXPECT_EQ(bodies, (std::vector<std::string>{"k0", "k2", "again"}));
}

TEST(RuleStore, DeletingAnUnlistedInstructionKeepsTheList)
{
    CreateOne();
    CreateOne();
    Import("[HKEY_LOCAL_MACHINE\\" + kRuleEngine + "\\Rule0007]\n\"type\"=dword:00000001\n");
    const std::vector<BYTE> list = RuleList();
    Instruction stray(CRegPublication::MakeNew());
    ASSERT_FALSE(stray->Fetch("Rule0007")); // its other values are missing
    EXPECT_TRUE(stray->Delete());
    EXPECT_FALSE(SubkeyExists("Rule0007"));
    EXPECT_EQ(RuleList(), list);
    EXPECT_EQ(RuleCount(), 2u);
}

// RuleEngine with count instructions numbered 0 .. count-1.
std::string ManyInstructions(unsigned count)
{
    std::string text = "[HKEY_LOCAL_MACHINE\\" + kRuleEngine + "]\n";
    char line[64];
    std::snprintf(line, sizeof line, "\"RuleCount\"=dword:%08x\n\"RuleList\"=hex:", count);
    text += line;
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%s%02x", i ? "," : "", i);
        text += line;
    }
    text += "\n\n";
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "\\Rule%04u]\n", i);
        text += "[HKEY_LOCAL_MACHINE\\" + kRuleEngine + line;
    }
    return text;
}

TEST(RuleStore, AtMost250Instructions)
{
    ASSERT_NO_FATAL_FAILURE(Import(ManyInstructions(249)));
    EXPECT_EQ(CreateOne(), "Rule0249");
    EXPECT_EQ(RuleCount(), 250u);
    const std::string full = regtest::StoreText();
    Instruction extra = Make({1, 1, 1, true, "", "", "x"});
    EXPECT_FALSE(extra->Create());
    EXPECT_STREQ(extra->GetName(), "");
    EXPECT_EQ(regtest::StoreText(), full);
}

TEST(RuleStore, ACountOverTheLimitIsAnUnreadableListLoggedOnce)
{
    const std::string install = qv::test::MakeTempDir("install");
    regtest::WriteText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", "Install Directory", install);
    CreateOne();
    auto setCount = [](const char* count) {
        Import("[HKEY_LOCAL_MACHINE\\" + kRuleEngine + "]\n\"RuleCount\"=dword:" + count + "\n");
    };
    // Written by hand: four billion instructions would be a 4 GB list and as many key opens.
    for (const char* count : {"ffffffff", "000000fb"}) {
        SCOPED_TRACE(count);
        setCount(count);
        const std::string before = regtest::StoreText();
        EXPECT_TRUE(Walk().empty());
        Instruction more = Make({1, 1, 3, true, "", "", "x"});
        EXPECT_FALSE(more->Create());
        EXPECT_EQ(regtest::StoreText(), before);
    }
    Instruction first(CRegPublication::MakeNew());
    ASSERT_TRUE(first->Fetch("Rule0000"));
    EXPECT_FALSE(first->Delete());

    const std::string log = qv::test::ReadFile(install + "/Quorvex log.txt");
    EXPECT_NE(log.find("The printing instructions cannot be read: \"RuleCount\" is 4294967295, more than 250"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("cannot be read"), log.rfind("cannot be read")) << "once: " << log;

    // The full list of 250 is still read.
    setCount("000000fa");
    Instruction again = Make({1, 1, 3, true, "", "", "x"});
    EXPECT_FALSE(again->Create()) << "full";
    EXPECT_EQ(log, qv::test::ReadFile(install + "/Quorvex log.txt"));
}

TEST(RuleStore, AnInstructionWithATooLongTextIsSkippedAndNeverSaved)
{
    CreateOne("first");
    CreateOne("second");
    const std::string longText(200, 's');
    // Stored by another program: Rule0000 can no longer be read.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kRuleEngine + "\\Rule0000").c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegSetValueExA(key, "sender", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                   static_cast<DWORD>(longText.size() + 1));
    RegCloseKey(key);
    EXPECT_EQ(Walk(), std::vector<std::string>{"Rule0001"});

    // Save refuses such a text and the instruction keeps what it had.
    Instruction second(CRegPublication::MakeNew());
    ASSERT_TRUE(second->Fetch("Rule0001"));
    const std::string before = regtest::StoreText();
    second->SetSender(longText.c_str());
    EXPECT_FALSE(second->Save());
    EXPECT_FALSE(second->Create());
    EXPECT_EQ(regtest::StoreText(), before);
    ASSERT_TRUE(second->Fetch("Rule0001"));
    second->SetSender(std::string(127, 'x').c_str()); // the longest that reads back
    EXPECT_TRUE(second->Save());
    Instruction back(CRegPublication::MakeNew());
    ASSERT_TRUE(back->Fetch("Rule0001"));
    EXPECT_EQ(std::string(back->GetSenderCStr()), std::string(127, 'x'));
}

TEST(RuleStore, AFailedSaveKeepsTheOldValues)
{
    Fields old{1, 2, 2, true, "old@example.org", "old subject", "old body"};
    Instruction p = Make(old);
    ASSERT_TRUE(p->Create());
    const std::string before = regtest::StoreText();
    // Whatever was written before the failing value is put back.
    for (const char* failing : {"type", "active", "sender", "body_keyword"}) {
        SCOPED_TRACE(failing);
        Instruction edit(CRegPublication::MakeNew());
        ASSERT_TRUE(edit->Fetch("Rule0000"));
        edit->SetType(7);
        edit->SetSubjectLogic(4);
        edit->SetActive(false);
        edit->SetSender("new@example.org");
        edit->SetBodyKeyword("");
        qv::test::RegistryFault fault(failing, ERROR_CANTWRITE);
        EXPECT_FALSE(edit->Save());
        EXPECT_GE(fault.Failures(), 1);
        EXPECT_EQ(regtest::StoreText(), before);
    }
    Instruction back(CRegPublication::MakeNew());
    ASSERT_TRUE(back->Fetch("Rule0000"));
    ExpectFields(*back, old);
}

TEST(RuleStore, AFailedSaveOfANewInstructionLeavesNoTrace)
{
    CreateOne("first");
    const std::string before = regtest::StoreText();
    {
        qv::test::RegistryFault fault("body_keyword", ERROR_DISK_FULL);
        Instruction p = Make({1, 1, 3, true, "", "", "second"});
        EXPECT_FALSE(p->Create());
    }
    EXPECT_EQ(regtest::StoreText(), before);
    EXPECT_FALSE(SubkeyExists("Rule0001"));

    // The list cannot be written after the count: the count is put back (the saved subkey
    // stays and is taken by the next instruction of that number).
    {
        qv::test::RegistryFault fault("RuleList", ERROR_CANTWRITE);
        Instruction p = Make({1, 1, 3, true, "", "", "second"});
        EXPECT_FALSE(p->Create());
    }
    EXPECT_EQ(RuleCount(), 1u);
    EXPECT_EQ(RuleList(), std::vector<BYTE>{0});
    EXPECT_EQ(Walk(), std::vector<std::string>{"Rule0000"});
    EXPECT_EQ(CreateOne("third"), "Rule0001");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Rule0000", "Rule0001"}));
}

TEST(RuleStore, AnUnreadableCountNeverRewritesTheList)
{
    CreateOne();
    CreateOne();
    Import("[HKEY_LOCAL_MACHINE\\" + kRuleEngine + "]\n\"RuleCount\"=hex:02,00,00,00,00,00,00,00\n");
    const std::string before = regtest::StoreText();
    Instruction p = Make({1, 1, 3, true, "", "", "x"});
    EXPECT_FALSE(p->Create());
    EXPECT_EQ(regtest::StoreText(), before);
    EXPECT_TRUE(Walk().empty());
}

TEST(RuleStore, NamelessInstructionsAreNeitherSavedNorDeleted)
{
    CreateOne();
    const std::string before = regtest::StoreText();
    Instruction p = Make({1, 1, 3, true, "", "", "x"});
    EXPECT_FALSE(p->Save()); // would write into RuleEngine itself
    EXPECT_FALSE(p->Delete()); // would delete every instruction
    EXPECT_FALSE(p->Fetch(nullptr));
    EXPECT_EQ(regtest::StoreText(), before);
}

TEST(RuleStore, AnIteratorWithAnOutArgumentGivesANewInstructionAndNoWalk)
{
    CreateOne();
    CRegPublication* made = nullptr;
    CRegPubIter iter(&made);
    ASSERT_NE(made, nullptr);
    Instruction owned(made);
    EXPECT_EQ(made->GetUserID(), 1u);
    EXPECT_STREQ(made->GetName(), "");
    EXPECT_EQ(iter.Next(), nullptr);
}

TEST(UserChoices, PrintFlagReadsZeroUntilSet)
{
    CUserChoices choices(1);
    EXPECT_EQ(choices.GetPrintFlag(), 0);
    for (unsigned char flag : {CUserChoices::kPrintAll, CUserChoices::kPrintMatching, CUserChoices::kPrintNothing}) {
        ASSERT_TRUE(choices.SetPrintFlag(flag));
        EXPECT_EQ(choices.GetPrintFlag(), flag);
        DWORD type = 0;
        EXPECT_EQ(ReadValue("", "PrintFlag", &type), std::vector<BYTE>{flag});
        EXPECT_EQ(type, REG_BINARY);
    }
    qv::test::RegistryFault fault("PrintFlag", ERROR_CANTWRITE);
    EXPECT_FALSE(choices.SetPrintFlag(CUserChoices::kPrintAll));
    EXPECT_EQ(choices.GetPrintFlag(), CUserChoices::kPrintNothing);
}

} // namespace
