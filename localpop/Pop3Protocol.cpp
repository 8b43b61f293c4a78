#include "localpop/Pop3Protocol.h"

#include "charstring/Utf8.h"
#include "localpop/PopDepotStrings.h"

namespace qv::popdepot {

namespace {

std::string Line(std::string text)
{
    return text + "\r\n";
}

} // namespace

Pop3Protocol::Pop3Protocol(MaildropSource& source)
    : m_snapshot(source)
{
}

const Pop3Protocol::CommandRule* Pop3Protocol::RuleFor(Pop3Command code)
{
    for (const CommandRule* rule = kRules; rule->handler; ++rule) {
        if (rule->code == code)
            return rule;
    }
    return nullptr;
}

int Pop3Protocol::ArgCount(const CommandRule& rule) const
{
    if (rule.takesRest)
        return m_command.Rest().empty() ? 0 : 1;
    return m_command.ArgCount();
}

std::string Pop3Protocol::Handle(std::string_view line)
{
    m_body.reset(); // the reply to another command never carries a message or a listing
    m_top.reset();
    m_listing = Listing::None;
    m_logonRefused = false;
    m_logonAbandoned = false;
    m_line.assign(line);
    m_command.Parse(m_line);
    // Every refusal below, and APOP's, is of a command the state does not take.
    m_invalid = m_state != kTransaction;
    const CommandRule* rule = RuleFor(m_command.Code());
    if (!rule) {
        std::string_view word = m_command.Word();
        if (m_state != kTransaction)
            word = word.substr(0, qv::utf8::WholeCharactersLength(word, kMaxEchoBeforeLogon));
        return Line(FormatPopString(kStrUnknownCommand, std::string(word).c_str()));
    }
    if ((rule->states & (1u << m_state)) == 0)
        return WrongStateReply();
    int args = ArgCount(*rule);
    if (args < rule->minArgs || args > rule->maxArgs)
        return ArgsRefusal(rule->argsReply);
    m_invalid = rule->code == Pop3Command::Apop;
    return (this->*rule->handler)();
}

void Pop3Protocol::ReadListing(std::string* out)
{
    const std::size_t limit = out->size() + MessageWireStream::kPieceSize;
    for (; m_listNext <= m_snapshot.EntryCount() && out->size() < limit; ++m_listNext) {
        if (m_snapshot.IsMarked(m_listNext))
            continue;
        out->append(std::to_string(m_listNext)).push_back(' ');
        out->append(m_listing == Listing::Sizes ? std::to_string(m_snapshot.Size(m_listNext))
                                                : m_snapshot.UniqueId(m_listNext));
        out->append("\r\n");
    }
    if (m_listNext > m_snapshot.EntryCount()) {
        out->append(".\r\n");
        m_listing = Listing::None;
    }
}

bool Pop3Protocol::ReadBody(std::string* out)
{
    if (m_listing != Listing::None) {
        ReadListing(out);
        return true;
    }
    if (!m_body)
        return false;
    if (!m_top) {
        if (m_body->Next(out))
            return true;
    } else {
        // TOP: pieces of the message until the top is complete.
        std::string piece;
        while (!m_top->Done() && m_body->Next(&piece)) {
            std::size_t before = out->size();
            m_top->Put(piece, out);
            piece.clear();
            if (out->size() > before)
                return true;
        }
    }
    m_body.reset();
    m_top.reset();
    return false;
}

std::string Pop3Protocol::WrongStateReply() const
{
    switch (m_state) {
    case kAuthorization:
        return Line(PopString(m_command.Code() == Pop3Command::User ? kStrUnknownUser : kStrNeedUser));
    case kUserGiven:
        return Line(PopString(m_command.Code() == Pop3Command::Pass ? kStrBadLogon : kStrNeedPass));
    default:
        return Line(PopString(kStrTransaction));
    }
}

std::string Pop3Protocol::ArgsRefusal(ArgsReply kind) const
{
    std::string word(m_command.Word());
    switch (kind) {
    case ArgsReply::TooMany:
        return Line(PopString(kStrTooManyArgs) + word);
    case ArgsReply::NumberRequired:
        return Line(FormatPopString(kStrNumberRequired, word.c_str()));
    case ArgsReply::ApopArgs:
        return Line(PopString(kStrApopArgs));
    case ArgsReply::TopArgs:
        return Line(PopString(kStrTopArgs));
    case ArgsReply::WrongState:
        break;
    }
    return WrongStateReply();
}

bool Pop3Protocol::MessageNumber(std::string_view text, int* n, std::string* reply, bool allowMarked) const
{
    std::string written(text);
    if (text.empty()) {
        *reply = Line(PopString(kStrEmptyNumber));
        return false;
    }
    Pop3Number number = ParsePop3Number(text);
    if (!number.valid) {
        *reply = Line(FormatPopString(kStrNotANumber, written.c_str()));
        return false;
    }
    if (number.value < 1 || number.value > m_snapshot.EntryCount()) {
        *reply = Line(FormatPopString(kStrOutOfRange, written.c_str()));
        return false;
    }
    if (!allowMarked && m_snapshot.IsMarked(number.value)) {
        *reply = Line(FormatPopString(kStrIsDeleted, written.c_str()));
        return false;
    }
    *n = number.value;
    return true;
}

} // namespace qv::popdepot
