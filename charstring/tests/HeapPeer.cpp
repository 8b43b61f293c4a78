// A library of its own that makes, grows and destroys strings, so the tests can pass strings
// across a library boundary in both directions.
#include "charstring/CharString.h"

extern "C" {

__attribute__((visibility("default"))) CharString* PeerMakeString(const char* text)
{
    return new CharString(text);
}

__attribute__((visibility("default"))) void PeerGrowAndDelete(CharString* s)
{
    s->Append(" grown in the peer");
    s->Prepend(">");
    delete s;
}

__attribute__((visibility("default"))) void PeerReplaceText(CharString& s)
{
    s = "made by the peer, longer than before";
}

}
