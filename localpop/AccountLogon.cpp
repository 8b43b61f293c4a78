#include "localpop/AccountLogon.h"

#include "mailstore/CServerEnumerator.h"

namespace qv::popdepot {

namespace {

// Compares every byte whatever the first difference, so the time taken does not tell how much
// of a password was right.
bool SameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

bool CheckAccountLogon(std::string_view user, std::string_view password)
{
    if (user.empty() || password.empty())
        return false;
    // Every record is looked at, whichever matches: the check takes as long for a right password
    // as for a wrong one.
    bool accepted = false;
    CServerEnumerator accounts;
    while (accounts.Next(false)) {
        const bool match = std::string_view(accounts.GetAccountName()) == user;
        accepted = (SameBytes(accounts.GetPassword(), password) && match) || accepted;
    }
    return accepted;
}

} // namespace qv::popdepot
