#include "interfaces/tests/RecordingUtility.h"

#include <algorithm>

namespace qv::test {

HRESULT RecordingUtility::Log(int level, const char* source, const char* text)
{
    std::lock_guard lock(m_lock);
    m_lines.push_back({level, source ? source : "", text ? text : ""});
    return S_OK;
}

HRESULT RecordingUtility::SetStatus(const char* text)
{
    const std::string shown = text ? text : "";
    {
        std::lock_guard lock(m_lock);
        m_statuses.push_back(shown);
    }
    m_shown.notify_all();
    if (onStatus)
        onStatus(shown);
    return S_OK;
}

HRESULT RecordingUtility::IsTransactionRunning(int* running)
{
    *running = transactionRunning.load();
    return S_OK;
}

void RecordingUtility::Clear()
{
    std::lock_guard lock(m_lock);
    m_lines.clear();
    m_statuses.clear();
}

std::vector<RecordingUtility::Line> RecordingUtility::Lines() const
{
    std::lock_guard lock(m_lock);
    return m_lines;
}

std::vector<std::string> RecordingUtility::Statuses() const
{
    std::lock_guard lock(m_lock);
    return m_statuses;
}

std::vector<std::string> RecordingUtility::Logged(int level) const
{
    std::vector<std::string> texts;
    for (const Line& line : Lines()) {
        if (level == 0 || line.level == level)
            texts.push_back(line.text);
    }
    return texts;
}

int RecordingUtility::CountLogged(int level, const std::string& part) const
{
    const std::vector<std::string> texts = Logged(level);
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
        [&](const std::string& text) { return text.find(part) != std::string::npos; }));
}

std::vector<std::string> RecordingUtility::LogLines() const
{
    std::vector<std::string> texts;
    for (const Line& line : Lines())
        texts.push_back(std::to_string(line.level) + " " + line.source + ": " + line.text);
    return texts;
}

bool RecordingUtility::LoggedLine(const std::string& line) const
{
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool RecordingUtility::WaitForStatus(const std::string& text, std::chrono::seconds within)
{
    std::unique_lock lock(m_lock);
    return m_shown.wait_for(lock, within, [&] {
        return std::find(m_statuses.begin(), m_statuses.end(), text) != m_statuses.end();
    });
}

} // namespace qv::test
