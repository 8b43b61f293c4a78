// Prints what InternetAttemptConnect answers in the network the program runs in.
#include "platform/inet/InternetAttemptConnect.h"

#include <cstdio>

int main()
{
    std::printf("InternetAttemptConnect=%u\n", static_cast<unsigned>(InternetAttemptConnect(0)));
    return 0;
}
