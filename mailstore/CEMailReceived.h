#pragma once
// CEMailReceived: the record of the table EMailReceived (ID, hdrID, via, with, messageid, for,
// datetime). The table is part of the schema; Quorvex neither reads nor writes it, so the
// record holds nothing yet.

#include "mailstore/CDBBase.h"

class CEMailReceived : public CDBBase {
public:
    CEMailReceived() = default;
    ~CEMailReceived() = default;
};
