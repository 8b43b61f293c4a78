// OutputContent: the parts of a parsed message, their rows and their body files.

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "mailstore/CEMailMessage.h"
#include "parser/BodyFiles.h"
#include "parser/CDiscreteContent.h"
#include "parser/CMessage.h"
#include "parser/CMessageContent.h"
#include "parser/CMultipartContent.h"
#include "parser/HtmlLinkRewriter.h"
#include "parser/OutputMessage_private.h"
#include "parser/ParserFailure.h"
#include "parser/ParserText.h"
#include "parser/PartFileTypes.h"

#include <fstream>
#include <string>
#include <utility>

#include <strings.h>

#include <unistd.h>

namespace {

// Parameter rows keep the parser's attribute numbers; every unknown name is 18.
enumAttribute StoredAttribute(CParameter::eAttribute attribute)
{
    return static_cast<enumAttribute>(attribute > CParameter::eFilename ? CParameter::eUnknownAttribute : attribute);
}

bool StoreParameters(CEMailContent* row, DLinkedList* parameters, bool disposition, CDBConnection* connection)
{
    if (!parameters)
        return true;
    bool ok = true;
    for (unsigned long pos = parameters->GetFirstPos(); pos; pos = parameters->GetNextPos(pos)) {
        auto* parameter = static_cast<CParameter*>(parameters->GetAtPos(pos));
        enumAttribute attribute = StoredAttribute(parameter->GetAttribute());
        int stored = disposition ? row->DBCreateDisposition(attribute, parameter->GetValue(), connection)
                                 : row->DBCreateParameter(attribute, parameter->GetValue(), connection);
        ok = stored == 1 && ok;
    }
    return ok;
}

// The part's row, written once its file is, and its parameter rows. *rowStored tells whether the
// part's own row (which names the file) was stored.
bool StoreLeafRow(StoreContext& context, const CContentInfo* info, const std::string& path, bool storeIds,
                  bool* rowStored)
{
    CEMailContent* row = context.message->GetContentPtr();
    row->SetHdrID(context.headerID);
    row->SetType(info->GetTypeText());
    row->SetSubtype(info->GetSubTypeText());
    if (storeIds) {
        row->SetContentid(info->GetID());
        row->SetLocation(info->GetLocation());
    }
    row->SetBase(info->GetBase());
    row->SetEncoding(StoredEncodingName(info->GetEncoding()));
    if (!context.parentHtmlPath.empty()) {
        CharString parent(context.parentHtmlPath.c_str());
        row->SetParentHTMLFile(&parent);
    }
    row->SetData(path.c_str());
    *rowStored = row->DBCreate(context.connection) == 1;
    bool ok = *rowStored && StoreParameters(row, info->GetTypeParams(), false, context.connection) &&
              StoreParameters(row, info->GetDispositionParams(), true, context.connection);
    context.message->ClearContentPtr();
    return ok;
}

bool OutputLeaf(StoreContext& context, CDiscreteContent* leaf, bool storeIds)
{
    if (leaf->GetDecodedSize() == 0)
        return true; // nothing to store
    const CContentInfo* info = leaf->GetContentInfo();
    // A large part was decoded straight into its body file.
    std::string path = leaf->GetBodyFile().empty() ? WriteBodyFile(info, leaf->GetDiscreteContentBuf())
                                                   : leaf->ReleaseBodyFile();
    context.bodyFiles->push_back(path);
    bool rowStored = false;
    bool ok = StoreLeafRow(context, info, path, storeIds, &rowStored);
    if (!rowStored)
        return false;
    if (IsHtmlPart(info)) {
        context.parentHtmlPath = path;
        context.htmlFiles.push_back(path);
    }
    return ok;
}

// A leaf that is a form of a message's text: text (as its type is written, whatever its charset)
// that is not an attachment and has no file name.
bool IsTextForm(const CContentInfo* info)
{
    const std::string type(TextOf(info->GetTypeText()));
    return strcasecmp(type.c_str(), "text") == 0 && info->GetDisposition() != CContentInfo::eAttachment &&
           !info->GetTypeParam(CParameter::eName) && !info->GetDispositionParam(CParameter::eFilename);
}

// The attachments inside an alternative that is not chosen (a multipart): every part that is no
// form of the text, such as those Apple Mail puts between the pieces of its HTML form
// (multipart/mixed of HTML, attachment, HTML). The first part of a multipart/related and the
// parts its page names by Content-ID or Content-Location belong to the page. They are stored as
// the parts of a multipart/mixed are: no parent page, no Content-ID, so that they print.
bool OutputAttachments(StoreContext& context, CMultipartContent* multipart)
{
    DLinkedList* parts = multipart->GetMultipartContentsList();
    const bool related = multipart->GetContentInfo()->GetSubType() == eMimeRelated;
    bool ok = true;
    bool first = true;
    for (unsigned long pos = parts ? parts->GetFirstPos() : 0; pos; pos = parts->GetNextPos(pos)) {
        auto* part = static_cast<CContent*>(parts->GetAtPos(pos));
        const CContentInfo* info = part->GetContentInfo();
        const bool pageRoot = related && first;
        first = false;
        if (auto* inner = dynamic_cast<CMultipartContent*>(part)) {
            ok = OutputAttachments(context, inner) && ok;
            continue;
        }
        if (pageRoot || IsTextForm(info) || (related && (info->GetID() || info->GetLocation())))
            continue;
        const std::string parent = std::exchange(context.parentHtmlPath, std::string());
        ok = OutputContent(context, part, false) && ok;
        context.parentHtmlPath = parent;
    }
    return ok;
}

bool OutputMultipart(StoreContext& context, CMultipartContent* multipart)
{
    const CContentInfo* info = multipart->GetContentInfo();
    if (info->GetSubType() == eMimeAlternative) {
        // The best alternative is the message's text; the others are other forms of it, but
        // what they attach is the message's too.
        CContent* best = multipart->GetBestAlternative();
        bool ok = !best || OutputContent(context, best, false);
        DLinkedList* parts = multipart->GetMultipartContentsList();
        for (unsigned long pos = parts ? parts->GetFirstPos() : 0; pos; pos = parts->GetNextPos(pos)) {
            auto* other = dynamic_cast<CMultipartContent*>(static_cast<CContent*>(parts->GetAtPos(pos)));
            if (other && other != best)
                ok = OutputAttachments(context, other) && ok;
        }
        return ok;
    }
    context.parentHtmlPath.clear();
    const bool related = info->GetSubType() == eMimeRelated;
    const std::size_t htmlBefore = context.htmlFiles.size();
    bool ok = true;
    bool first = true;
    if (DLinkedList* parts = multipart->GetMultipartContentsList()) {
        for (unsigned long pos = parts->GetFirstPos(); pos; pos = parts->GetNextPos(pos)) {
            // Later parts of a related set are named by the first through their IDs.
            ok = OutputContent(context, static_cast<CContent*>(parts->GetAtPos(pos)), related && !first) && ok;
            first = false;
        }
    }
    if (related && context.htmlFiles.size() > htmlBefore)
        HtmlLinkRewriter(context.htmlFiles[htmlBefore], context.headerID, context.connection);
    return ok;
}

bool OutputEmbedded(StoreContext& context, CMessageContent* embedded)
{
    CMessage* inner = embedded->GetEmbeddedMessage();
    if (!inner)
        return true; // beyond the nesting limit: nothing was kept
    // Same message, header row of its own.
    CEMailMessage innerRow(context.message->GetID(), context.message->GetUserID());
    return StoreParsedMessage(context.connection, &innerRow, inner, context.bodyFiles);
}

} // namespace

