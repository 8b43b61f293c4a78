-- The Quorvex mail store on PostgreSQL: the same tables and view as sqlite.sql, for a data
-- source on psqlODBC. Change both files together (and mailstore/ColumnLimits.cpp for the widths
-- of VARCHAR columns).
--
-- The database must keep text bytes as they are (header texts are UTF-8, paths and other values
-- the bytes they came as):
-- create it with ENCODING 'SQL_ASCII' (TEMPLATE template0) and give the data source
-- ConnSettings=SET client_encoding TO SQL_ASCII.
--
-- Rules every statement here keeps:
-- - Readers that select "*" take columns by their position: keep the column order.
-- - IDs come from identity sequences without a cache (the default), so they only grow, in the
--   order rows are inserted; MailStore relies on it to read a new row's ID.
-- - Foreign keys with cascading deletes keep a message's rows together.
-- - One statement per line group, each ending in ";" at the end of a line, no ";" elsewhere.

-- Which mail store this is: an ID of its own, made with the database (128 random bits as 32
-- hexadecimal digits), and the relay's count of its starts (mailstore/StoreIdentity.h). A new
-- database is another store wherever it is, and one database is one store whatever name reaches
-- it. A store made before this table gets it, and its ID, at the relay's first start.
-- gen_random_uuid() is in PostgreSQL 13 and later.
CREATE TABLE StoreIdentity (
    ID VARCHAR(64) NOT NULL PRIMARY KEY,
    starts BIGINT NOT NULL DEFAULT 0
);
INSERT INTO StoreIdentity (ID, starts) VALUES (replace(CAST(gen_random_uuid() AS TEXT), '-', ''), 0);

CREATE TABLE "User" (
    ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    logon TEXT NOT NULL DEFAULT ''
);
INSERT INTO "User" (name, logon) VALUES ('Quorvex', '');

-- MessageDateTime is written as 0 by every fetcher. While a message is new (state 1), the parser
-- counts there the parses of it that never ended (the relay killed or crashed meanwhile); while
-- it is chosen for printing (state 3), the print step counts the prints of it that never ended,
-- as a negative number.
CREATE TABLE Message (
    ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    userID INTEGER NOT NULL,
    type INTEGER NOT NULL,
    data VARCHAR(4096) NOT NULL DEFAULT '',
    MessageDateTime BIGINT NOT NULL DEFAULT 0,
    state INTEGER NOT NULL
);
CREATE INDEX Message_user_state ON Message (userID, state);

CREATE TABLE EMailHeader (
    ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    msgID INTEGER NOT NULL REFERENCES Message (ID) ON DELETE CASCADE,
    headerDateTime BIGINT NOT NULL DEFAULT 0,
    subject TEXT DEFAULT '',
    partialfilename VARCHAR(4096) DEFAULT '',
    partialnumber INTEGER NOT NULL DEFAULT 0,
    partialtotal INTEGER NOT NULL DEFAULT 0,
    partialID TEXT DEFAULT '',
    subtype VARCHAR(255) DEFAULT '',
    contentbase TEXT DEFAULT '',
    ContentVector TEXT DEFAULT '',
    ContentProvider TEXT DEFAULT '',
    ContentUnsubscribe TEXT DEFAULT '',
    messageid TEXT DEFAULT '',
    inreplyto TEXT DEFAULT '',
    comment TEXT DEFAULT '',
    encrypted TEXT DEFAULT ''
);
CREATE INDEX EMailHeader_msgID ON EMailHeader (msgID);
CREATE INDEX EMailHeader_partialID ON EMailHeader (partialID);

CREATE TABLE EMailAddress (
    userID INTEGER NOT NULL DEFAULT 0,
    hdrID INTEGER NOT NULL REFERENCES EMailHeader (ID) ON DELETE CASCADE,
    ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    person TEXT DEFAULT '',
    domain TEXT DEFAULT '',
    organization TEXT DEFAULT '',
    address TEXT DEFAULT '',
    name TEXT DEFAULT ''
);
CREATE INDEX EMailAddress_hdrID ON EMailAddress (hdrID);

CREATE TABLE EMailAddressType (
    type INTEGER NOT NULL,
    hdrID INTEGER NOT NULL REFERENCES EMailHeader (ID) ON DELETE CASCADE,
    addressID INTEGER NOT NULL REFERENCES EMailAddress (ID) ON DELETE CASCADE
);
CREATE INDEX EMailAddressType_hdrID ON EMailAddressType (hdrID, type);
CREATE INDEX EMailAddressType_addressID ON EMailAddressType (addressID);

CREATE TABLE EMailReceived (
    ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    hdrID INTEGER NOT NULL REFERENCES EMailHeader (ID) ON DELETE CASCADE,
    via TEXT DEFAULT '',
    "with" TEXT DEFAULT '',
    messageid TEXT DEFAULT '',
    "for" TEXT DEFAULT '',
    datetime BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX EMailReceived_hdrID ON EMailReceived (hdrID);

-- Column 8 (disposition) is neither written nor read by Quorvex; it keeps the positions of the
-- columns after it.
CREATE TABLE EMailContent (
    ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    hdrID INTEGER NOT NULL REFERENCES EMailHeader (ID) ON DELETE CASCADE,
    type VARCHAR(255) DEFAULT '',
    subtype VARCHAR(255) DEFAULT '',
    digest VARCHAR(255) DEFAULT '',
    encoding VARCHAR(255) DEFAULT '',
    contentid TEXT DEFAULT '',
    disposition TEXT DEFAULT '',
    description TEXT DEFAULT '',
    data VARCHAR(4096) DEFAULT '',
    contentlocation TEXT DEFAULT '',
    contentbase TEXT DEFAULT '',
    parentHTMLfile VARCHAR(4096) DEFAULT ''
);
CREATE INDEX EMailContent_hdrID ON EMailContent (hdrID);

CREATE TABLE EMailContentParameter (
    ID INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    contentID INTEGER NOT NULL REFERENCES EMailContent (ID) ON DELETE CASCADE,
    parameterType INTEGER NOT NULL,
    attributeType INTEGER NOT NULL,
    data TEXT DEFAULT ''
);
CREATE INDEX EMailContentParameter_contentID ON EMailContentParameter (contentID);

-- One row per message: the From address (address and display name) and the subject of its
-- first header, "" where the message has no header or no From address. A message with several
-- headers (an attached message has one of its own) or several From addresses gives the first
-- stored.
CREATE VIEW ruleview AS
SELECT m.ID AS message_id,
       COALESCE(a.address, '') AS sender_address,
       COALESCE(a.name, '') AS sender_name,
       COALESCE(h.subject, '') AS subject
FROM Message m
LEFT JOIN EMailHeader h
    ON h.ID = (SELECT MIN(h2.ID) FROM EMailHeader h2 WHERE h2.msgID = m.ID)
LEFT JOIN EMailAddress a
    ON a.ID = (SELECT MIN(t.addressID) FROM EMailAddressType t WHERE t.hdrID = h.ID AND t.type = 2);
