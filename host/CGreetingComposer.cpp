#include "host/CGreetingComposer.h"

#include "host/GreetingText.h"
#include "host/MimeBoundary.h"
#include "platform/registry/Registry.h"
#include "popfetch/MessageFileWriter.h"
#include "popfetch/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace qv::greeting;

namespace {

constexpr const char* kUserInfoKeyPath = "Software\\Zantor\\Quorvex\\UserInfo";
constexpr const char* kDefaultImageType = "Application/octet-stream";
// The longest "Content Type" of a file class that is used.
constexpr DWORD kMaxContentType = 80;

// "12 Mar 2024 09:05:01 UT", the current time in UTC, month names of the C locale.
std::string DateText()
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02d:%02d UT", utc.tm_mday, kMonths[utc.tm_mon],
                  utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

void AppendHeaderLine(std::string* block, const char* name, const std::string& value)
{
    if (!value.empty())
        *block += std::string(name) + ": " + value + "\r\n";
}

// The "Content Type" of the file's extension under HKEY_CLASSES_ROOT, else the default.
std::string ImageType(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return kDefaultImageType;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.substr(dot).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return kDefaultImageType;
    char type[kMaxContentType + 1] = {};
    DWORD size = kMaxContentType;
    DWORD valueType = REG_NONE;
    LONG rc = RegQueryValueExA(key, "Content Type", nullptr, &valueType, reinterpret_cast<BYTE*>(type), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || valueType != REG_SZ || type[0] == '\0')
        return kDefaultImageType;
    return type;
}

} // namespace

CGreetingComposer::CGreetingComposer()
{
    OpenUserInfoKey();
}

CGreetingComposer::~CGreetingComposer()
{
    if (m_userInfoKey)
        RegCloseKey(m_userInfoKey);
}

bool CGreetingComposer::OpenUserInfoKey()
{
    if (m_userInfoKey)
        return true;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUserInfoKeyPath, 0, KEY_READ, &m_userInfoKey) == ERROR_SUCCESS;
}

void CGreetingComposer::Reset()
{
    for (std::string* text : {&m_from, &m_replyTo, &m_to, &m_subject, &m_outerBoundary, &m_headerBlock,
                              &m_sourcePath, &m_messageText, &m_sourceContent, &m_outputPath})
        text->clear();
    m_isHtml = 0;
}

bool CGreetingComposer::ReadSource()
{
    return qv::files::ReadWholeFile(m_sourcePath, &m_sourceContent) == ERROR_SUCCESS && !m_sourceContent.empty();
}

