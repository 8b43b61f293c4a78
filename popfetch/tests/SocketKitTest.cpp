// The socket wrapper (time-outs and cancels that end a waiting call), the socket-port settings,
// the plug-in class factory with its module object count, and the module's own string texts.

#include "interfaces/Guids.h"
#include "platform/registry/Registry.h"
#include "popfetch/PluginClassFactory.h"
#include "popfetch/ResourceString.h"
#include "popfetch/SocketPortsSettings.h"
#include "popfetch/WinsockSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A listening WinsockSocket on 127.0.0.1 and a free port.
struct Listener {
    WinsockSocket socket;
    WORD port = 0;

    explicit Listener(int backlog = 5)
    {
        EXPECT_TRUE(socket.Create(0, SOCK_STREAM, "127.0.0.1")) << socket.LastError();
        EXPECT_TRUE(socket.Listen(backlog));
        sockaddr_in a{};
        int length = sizeof a;
        EXPECT_EQ(getsockname(socket.Handle(), reinterpret_cast<sockaddr*>(&a), &length), 0);
        port = ntohs(a.sin_port);
    }
};

// Runs call on another thread, gives it a moment to start waiting, and answers its future.
template <typename Call>
auto StartWaiting(Call call)
{
    auto result = std::async(std::launch::async, call);
    std::this_thread::sleep_for(milliseconds(200));
    return result;
}

// A connected pair: client (the wrapper under test) and the accepted end.
void Connect(Listener& listener, WinsockSocket& client, WinsockSocket& server)
{
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.ConnectTo("127.0.0.1", listener.port)) << client.LastError();
    ASSERT_TRUE(listener.socket.Accept(server));
}

} // namespace

TEST(WinsockSocket, SendsAndReceivesAndSeesThePeersClose)
{
    Listener listener;
    WinsockSocket client, server;
    Connect(listener, client, server);
    ASSERT_TRUE(client.Started());

    const std::string text(100000, 'x'); // more than one send can take at once
    auto sending = std::async(std::launch::async, [&] { return client.SendAll(text.data(), int(text.size())); });
    std::string got;
    char buffer[4096];
    while (got.size() < text.size()) {
        int n = server.Receive(buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.append(buffer, std::size_t(n));
    }
    EXPECT_EQ(sending.get(), int(text.size()));
    EXPECT_EQ(got, text);

    server.Close();
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), 0);
}

TEST(WinsockSocket, ConnectAndCreateFailuresKeepTheirErrors)
{
    Listener listener;
    WORD closedPort = listener.port;
    listener.socket.Close(); // nothing listens there now

    WinsockSocket refused;
    ASSERT_TRUE(refused.Create());
    EXPECT_FALSE(refused.ConnectTo("127.0.0.1", closedPort));
    EXPECT_EQ(refused.LastError(), WSAECONNREFUSED);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);

    WinsockSocket unknown;
    ASSERT_TRUE(unknown.Create());
    EXPECT_FALSE(unknown.ConnectTo("no-such-host.invalid", 110));
    EXPECT_EQ(unknown.LastError(), WSAHOST_NOT_FOUND);

    WinsockSocket badAddress;
    EXPECT_FALSE(badAddress.Create(0, SOCK_STREAM, "not-an-address"));
    EXPECT_EQ(badAddress.LastError(), WSAEINVAL);
    EXPECT_EQ(badAddress.Handle(), INVALID_SOCKET);
}

TEST(WinsockSocket, ReceiveEndsOnTimeOutOrCancel)
{
    Listener listener;
    WinsockSocket client, server;
    Connect(listener, client, server);
    char buffer[16];

    ASSERT_TRUE(client.SetTimeout(300));
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(client.LastError(), WSAETIMEDOUT);

    ASSERT_TRUE(client.SetTimeout(60000));
    auto waiting = StartWaiting([&] { return client.Receive(buffer, sizeof buffer); });
    ASSERT_EQ(waiting.wait_for(milliseconds(0)), std::future_status::timeout);
    client.Cancel();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), -1);
    EXPECT_EQ(client.LastError(), WSAESHUTDOWN);

    // Every later call fails at once.
    EXPECT_EQ(client.SendAll("QUIT\r\n", 6), -1);
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), -1);
}

// A socket made non-blocking by its owner: the wrapper waits in slices for it to be ready.
TEST(WinsockSocket, NonBlockingSocketWaitsForDataAndTimesOut)
{
    Listener listener;
    WinsockSocket client, server;
    Connect(listener, client, server);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(client.Handle(), FIONBIO, &on), 0);
    ASSERT_TRUE(client.SetTimeout(300));
    char buffer[16];
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(client.LastError(), WSAETIMEDOUT);

    ASSERT_TRUE(client.SetTimeout(5000));
    auto later = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(milliseconds(100));
        return server.SendAll("late", 4);
    });
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), 4);
    EXPECT_EQ(later.get(), 4);
}

