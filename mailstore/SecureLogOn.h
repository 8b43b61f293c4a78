#pragma once
// The accounts whose mail server has carried the account's log-on over TLS (POP3's STLS).
// Once a server has, the POP3 fetcher sends that account's password only over TLS: a server
// that no longer offers STLS may be a man in the middle that removed it from the reply, and the
// account's pulls fail until the user saves the account again in the account dialog, which
// forgets what was remembered here (a user whose provider really dropped TLS gets going again
// that way).
//
// Kept in the registry store, beside the accounts but outside "Services\Servers", which the
// console rewrites whole at every save:
//   HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\Services\SecureLogOn\<server>"
//     value <account name>, REG_DWORD 1
// with the server and account names as the account's own key and value under Services\Servers.
// Names compare as registry names do, ignoring case.

namespace qv {

inline constexpr const char* kSecureLogOnKeyPath = "Software\\Zantor\\Quorvex\\Services\\SecureLogOn";

// Whether the account's server has carried its log-on over TLS. False for an empty name, and
// when nothing is remembered or the store cannot be read.
[[nodiscard]] bool HasLoggedOnSecurely(const char* server, const char* user);

// Remembers that the account's server carried its log-on over TLS; writes the store only when
// it was not remembered yet. False when the store refuses.
[[nodiscard]] bool RememberSecureLogOn(const char* server, const char* user);

// Forgets it; a server key left without accounts goes too. True also when nothing was
// remembered; false when the store refuses.
[[nodiscard]] bool ForgetSecureLogOn(const char* server, const char* user);

} // namespace qv
