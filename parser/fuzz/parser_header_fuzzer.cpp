// Fuzz target: the header reader (scanner, grammar, model setters) over any bytes.

#include "charstring/CharString.h"
#include "parser/CContentInfo.h"
#include "parser/CHeader.h"
#include "parser/PartFileTypes.h"
#include "parser/fuzz/FuzzSetup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CHeader header;
    try {
        std::unique_ptr<CContentInfo> info(header.Parse(in, eMimeText, eMimePlain));
        CharString extension = ExtensionForType(info.get());
        (void)IsPrintableType(info.get());
    } catch (const char*) {
        // A scanner failure is reported as a text; anything else would escape and be a finding.
    }
    return 0;
}