// A listener whose queue is full drops further connection requests, so a connect to it waits.
TEST(WinsockSocket, ConnectEndsOnTimeOutOrCancelEvenACancelBeforeItBegan)
{
    Listener listener(0);
    WinsockSocket first;
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(first.ConnectTo("127.0.0.1", listener.port)); // fills the queue

    WinsockSocket timed;
    ASSERT_TRUE(timed.Create());
    ASSERT_TRUE(timed.SetTimeout(300));
    EXPECT_FALSE(timed.ConnectTo("127.0.0.1", listener.port));
    EXPECT_EQ(timed.LastError(), WSAETIMEDOUT);

    WinsockSocket cancelled;
    ASSERT_TRUE(cancelled.Create());
    ASSERT_TRUE(cancelled.SetTimeout(60000));
    auto waiting = StartWaiting([&] { return cancelled.ConnectTo("127.0.0.1", listener.port); });
    cancelled.Cancel();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_EQ(cancelled.LastError(), WSAEINTR);

    WinsockSocket early;
    ASSERT_TRUE(early.Create());
    early.Cancel();
    EXPECT_FALSE(early.ConnectTo("127.0.0.1", listener.port));
    EXPECT_EQ(early.LastError(), WSAEINTR);
}

TEST(WinsockSocket, AttachAndDetachHandOverTheHandle)
{
    Listener listener;
    WinsockSocket client, server;
    Connect(listener, client, server);

    WinsockSocket other;
    EXPECT_FALSE(other.Attach(INVALID_SOCKET));
    SOCKET handle = server.Detach();
    EXPECT_EQ(server.Handle(), INVALID_SOCKET);
    ASSERT_TRUE(other.Attach(handle));
    ASSERT_EQ(client.SendAll("hi", 2), 2);
    char buffer[4];
    EXPECT_EQ(other.Receive(buffer, sizeof buffer), 2);
    EXPECT_EQ(server.Close(), 0); // nothing to close any more
}

// ---- Socket-port settings ----------------------------------------------------------------------

