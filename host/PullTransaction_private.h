#pragma once
// The state of one mail transaction, shared by the sources of CPullMailSchedule.

#include "host/CPullMailSchedule.h"

#include <string>
#include <vector>

class CUtility;

struct CPullMailSchedule::Transaction {
    CUtility* utility = nullptr;
    // The step components, copied from the component manager at the start.
    IRuleEngine* ruleEngine = nullptr;
    IMessageDriver* messageDriver = nullptr;
    IPrintWorker* printWorker = nullptr;
    Istartup* console = nullptr;
    int newMail = 0;     // set when any account stored mail
    long lastResult = 0; // of the last account pulled
    bool accountDisabled = false; // an account was switched off for its failures by this check
    // Each account this check switched off, as the self-test question names it.
    std::vector<std::string> switchedOff;
    // The most disk space that a message left on a server for want of it lacked, in megabytes
    // (0: none was left so).
    unsigned megabytesShort = 0;
    bool allPulled = false; // every enabled account was pulled (the walk was not cut short)
};
