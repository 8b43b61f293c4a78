#include "printing/printworker/HeaderBlockText.h"

#include "mailstore/CEMailAddress.h"
#include "mailstore/CEMailHeader.h"
#include "printing/printworker/MessageContext.h"
#include "printing/printworker/TextDecoding.h"

#include <QDateTime>
#include <QLocale>

namespace qv::printworker {

namespace {

std::u16string Decoded(const char* text)
{
    return DecodeHeaderText(text ? text : "");
}

// The user's time format with seconds, without the time zone that Qt's long form adds.
QString TimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.simplified();
}

} // namespace

std::u16string FormatAddress(const std::u16string& name, const std::u16string& address)
{
    if (!name.empty() && !address.empty())
        return name + u" (" + address + u")";
    return name.empty() ? address : name;
}

std::u16string FormatSentDate(long seconds)
{
    if (seconds == 0 || seconds == -1)
        return {};
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    const QLocale locale = QLocale::system();
    const QString text =
        locale.toString(when.date(), QLocale::LongFormat) + u' ' + locale.toString(when.time(), TimeFormat(locale));
    return text.toStdU16String();
}

std::vector<std::u16string> ReadAddresses(CEMailHeader& header, EMailAddressType kind, CDBConnection* connection)
{
    std::vector<std::u16string> list;
    for (CEMailAddress* address = header.DBGetAddress(kind, 1, connection); address;
         address = header.DBGetAddress(kind, 0, connection)) {
        std::u16string text = FormatAddress(Decoded(address->GetNameCStr()), Decoded(address->GetAddressCStr()));
        if (text.empty())
            break;
        list.push_back(std::move(text));
    }
    return list;
}

HeaderBlockText ReadHeaderBlock(CEMailHeader& header, CDBConnection* connection)
{
    HeaderBlockText block;
    block.sent = FormatSentDate(header.DBGetDate(connection));
    block.from = ReadAddresses(header, eAddrFrom, connection);
    block.to = ReadAddresses(header, eAddrTo, connection);
    block.cc = ReadAddresses(header, eAddrCc, connection);
    block.subject = Decoded(header.DBGetSubjectCStr(connection));
    return block;
}

HeaderBlockText CurrentHeaderBlock()
{
    const MessageContext context = CurrentMessage();
    if (!context.header || !context.connection)
        return {};
    return ReadHeaderBlock(*context.header, context.connection);
}

} // namespace qv::printworker