namespace {

HKEY PortsKey()
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, SocketPortsSettings::kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

// The stored value: its type and, for a REG_DWORD, its number.
std::pair<DWORD, DWORD> StoredPop3()
{
    HKEY key = PortsKey();
    DWORD type = REG_NONE, value = 0, size = sizeof value;
    RegQueryValueExA(key, "POP3", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return {type, value};
}

} // namespace

TEST(SocketPortsSettings, Pop3PortReadsTheDefaultAndRepairsTheValue)
{
    struct Row {
        const char* label;
        DWORD type; // REG_NONE: no value
        std::string bytes;
        DWORD expected;
        DWORD storedAfter; // REG_DWORD value afterwards
    };
    auto dword = [](DWORD v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
    const Row rows[] = {
        {"missing", REG_NONE, "", 110, 110},
        {"text", REG_SZ, std::string("2110\0", 5), 110, 110},
        {"short binary", REG_BINARY, "\x01", 110, 110},
        {"a port", REG_DWORD, dword(2110), 2110, 2110},
        {"no port: 0", REG_DWORD, dword(0), 110, 0},
        {"no port: too big", REG_DWORD, dword(70000), 110, 70000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        HKEY key = PortsKey();
        RegDeleteValueA(key, "POP3");
        if (row.type != REG_NONE) {
            ASSERT_EQ(RegSetValueExA(key, "POP3", 0, row.type, reinterpret_cast<const BYTE*>(row.bytes.data()),
                                     DWORD(row.bytes.size())),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);

        PopDepotPorts depot;
        EXPECT_EQ(depot.GetPort(), row.expected);
        EXPECT_EQ(StoredPop3(), std::make_pair(DWORD(REG_DWORD), row.storedAfter));
        // The fetcher always talks to the mail server's standard port.
        EXPECT_EQ(PopFetcherPorts().GetPort(), 110u);
    }
}

TEST(SocketPortsSettings, SetPortWritesThePop3SettingForBoth)
{
    PopDepotPorts depot;
    ASSERT_TRUE(depot.SetPort(1110));
    EXPECT_EQ(PopDepotPorts().GetPort(), 1110u);
    PopFetcherPorts fetcher;
    ASSERT_TRUE(fetcher.SetPort(2110));
    EXPECT_EQ(depot.GetPort(), 2110u);
    EXPECT_EQ(fetcher.GetPort(), 110u);
    EXPECT_FALSE(depot.SetPort(0));
    EXPECT_FALSE(depot.SetPort(65536));
    EXPECT_TRUE(depot.WritePort("SMTP", 2525));
    EXPECT_EQ(depot.ReadPort("SMTP", 25), 2525u);
    EXPECT_EQ(depot.ReadPort("HttpS", 443), 443u);
}

// ---- Plug-in class factory ---------------------------------------------------------------------

namespace {

// {0E7F4C11-6B5A-4C0D-9A41-6E2D1C3B5A77}
QV_DEFINE_GUID(CLSID_TestPlugin, 0x0e7f4c11, 0x6b5a, 0x4c0d, 0x9a, 0x41, 0x6e, 0x2d, 0x1c, 0x3b, 0x5a, 0x77);
// {0E7F4C12-6B5A-4C0D-9A41-6E2D1C3B5A77}
QV_DEFINE_GUID(IID_ITestPlugin, 0x0e7f4c12, 0x6b5a, 0x4c0d, 0x9a, 0x41, 0x6e, 0x2d, 0x1c, 0x3b, 0x5a, 0x77);

class TestPlugin final : public IUnknown, qv::plugin::ModuleObject {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_ITestPlugin) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ~TestPlugin() = default;
    ULONG m_refs = 1;
};

IUnknown* MakeTestPlugin()
{
    return new TestPlugin;
}

IUnknown* MakeNothing()
{
    return nullptr;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out, PluginObjectMaker make = &MakeTestPlugin)
{
    return PluginGetClassObject(CLSID_TestPlugin, make, clsid, iid, out);
}

} // namespace

TEST(PluginClassFactory, MakesTheOwnClassOnlyAndCountsLiveObjects)
{
    ASSERT_EQ(PluginCanUnloadNow(), S_OK);
    void* out = &out;
    EXPECT_EQ(GetClassObject(CLSID_PopFetcher, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(qv::plugin::ModuleObjectCount(), 0);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetClassObject(CLSID_TestPlugin, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(PluginCanUnloadNow(), S_FALSE);

    IUnknown* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestPlugin, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(qv::plugin::ModuleObjectCount(), 2);
    void* none = &none;
    EXPECT_EQ(factory->CreateInstance(object, IID_ITestPlugin, &none), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    EXPECT_EQ(PluginCanUnloadNow(), S_FALSE); // the object still lives
    object->Release();
    EXPECT_EQ(PluginCanUnloadNow(), S_OK);
}

TEST(PluginClassFactory, ReportsWhatCannotBeMade)
{
    void* out = nullptr;
    EXPECT_EQ(GetClassObject(CLSID_TestPlugin, IID_ITestPlugin, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetClassObject(CLSID_TestPlugin, IID_IUnknown, reinterpret_cast<void**>(&factory), &MakeNothing), S_OK);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    factory->Release();
    EXPECT_EQ(PluginCanUnloadNow(), S_OK);
}

// ---- ResourceString ----------------------------------------------------------------------------

namespace {

const StringTableEntry kStrings[] = {
    {135, "Getting message %u of %u."},
    {200, "A long text of this module's own table"},
};

} // namespace

TEST(ResourceString, LoadsFromItsOwnModulesTable)
{
    ResourceString::RegisterOwnStringTable(kStrings);
    // Another module's table with the same number is not this module's.
    static const StringTableEntry other[] = {{135, "not ours"}};
    RegisterStringTable("/some/other/libPlugin.so", other);

    ResourceString text;
    EXPECT_NE(text.Module(), nullptr);
    ASSERT_TRUE(text.LoadString(135));
    EXPECT_STREQ(text, "Getting message %u of %u.");
    EXPECT_FALSE(text.LoadString(999));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(text.LoadString(135, FindStringTableModule("/some/other/libPlugin.so")));
    EXPECT_STREQ(text, "not ours");

    ResourceString format;
    ResourceString pattern;
    ASSERT_TRUE(pattern.LoadString(135));
    ASSERT_TRUE(format.Format(pattern, 2u, 7u));
    EXPECT_STREQ(format, "Getting message 2 of 7.");
    EXPECT_STREQ("Status: " + format, "Status: Getting message 2 of 7.");
}

TEST(ResourceString, GetBufferAndReleaseBuffer)
{
    ResourceString text("abc");
    char* buffer = text.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_GE(text.MaxLength(), 10u);
    EXPECT_STREQ(buffer, "abc");
    std::strcpy(buffer, "abcdefghij");
    text.ReleaseBuffer(4);
    EXPECT_STREQ(text, "abcd");
    buffer = text.GetBuffer(3);
    std::strcpy(buffer, "xy");
    text.ReleaseBuffer();
    EXPECT_STREQ(text, "xy");
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
}
