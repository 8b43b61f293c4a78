#include "parser/CMessage.h"

#include "charstring/CharString.h"
#include "parser/CContent.h"
#include "parser/CHeader.h"
#include "parser/ParserText.h"

CMessage::CMessage(CHeader* header, CContent* content, CharString* name)
    : m_header(header), m_content(content), m_name(name)
{
}

CMessage::~CMessage()
{
    delete m_header;
    delete m_content;
    delete m_name;
}

void CMessage::CheckForExtraHTMLSection()
{
    if (!m_content)
        return;
    std::string_view mailer = m_header ? TextOf(m_header->GetHeaderXMailer()) : std::string_view();
    m_content->CheckForExtraHTMLSection(mailer.starts_with("Mozilla") ? 1 : 0);
}
