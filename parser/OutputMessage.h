#pragma once
// Storing a parsed message in the mail store: one EMailHeader row for the message (and one for
// every message embedded in it), its addresses, one EMailContent row with its parameter rows
// for every stored part, and the decoded bytes of every stored part as a file in the Body
// folder. Then the message moves on: to state 2 (parsed) when everything was stored, once its
// part files are on the disk (ParsedBatch); else to state 4, so that it still reaches the user's
// mail program.
//
// Which parts are stored: every leaf part (application, audio, image, text, video,
// message/news) that has data; of a multipart/alternative only the best alternative; the parts
// of an embedded message under that message's own header row. message/partial and
// message/external-body bodies and types the parser does not know store nothing. Parts that
// follow the first part of a multipart/related also keep their Content-ID and
// Content-Location, and record the HTML part stored before them as their parent HTML file;
// after a multipart/related, the first HTML part stored within it has its picture links
// rewritten (HtmlLinkRewriter).
//
// A message is stored whole or not at all: its rows are one transaction (or, inside a transaction
// of the caller's, one savepoint of it), and when a step fails the rows are rolled back and the
// body files written for it removed. A body
// file that cannot be made or written, and a store that cannot take the rows now (a transaction
// that cannot begin or commit, a database busy past its time-out, full, or unreachable), are
// failures of the machine, not of the message: then MachineFailure is thrown and the message
// stays new (state 1) for the next transaction. Only a message whose own rows are refused goes
// to state 4.

class CDBConnection;
class CEMailMessage;
class CMessage;
class ParsedBatch;

// 1 when the message was stored (added to batch, which sets state 2), 0 when not: state 4, or
// untouched when the parsed message lacks its header or body. Throws MachineFailure (see above).
int OutputMessage(CDBConnection* connection, CEMailMessage* message, CMessage* parsed, ParsedBatch* batch);
