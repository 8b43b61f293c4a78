#include "localpop/tests/LocalPopTestSupport.h"

#include "mailstore/CAccountRecord.h"
#include "localpop/AccountLogon.h"
#include "localpop/MessageWireForm.h"
#include "localpop/UniqueIdText.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/SocketPortsSettings.h"
#include "popfetch/WinsockSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace qv::test {

namespace {

const std::string kServers = "Software\\Zantor\\Quorvex\\Services\\Servers";

HKEY CreateKey(const std::string& path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    return key;
}

void SetText(HKEY key, const char* name, const char* text)
{
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
}

} // namespace

void AddAccount(const std::string& service, const std::string& server, const std::string& name,
                const std::string& password, bool enabled)
{
    HKEY serviceKey = CreateKey(kServers + "\\" + service);
    SetText(serviceKey, "Class", "{927800F9-7B55-45D2-BC34-DB1DD57D33B2}");
    SetText(serviceKey, "Interface", "{4FD180F5-A94A-481D-ADBE-1320A53F3BA3}");
    RegCloseKey(serviceKey);
    HKEY serverKey = CreateKey(kServers + "\\" + service + "\\" + server);
    CAccountRecord record(name.c_str(), password.c_str(), enabled ? 1 : 0);
    EXPECT_TRUE(record.Write(serverKey));
    RegCloseKey(serverKey);
}

void UseTestInstallFolder()
{
    HKEY key = CreateKey("Software\\Zantor\\Quorvex");
    SetText(key, "Install Directory", TestDir().c_str());
    RegCloseKey(key);
}

std::string WriteMessageFile(const std::string& name, const std::string& bytes)
{
    static const std::string folder = MakeTempDir("messages");
    std::string path = folder + "/" + name;
    WriteFile(path, bytes);
    return path;
}

unsigned UseFreePop3Port()
{
    WinsockSocket probe;
    EXPECT_TRUE(probe.Create(0, SOCK_STREAM, "127.0.0.1"));
    sockaddr_in address{};
    int length = sizeof address;
    EXPECT_EQ(getsockname(probe.Handle(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    unsigned port = ntohs(address.sin_port);
    probe.Close();
    PopDepotPorts ports;
    EXPECT_TRUE(ports.SetPort(port));
    return port;
}

std::string FileMaildrop::Add(long id, const std::string& bytes)
{
    std::string path = WriteMessageFile("message-" + std::to_string(id), bytes);
    qv::popdepot::MaildropEntry entry;
    entry.messageId = id;
    entry.userId = 1;
    entry.path = path;
    EXPECT_TRUE(qv::popdepot::MessageOctets(path, &entry.size, &entry.wholeFile) || bytes.empty()); // as the cache takes it
    entries.push_back(entry);
    return path;
}

bool FileMaildrop::CheckLogon(const std::string& user, const std::string& password)
{
    return qv::popdepot::CheckAccountLogon(user, password);
}

bool FileMaildrop::WaitRead(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!read.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return read.load();
}

std::shared_ptr<const qv::popdepot::MaildropList> FileMaildrop::TakeList()
{
    ++takes;
    qv::popdepot::MaildropList::Builder list(1);
    for (const qv::popdepot::MaildropEntry& entry : entries)
        list.Add(entry);
    return std::make_shared<const qv::popdepot::MaildropList>(list.Take());
}

void FileMaildrop::CommitDeleted(std::span<const long> messageIds)
{
    committed.insert(committed.end(), messageIds.begin(), messageIds.end());
}

} // namespace qv::test
