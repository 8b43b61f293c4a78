// The command table of Pop3Protocol and the handler of each command. Handlers run only after the
// dispatcher has checked the state and the number of arguments (Pop3Protocol::Handle).

#include "localpop/Pop3Protocol.h"

#include "localpop/PopDepotStrings.h"

#include <climits>

namespace qv::popdepot {

namespace {

constexpr unsigned kBeforeLogon = 1u << Pop3Protocol::kAuthorization;
constexpr unsigned kAfterUser = 1u << Pop3Protocol::kUserGiven;
constexpr unsigned kLoggedOn = 1u << Pop3Protocol::kTransaction;
constexpr unsigned kAnyState = kBeforeLogon | kAfterUser | kLoggedOn;
constexpr int kAnyCount = INT_MAX;

std::string Line(std::string text)
{
    return text + "\r\n";
}

} // namespace

// clang-format off
const Pop3Protocol::CommandRule Pop3Protocol::kRules[] = {
    // code                states                      args        refusal of another count    rest   handler
    {Pop3Command::User, kBeforeLogon | kAfterUser, 1, 1,         ArgsReply::WrongState,     false, &Pop3Protocol::OnUser},
    {Pop3Command::Pass, kAfterUser,                1, 1,         ArgsReply::WrongState,     true,  &Pop3Protocol::OnPass},
    {Pop3Command::Quit, kAnyState,                 0, 0,         ArgsReply::TooMany,        false, &Pop3Protocol::OnQuit},
    {Pop3Command::Stat, kLoggedOn,                 0, 0,         ArgsReply::TooMany,        false, &Pop3Protocol::OnStat},
    {Pop3Command::List, kLoggedOn,                 0, kAnyCount, ArgsReply::TooMany,        false, &Pop3Protocol::OnList},
    {Pop3Command::Retr, kLoggedOn,                 1, kAnyCount, ArgsReply::NumberRequired, false, &Pop3Protocol::OnRetr},
    {Pop3Command::Dele, kLoggedOn,                 1, kAnyCount, ArgsReply::NumberRequired, false, &Pop3Protocol::OnDele},
    {Pop3Command::Noop, kLoggedOn,                 0, 0,         ArgsReply::TooMany,        false, &Pop3Protocol::OnNoop},
    {Pop3Command::Rset, kLoggedOn,                 0, 0,         ArgsReply::TooMany,        false, &Pop3Protocol::OnRset},
    {Pop3Command::Apop, kBeforeLogon,              2, 2,         ArgsReply::ApopArgs,       false, &Pop3Protocol::OnApop},
    {Pop3Command::Top,  kLoggedOn,                 2, 2,         ArgsReply::TopArgs,        false, &Pop3Protocol::OnTop},
    {Pop3Command::Uidl, kLoggedOn,                 0, kAnyCount, ArgsReply::TooMany,        false, &Pop3Protocol::OnUidl},
    {Pop3Command::Unknown, 0, 0, 0, ArgsReply::WrongState, false, nullptr},
};
// clang-format on

std::string Pop3Protocol::OnUser()
{
    m_user.assign(m_command.Arg(0));
    m_state = kUserGiven;
    return Line(PopString(kStrSendPass));
}

std::string Pop3Protocol::OnPass()
{
    if (m_gate && !m_gate->Admit(m_user)) {
        m_logonAbandoned = true;
        return std::string();
    }
    // The password is compared and forgotten; it is never kept or logged.
    const bool accepted = m_snapshot.Source().CheckLogon(m_user, std::string(m_command.Rest()));
    if (m_gate)
        m_gate->Checked(accepted);
    if (!accepted) {
        m_logonRefused = true;
        return WrongStateReply();
    }
    // Never a maildrop that has not been read (empty, for all the mail program can tell).
    MaildropSource& source = m_snapshot.Source();
    if (!source.WaitRead(std::chrono::milliseconds(0)) && !(m_gate && m_gate->AwaitRead(source))) {
        if (m_gate && m_gate->Abandoned()) {
            m_logonAbandoned = true;
            return std::string();
        }
        return Line(PopString(kStrMailboxNotRead));
    }
    m_snapshot.Take();
    m_state = kTransaction;
    return Line(PopString(kStrOk));
}

std::string Pop3Protocol::OnQuit()
{
    if (m_state == kTransaction)
        m_snapshot.CommitMarks();
    m_state = kAuthorization;
    m_user.clear();
    m_over = true;
    return Line(PopString(kStrBye));
}

std::string Pop3Protocol::OnStat()
{
    return Line(PopString(kStrOk) + " " + std::to_string(m_snapshot.Count()) + " " +
                std::to_string(m_snapshot.SizeSum()));
}

std::string Pop3Protocol::OnList()
{
    std::string reply;
    int n = 0;
    if (m_command.ArgCount() > 0) {
        if (!MessageNumber(m_command.Arg(0), &n, &reply))
            return reply;
        return Line(PopString(kStrOk) + " " + std::string(m_command.Arg(0)) + " " +
                    std::to_string(m_snapshot.Size(n)));
    }
    int count = m_snapshot.Count();
    if (count == 0)
        reply = Line(PopString(kStrNoMessages));
    else if (count == 1)
        reply = Line(PopString(kStrOneMessage));
    else
        reply = Line(FormatPopString(kStrMessages, count));
    m_listing = Listing::Sizes; // the lines follow through ReadBody
    m_listNext = 1;
    return reply;
}

std::string Pop3Protocol::OnRetr()
{
    std::string reply;
    int n = 0;
    if (!MessageNumber(m_command.Arg(0), &n, &reply))
        return reply;
    return OpenBody(n);
}

std::string Pop3Protocol::OpenBody(int n)
{
    auto body = std::make_unique<MessageWireStream>();
    if (!m_snapshot.OpenMessage(n, body.get()))
        return Line(FormatPopString(kStrCannotRead, std::string(m_command.Arg(0)).c_str()));
    m_body = std::move(body);
    return Line(PopString(kStrOk));
}

std::string Pop3Protocol::OnDele()
{
    std::string reply;
    int n = 0;
    if (!MessageNumber(m_command.Arg(0), &n, &reply, true))
        return reply;
    std::string written(m_command.Arg(0));
    if (m_snapshot.Mark(n) != 0)
        return Line(FormatPopString(kStrAlreadyDeleted, written.c_str()));
    return Line(FormatPopString(kStrDeleted, written.c_str()));
}

std::string Pop3Protocol::OnNoop()
{
    return Line(PopString(kStrOk));
}

std::string Pop3Protocol::OnRset()
{
    int entries = m_snapshot.UnmarkAll();
    return Line(entries == 1 ? PopString(kStrOneMessage) : FormatPopString(kStrMessages, entries));
}

std::string Pop3Protocol::OnApop()
{
    return Line(FormatPopString(kStrNotSupported, std::string(m_command.Word()).c_str()));
}

std::string Pop3Protocol::OnTop()
{
    std::string reply;
    int n = 0;
    if (!MessageNumber(m_command.Arg(0), &n, &reply))
        return reply;
    std::string linesText(m_command.Arg(1));
    if (linesText.empty())
        return Line(PopString(kStrEmptyNumber));
    Pop3Number lines = ParsePop3Number(linesText);
    if (!lines.valid)
        return Line(FormatPopString(kStrNotANumber, linesText.c_str()));
    if (lines.value < 0)
        return Line(FormatPopString(kStrOutOfRange, linesText.c_str()));
    reply = OpenBody(n);
    if (m_body)
        m_top = std::make_unique<TopFilter>(static_cast<std::size_t>(lines.value));
    return reply;
}

std::string Pop3Protocol::OnUidl()
{
    std::string reply;
    int n = 0;
    if (m_command.ArgCount() > 0) {
        if (!MessageNumber(m_command.Arg(0), &n, &reply))
            return reply;
        return Line(PopString(kStrOk) + " " + std::string(m_command.Arg(0)) + " " + m_snapshot.UniqueId(n));
    }
    m_listing = Listing::UniqueIds; // the lines follow through ReadBody
    m_listNext = 1;
    return Line(PopString(kStrUidlAccepted));
}

} // namespace qv::popdepot
