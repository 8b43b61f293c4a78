// The host program Quorvex: the process in which the whole relay runs.

#include "host/HostApplication.h"
#include "host/HostMain.h"

#include <QApplication>

int main(int /*argc*/, char** argv)
{
    auto app = qv::host::MakeHostApplication(argv[0]);
    return qv::host::WinMain(nullptr);
}
