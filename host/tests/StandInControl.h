#pragma once
// How the tests steer the stand-in components (StandInComponents.cpp) and read what they did.
// The stand-ins are registered under the real class identifiers in the test's own registry
// store; they read their behaviour from it at every call and write one journal line per event
// to the file named there, so the same stand-ins serve tests in this process and in the host
// program started by a test.
//
// HKEY_LOCAL_MACHINE "Software\QuorvexTests\StandIns":
//   "Journal"  REG_SZ   the journal file (lines "<Name> <event>[ <detail>]")
// and one subkey per stand-in ("Database", "RuleEngine", "MessageDriver", "PrintWorker",
// "PopProxy", "Console", "Fetch"), all REG_DWORD:
//   "Startup"      the result of Startup (default 0)
//   "Shutdown"     the result of Shutdown (default 0)
// Fetch only:
//   "GetMessages"  the result of GetMessages (default 0)
//   "Status"       what GetStatus reports (default 0)
//   "NewMail"      1: GetMessages reports new mail
//   "Store"        n: GetMessages stores n new messages (state 1) first, and reports new mail
//   "Block"        1: GetMessages waits until CancelOperation, then fails with 1223;
//                  2: it waits, ignoring cancels, until "Release" is 1, then succeeds
//   "Throw"        1: GetMessages throws std::bad_alloc
// Console only:
//   "DialogInStartup"     1: Startup runs a modal dialog as the set-up wizard does (journal
//                  "Console dialog shown", then "Console dialog accepted" or "... cancelled"); a
//                  cancel makes Startup answer 1223
//   "CheckMailInStartup"  1: Startup checks mail (IUtility::CheckMailNow) as the set-up wizard
//                  does, waits for the transaction's end and journals "Console Startup ends"
// PopProxy only:
//   "Offer"        the result of OfferReadyMessages (default 0, S_OK; 1, S_FALSE: not offered in
//                  time); each call is journalled as "PopProxy OfferReadyMessages <waitMs> ready <n>",
//                  n being the host's count of ready messages then
// PrintWorker only:
//   "CancelAfter"  n: calls IUtility::CancelAll while printing its n-th message
//   "Block"        1: Run waits, before it prints, until "Release" is 1
//
// The step stand-ins move messages as the real steps would, by the message file's path: the
// Message Driver parses (1 -> 2) every message whose path does not contain "unparsable"; the Rule
// Engine chooses for printing (2 -> 3) every message whose path contains "print"; the
// PrintWorker "prints" the messages in state 3 (journal "PrintWorker print <id>"), reporting
// "Printing message n of N." before each, and changes no state.

namespace standin {

inline constexpr const char* kControlKey = "Software\\QuorvexTests\\StandIns";

} // namespace standin