const char* StoredEncodingName(CContentInfo::eEncoding encoding)
{
    switch (encoding) {
    case CContentInfo::e7bit:
        return "Sevenbit";
    case CContentInfo::eQuotedPrintable:
        return "QuotedPrintable";
    case CContentInfo::eBase64:
        return "BaseSixtyFour";
    case CContentInfo::e8bit:
        return "Eightbit";
    case CContentInfo::eBinary:
        return "Binary";
    default:
        return "Unknown Encoding";
    }
}

std::string WriteBodyFile(const CContentInfo* info, const std::string& bytes)
{
    const std::string path = MakePartBodyFile(info);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        unlink(path.c_str());
        throw MachineFailure("Could not write a decoded part to its body file.");
    }
    return path;
}

bool OutputContent(StoreContext& context, CContent* content, bool storeIds)
{
    const CContentInfo* info = content->GetContentInfo();
    switch (info->GetType()) {
    case eMimeMultipart:
        if (auto* multipart = dynamic_cast<CMultipartContent*>(content))
            return OutputMultipart(context, multipart);
        return true;
    case eMimeMessage:
        if (auto* embedded = dynamic_cast<CMessageContent*>(content)) {
            // message/external-body names its body elsewhere: nothing to store.
            return info->GetSubType() == eMimeExternalBody || OutputEmbedded(context, embedded);
        }
        break; // message/news is a leaf; message/partial stores nothing
    default:
        break;
    }
    if (auto* leaf = dynamic_cast<CDiscreteContent*>(content))
        return OutputLeaf(context, leaf, storeIds);
    return true;
}
