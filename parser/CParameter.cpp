#include "parser/CParameter.h"

#include "charstring/CharString.h"

CParameter::CParameter(eAttribute attribute, CharString* value) : m_attribute(attribute), m_value(value) {}

CParameter::~CParameter()
{
    delete m_value;
}
