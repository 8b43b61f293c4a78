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
#include "parser/PartFileTypes.h"

#include <fstream>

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

bool OutputMultipart(StoreContext& context, CMultipartContent* multipart)
{
    const CContentInfo* info = multipart->GetContentInfo();
    if (info->GetSubType() == eMimeAlternative) {
        CContent* best = multipart->GetBestAlternative();
        return !best || OutputContent(context, best, false);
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
