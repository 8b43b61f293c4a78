#pragma once
// CParameter: one MIME parameter (attribute = value) of a Content-Type or Content-Disposition.
// Owns its value.

class CharString;

class CParameter {
public:
    enum eAttribute {
        eType = 0,
        ePadding = 1,
        eId = 2,
        eNumber = 3,
        eTotal = 4,
        eAccessType = 5,
        eExpiration = 6,
        eSize = 7,
        ePermission = 8,
        eName = 9,
        eSite = 10,
        eDir = 11,
        eMode = 12,
        eServer = 13,
        eSubject = 14,
        eBoundary = 15,
        eCharset = 16,
        eFilename = 17,
        eUnknownAttribute = 18,
    };

    // Takes over value.
    explicit CParameter(eAttribute attribute = eUnknownAttribute, CharString* value = nullptr);
    virtual ~CParameter();
    CParameter(const CParameter&) = delete;
    CParameter& operator=(const CParameter&) = delete;

    eAttribute GetAttribute() const { return m_attribute; }
    // Null when the parameter has no value. Valid while the parameter lives.
    CharString* GetValue() const { return m_value; }

    // Names ignore case; an unknown name gives eUnknownAttribute ("UnknownAttribute").
    static eAttribute AttributeFromName(const char* name);
    static const char* AttributeName(eAttribute attribute);

private:
    eAttribute m_attribute;
    CharString* m_value;
};
