#pragma once
// The running system's version, as the installer asks for it: the kernel's release
// ("6.1.0-18-amd64": major 6, minor 1, build 0).

#include <string_view>

namespace qv::setup {

struct KernelVersion {
    long major = 0;
    long minor = 0;
    long build = 0;
};

// The first three numbers of a release text, joined by "." (what follows them is ignored; a
// missing minor or build number is 0). False when the text does not begin with a number.
bool ParseKernelRelease(std::string_view release, KernelVersion* version);

// The running kernel's version; false when it cannot be read.
bool RunningKernelVersion(KernelVersion* version);

} // namespace qv::setup
