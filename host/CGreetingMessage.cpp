#include "host/CGreetingMessage.h"

#include "host/GreetingText.h"
#include "platform/registry/Registry.h"

#include <cstdio>
#include <vector>

using qv::greeting::FindNoCase;

namespace {

// A value's data as text: strings up to their terminator, a DWORD in decimal, anything else in
// hexadecimal.
std::string DataText(DWORD type, const std::vector<BYTE>& data, DWORD size)
{
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::string text(reinterpret_cast<const char*>(data.data()), size);
        return text.substr(0, text.find('\0'));
    }
    if (type == REG_DWORD && size == 4) {
        DWORD value = static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
        return std::to_string(value);
    }
    std::string hex;
    char byte[4];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        hex += byte;
    }
    return hex;
}

} // namespace

std::size_t CGreetingMessage::InsertionPoint() const
{
    if (m_isHtml) {
        std::size_t body = FindNoCase(m_messageText, "</body>");
        return body != std::string::npos ? body : FindNoCase(m_messageText, "</html>");
    }
    return m_messageText.find("\r\n" + m_outerBoundary + "--");
}

bool CGreetingMessage::ListUserInfo(std::string* listing) const
{
    if (!m_userInfoKey)
        return false;
    for (DWORD index = 0;; ++index) {
        DWORD nameSize = 0, dataSize = 0;
        if (RegQueryInfoKeyA(m_userInfoKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nameSize,
                             &dataSize, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        std::vector<char> name(nameSize + 1);
        std::vector<BYTE> data(dataSize + 1);
        DWORD type = REG_NONE;
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        LONG rc = RegEnumValueA(m_userInfoKey, index, name.data(), &nameLength, nullptr, &type, data.data(),
                                &dataLength);
        if (rc == ERROR_NO_MORE_ITEMS)
            return true;
        if (rc == ERROR_MORE_DATA) { // the value grew meanwhile: read it again
            --index;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            return false;
        std::string line = std::string(name.data(), nameLength).substr(0, kMaxListed) + ": " +
                           DataText(type, data, dataLength).substr(0, kMaxListed);
        *listing += (m_isHtml ? qv::greeting::HtmlEscape(line) : line) + "\r\n";
    }
}

bool CGreetingMessage::CompleteText()
{
    std::size_t point = InsertionPoint();
    if (point == std::string::npos) {
        m_failure = "its page has no place for the UserInfo listing";
        return false;
    }
    std::string listing;
    if (!ListUserInfo(&listing)) {
        m_failure = "the UserInfo values could not be listed";
        return false;
    }
    if (m_isHtml) {
        listing = "<pre>\r\n" + listing + "</pre>\r\n";
    } else {
        point += 2; // after the line break that ends the greeting's text
    }
    m_messageText.insert(point, listing);
    return true;
}
