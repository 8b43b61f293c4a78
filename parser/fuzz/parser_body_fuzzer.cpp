// Fuzz target: a whole message file (stuffing, header, multipart splitting, transfer decodings,
// embedded messages, message/partial fragments) over any bytes.

#include "charstring/CharString.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/ParseMessage.h"
#include "parser/fuzz/FuzzSetup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        std::unique_ptr<CMessage> message(ParseMessage(&in));
        // A fragment file is not needed once the input is done.
        if (CharString* fragment = message->GetMessageHeader()->GetHeaderPartialFilename()) {
            if (!fragment->IsNull())
                unlink(fragment->GetSafeBufferPtr());
        }
    } catch (const char*) {
        // A message the parser cannot read is reported as a text.
    }
    return 0;
}
