// Fuzz target: the HTML page model over any bytes: loading a document (its tag and element
// indexes), the searches down the page, attribute lookups, form bodies and the plain text.

#include "parser/fuzz/FuzzSetup.h"
#include "webmail/HtmlDocument.h"
#include "webmail/HtmlElements.h"
#include "webmail/HtmlFormElement.h"
#include "webmail/HtmlLoginForm.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpFuzzEnvironment();
    return 0;
}

namespace {

void WalkTables(HtmlElement& element)
{
    HtmlTableElement table;
    for (int t = element.FirstTable(table); t >= 0; t = element.NextTable(table, t)) {
        HtmlRowElement row;
        for (int r = table.FirstRow(row); r >= 0; r = table.NextRow(row, r)) {
            HtmlAnchorTag link;
            if (row.LastLink(link) >= 0)
                (void)link.Href();
            BufferString text;
            HtmlElement::ExtractText(text, row.View(), FALSE);
        }
    }
}

void WalkForms(HtmlElement& element)
{
    HtmlLoginForm form;
    for (int f = element.FirstForm(form); f >= 0; f = element.NextForm(form, f)) {
        form.SetCredentials("password", "user", "login");
        BufferString body;
        form.BuildBody(body);
        HtmlInputTag input;
        for (int i = form.FirstInputTag(input); i >= 0; i = form.NextInputTag(input, i))
            (void)input.Type();
        WalkTables(form);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HtmlDocument doc;
    if (!doc.Load(data, static_cast<int>(size))) {
        HtmlElement any;
        any.Load(data, static_cast<int>(size));
        WalkForms(any);
        return 0;
    }
    (void)doc.Title();
    WalkForms(doc);
    WalkTables(doc);
    HtmlLinkElement link;
    for (int l = doc.FirstLink(link); l >= 0; l = doc.NextLink(link, l))
        (void)link.Href();
    HtmlFramesetElement frameset;
    if (doc.FirstFrameset(frameset) >= 0) {
        HtmlFrameTag frame;
        for (int f = frameset.FirstFrame(frame); f >= 0; f = frameset.NextFrame(frame, f))
            (void)frame.Source();
    }
    HtmlMetaTag meta;
    std::string url;
    for (int m = doc.FirstMetaTag(meta); m >= 0; m = doc.NextMetaTag(meta, m))
        meta.RefreshUrl(&url);
    BufferString text;
    HtmlElement::ExtractText(text, doc.View(), TRUE);
    return 0;
}
