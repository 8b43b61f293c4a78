#pragma once
// The status line and header lines of one HTTP response, as they came, for HttpQueryInfo.
// When a request follows redirections the lines of each response arrive in turn; a status line
// starts the store afresh, so it always holds the latest response.

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::inet {

class ResponseHeaders {
public:
    // Limits on what a server may send, so that a hostile one cannot exhaust memory: more is
    // refused as an invalid response.
    static constexpr std::size_t kMaxLines = 1000;
    static constexpr std::size_t kMaxBytes = 256 * 1024;

    // One line as received, with or without its CR LF. Answers false when a limit is passed.
    bool AddLine(std::string_view line);

    bool HasStatus() const { return m_status != 0; }
    int Status() const { return m_status; }
    const std::string& StatusText() const { return m_statusText; }
    const std::string& Version() const { return m_version; }

    // The value of the index-th header of that name (case-insensitive), blanks around it
    // removed; null when there is none.
    const std::string* Find(std::string_view name, std::size_t index) const;

    // The status line and header lines, each followed by separator, then one more separator.
    std::string Raw(std::string_view separator) const;

private:
    struct Field {
        std::string name;
        std::string value;
        std::string line;
    };

    void Clear();

    std::string m_statusLine;
    std::string m_version;
    int m_status = 0;
    std::string m_statusText;
    std::vector<Field> m_fields;
    std::size_t m_bytes = 0;
};

// HttpQueryInfo on a response: 0 or a WinInet error number (see WinInet.h).
DWORD QueryResponse(const ResponseHeaders& headers, DWORD level, void* buffer, DWORD* length, DWORD* index);

} // namespace qv::inet