bool CGreetingComposer::ReadUserInfoString(const char* name, std::string* text) const
{
    if (!m_userInfoKey)
        return false;
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(m_userInfoKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::string bytes(size, '\0');
    if (RegQueryValueExA(m_userInfoKey, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    bytes.resize(std::min<std::size_t>(size, bytes.size()));
    *text = bytes.substr(0, bytes.find('\0'));
    return true;
}

const char* CGreetingComposer::Compose(const char* sourcePath)
{
    Reset();
    m_failure.clear();
    m_sourcePath = sourcePath ? sourcePath : "";
    bool ok = !m_sourcePath.empty() && ReadSource();
    if (!ok)
        m_failure = "its page " + m_sourcePath + " is missing, empty or cannot be read";
    if (ok) {
        m_isHtml = IsHtmlContent(m_sourceContent) ? 1 : 0;
        std::string from = ExtractField(m_sourceContent, "From:", m_isHtml);
        if (!from.empty())
            m_from = FormatAddress(from);
        m_subject = ExtractField(m_sourceContent, "Subject:", m_isHtml);
        std::string user, email;
        ok = ReadUserInfoString("User", &user) && ReadUserInfoString("Email", &email);
        if (ok)
            m_to = FormatRecipient(user, email);
        else
            m_failure = "the UserInfo values \"User\" and \"Email\" (written by the install step) are not both set";
    }
    if (ok && !BuildHeaderBlock()) {
        ok = false;
        m_failure = "its page " + m_sourcePath + " names no sender (\"From:\")";
    }
    if (ok) {
        m_messageText = m_headerBlock + m_outerBoundary + "\r\n";
        ok = !m_isHtml || FindNoCase(m_sourceContent, "<img ") == std::string::npos ? (AppendBody(), true)
                                                                                    : AppendRelatedBody();
        if (!ok)
            m_failure = "an image of its page has no source that is a file";
    }
    if (ok) {
        m_messageText += "\r\n" + m_outerBoundary + "--\r\n";
        ok = CompleteText(); // says why itself
        if (ok && !WriteMessageFile()) {
            ok = false;
            m_failure = "its message file could not be written in " + m_folders.GetIncomingFolder();
        }
    }
    if (!ok) {
        Reset();
        return nullptr;
    }
    return m_outputPath.c_str();
}

bool CGreetingComposer::BuildHeaderBlock()
{
    if ((m_from.empty() && m_replyTo.empty()) || m_to.empty())
        return false;
    if (m_outerBoundary.empty())
        m_outerBoundary = MakeBoundary();
    m_headerBlock.clear();
    AppendHeaderLine(&m_headerBlock, "Reply-To", m_replyTo);
    AppendHeaderLine(&m_headerBlock, "Date", DateText());
    AppendHeaderLine(&m_headerBlock, "From", m_from);
    AppendHeaderLine(&m_headerBlock, "Subject", m_subject);
    AppendHeaderLine(&m_headerBlock, "To", m_to);
    AppendHeaderLine(&m_headerBlock, "Mime-Version", "1.0");
    AppendHeaderLine(&m_headerBlock, "Content-Type",
                     "Multipart/mixed;\r\n Boundary=\"" + m_outerBoundary.substr(2) + "\"");
    m_headerBlock += "\r\n";
    return true;
}

void CGreetingComposer::AppendBody()
{
    if (m_isHtml)
        m_messageText += "Content-Type: text/html\r\n\r\n";
    else
        m_messageText += "\r\n"; // a part without headers: plain US-ASCII text
    m_messageText += m_sourceContent;
}

bool CGreetingComposer::AppendRelatedBody()
{
    const std::string inner = MakeBoundary();
    m_messageText += "Content-Type: Multipart/related;\r\n boundary=\"" + inner.substr(2) +
                     "\";\r\n type=text/html\r\n\r\n";
    m_messageText += inner + "\r\nContent-Type: text/html\r\n\r\n" + m_sourceContent;
    for (std::size_t tag = FindNoCase(m_sourceContent, "<img "); tag != std::string::npos;
         tag = FindNoCase(m_sourceContent, "<img ", tag + 1)) {
        if (!AppendImagePart(tag, inner))
            return false;
    }
    m_messageText += "\r\n" + inner + "--\r\n";
    return true;
}

bool CGreetingComposer::AppendImagePart(std::size_t tagStart, const std::string& innerBoundary)
{
    std::string source, path;
    if (!ImageSource(m_sourceContent, tagStart, &source) ||
        !ImagePath(source, qv::files::FolderOf(m_sourcePath), &path))
        return false;
    std::string bytes;
    if (qv::files::ReadWholeFile(path, &bytes) != ERROR_SUCCESS)
        bytes.clear(); // a missing image leaves its part empty
    m_messageText += "\r\n" + innerBoundary + "\r\nContent-Location:\r\n " + path + "\r\nContent-Type: " +
                     ImageType(path) +
                     "\r\nContent-Disposition: inline\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                     Base64Lines(bytes);
    return true;
}

bool CGreetingComposer::WriteMessageFile()
{
    qv::msg::MessageTextWriter writer;
    if (!writer.Create(m_folders.GetIncomingFolder()))
        return false;
    if (!writer.WriteText(m_messageText) || !writer.Finish()) {
        writer.Discard();
        return false;
    }
    m_outputPath = writer.Path();
    return true;
}
