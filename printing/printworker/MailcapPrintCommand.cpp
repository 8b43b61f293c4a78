#include "printing/printworker/MailcapPrintCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace qv::printworker {

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> DefaultFiles()
{
    const char* list = std::getenv("MAILCAPS");
    std::vector<std::string> files;
    if (list && *list) {
        std::string all = list;
        std::size_t start = 0;
        for (std::size_t colon; (colon = all.find(':', start)) != std::string::npos; start = colon + 1)
            files.push_back(all.substr(start, colon - start));
        files.push_back(all.substr(start));
        return files;
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        files.push_back(std::string(home) + "/.mailcap");
    files.insert(files.end(), {"/etc/mailcap", "/usr/etc/mailcap", "/usr/local/etc/mailcap"});
    return files;
}

// The entries of a file: continuation lines joined, comments and blank lines dropped.
std::vector<std::string> ReadEntries(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> entries;
    std::string entry;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (entry.empty() && (Trim(line).empty() || Trim(line)[0] == '#'))
            continue;
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            entry += line;
            continue;
        }
        entries.push_back(entry + line);
        entry.clear();
    }
    if (!Trim(entry).empty())
        entries.push_back(entry);
    return entries;
}

// The fields of an entry, split at ";" that no backslash escapes.
std::vector<std::string> Fields(const std::string& entry)
{
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == '\\' && i + 1 < entry.size() && entry[i + 1] == ';') {
            field += ';';
            ++i;
        } else if (entry[i] == ';') {
            fields.push_back(Trim(field));
            field.clear();
        } else {
            field += entry[i];
        }
    }
    fields.push_back(Trim(field));
    return fields;
}

bool TypeMatches(const std::string& pattern, const std::string& mediaType)
{
    const std::string p = Lower(pattern);
    if (p == mediaType)
        return true;
    const std::string major = mediaType.substr(0, mediaType.find('/'));
    return p == major + "/*" || p == major;
}

// Fills in %s, %t and %% of one word; %{name} (a parameter) becomes empty.
std::string Substitute(const std::string& word, const std::string& mediaType, const std::string& filePath,
                       bool* usedFile)
{
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%' || i + 1 >= word.size()) {
            out += word[i];
            continue;
        }
        const char code = word[++i];
        if (code == 's') {
            out += filePath;
            *usedFile = true;
        } else if (code == 't') {
            out += mediaType;
        } else if (code == '%') {
            out += '%';
        } else if (code == '{') {
            const auto close = word.find('}', i);
            i = close == std::string::npos ? word.size() : close;
        } else {
            out += '%';
            out += code;
        }
    }
    return out;
}

// Characters that mean something only to a shell; a command with one of them unquoted is not
// run.
bool IsShellOperator(char c)
{
    return c == '|' || c == '&' || c == ';' || c == '<' || c == '>' || c == '(' || c == ')' || c == '$' ||
           c == '`' || c == '\n';
}

// The words of a command as a shell splits a simple command (blanks, single and double quotes,
// backslashes); empty when the command needs more of a shell than that, or is unfinished.
std::optional<std::vector<std::string>> SplitWords(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else if (c == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\'))
                word += command[++i];
            else if (c == '$' || c == '`')
                return std::nullopt;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (IsShellOperator(c)) {
            return std::nullopt;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote)
        return std::nullopt;
    if (inWord)
        words.push_back(word);
    return words;
}

} // namespace

std::optional<MailcapCommand> SplitMailcapCommand(const std::string& command, const std::string& mediaType,
                                                  const std::string& filePath)
{
    const auto words = SplitWords(command);
    if (!words || words->empty())
        return std::nullopt;
    MailcapCommand result;
    result.command = command;
    bool usedFile = false;
    for (const std::string& w : *words)
        result.argv.push_back(Substitute(w, mediaType, filePath, &usedFile));
    result.fileOnStandardInput = !usedFile;
    return result;
}

std::optional<MailcapCommand> FindMailcapPrintCommand(const std::string& mediaType, const std::string& filePath,
                                                      const std::vector<std::string>& files)
{
    const std::string type = Lower(mediaType);
    for (const std::string& file : files) {
        for (const std::string& entry : ReadEntries(file)) {
            const std::vector<std::string> fields = Fields(entry);
            if (fields.size() < 2 || !TypeMatches(fields[0], type))
                continue;
            std::string print;
            bool hasTest = false;
            for (std::size_t i = 2; i < fields.size(); ++i) {
                const auto equals = fields[i].find('=');
                const std::string name = Lower(Trim(fields[i].substr(0, equals)));
                if (name == "test")
                    hasTest = true;
                else if (name == "print" && equals != std::string::npos)
                    print = Trim(fields[i].substr(equals + 1));
            }
            if (print.empty() || hasTest)
                continue;
            if (auto command = SplitMailcapCommand(print, type, filePath))
                return command;
        }
    }
    return std::nullopt;
}

std::optional<MailcapCommand> FindMailcapPrintCommand(const std::string& mediaType, const std::string& filePath)
{
    return FindMailcapPrintCommand(mediaType, filePath, DefaultFiles());
}

} // namespace qv::printworker
