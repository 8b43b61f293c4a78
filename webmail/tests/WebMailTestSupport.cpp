#include "webmail/tests/WebMailTestSupport.h"

#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/TestSettings.h"
#include "webmail/BufferString.h"

#include <sstream>

namespace qv::test {

namespace {

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

} // namespace

std::string UseNewInstallFolder()
{
    std::string folder = MakeTempDir("install");
    SetProductString("Install Directory", folder);
    return folder;
}

void SetProductByte(const char* name, unsigned char value)
{
    SetProductValue(name, REG_BINARY, std::string(1, static_cast<char>(value)));
}

std::vector<std::string> ParsedMessage::Headers(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& [field, value] : headers) {
        if (qv::webmail::EqualsNoCase(field, name))
            values.push_back(value);
    }
    return values;
}

std::vector<ParsedMessage> ParseMessageFiles(const std::vector<std::string>& paths)
{
    std::vector<ParsedMessage> messages;
    if (paths.empty())
        return messages;
    std::vector<std::string> command{"python3", SourceDir() + "/webmail/tests/parse_message.py"};
    command.insert(command.end(), paths.begin(), paths.end());
    std::string output;
    if (RunProgram(command, {}, &output) != 0)
        return std::vector<ParsedMessage>(paths.size());
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t space = line.find(' ');
        std::string kind = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (kind == "file") {
            messages.emplace_back().parsed = true;
        } else if (messages.empty()) {
            continue;
        } else if (kind == "ended") {
            messages.back().ended = rest == "yes";
        } else if (kind == "type") {
            messages.back().type = rest;
        } else if (kind == "header") {
            std::size_t colon = rest.find(": ");
            messages.back().headers.emplace_back(rest.substr(0, colon),
                                                 colon == std::string::npos ? "" : rest.substr(colon + 2));
        } else if (kind == "defects") {
            messages.back().defects = std::stoi(rest);
        } else if (kind == "part") {
            std::istringstream fields(rest);
            ParsedPart part;
            std::string hex;
            fields >> part.type >> part.filename >> hex;
            part.bytes = FromHex(hex);
            messages.back().parts.push_back(part);
        }
    }
    messages.resize(paths.size());
    return messages;
}

ParsedMessage ParseMessageFile(const std::string& path)
{
    return ParseMessageFiles({path}).front();
}

} // namespace qv::test
