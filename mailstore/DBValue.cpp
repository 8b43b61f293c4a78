#include "mailstore/DBValue.h"

DBValue::DBValue(const char* text)
{
    if (text) {
        m_kind = Kind::Text;
        m_text = text;
    }
}

DBValue::DBValue(const CharString& text)
{
    if (!text.IsNull()) {
        m_kind = Kind::Text;
        m_text.assign(text.GetSafeBufferPtr(), text.ByteLength());
    }
}
