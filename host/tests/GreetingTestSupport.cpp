#include "GreetingTestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>


namespace qv::test {

void SetUserInfo(const std::vector<std::pair<std::string, std::string>>& values)
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\UserInfo");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\UserInfo", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values)
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

std::string WriteGreeting(const std::string& name, const std::string& content)
{
    std::string path = TestDir() + "/" + name;
    WriteFile(path, content);
    return path;
}

QJsonObject DescribeMessage(const std::string& path)
{
    std::string output;
    int rc = RunProgram({"python3", SourceDir() + "/host/tests/check_greeting.py", path}, {}, &output);
    EXPECT_EQ(rc, 0) << output;
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(output));
    EXPECT_TRUE(document.isObject()) << output;
    return document.object();
}

} // namespace qv::test
