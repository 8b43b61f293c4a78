#pragma once
// The mail of the end-to-end tests, made at test time: the messages of the main road and a
// large message for the fault test. Every text uses LF line ends and ends with one; the mail
// server sends it with CR LF.
//
// The printing instruction of the README's example prints the mail of billing@example.com whose
// subject holds "invoice"; three of the first seven messages match it (the plain text, the one
// with the PDF attachment, and Apple Mail's alternative of the text and of HTML pieces with a PDF
// between them, which prints the text and the PDF). The other four miss it by sender, by
// subject, or both: the HTML message with its inline picture, the Japanese message (its subject
// holds "Invoice" too, but its sender differs) and the two fragments of a message/partial set
// made by mpack.
//
// Two more carry header texts in other charsets than ASCII: a UTF-8 subject that the second
// instruction (NonAsciiInstruction, a subject keyword with a non-ASCII letter) chooses, and a
// Latin-1 subject from billing@example.com that holds "invoice". The last two are told apart by
// what they say: a Latin-1 body holding "KÖLN" that the third instruction (a body keyword)
// chooses, and mail whose subject holds "invoice" from a stranger whose display name, "e", is in
// the README's sender text, which nothing chooses. Two more are chosen by instructions beyond
// ASCII: a UTF-16 body whose "KÖLN" comes after a lone surrogate, by the body keyword, and
// mail from 山田太郎, by the fourth instruction, whose sender text holds the name before a
// full-width bracket.

#include <string>
#include <vector>

namespace mainroad {

struct TestMail {
    std::string label;
    std::string text;
    // The print jobs of a printed message, each as texts that its pages show: the text part with
    // the header block, and for the PDF message the attachment.
    std::vector<std::vector<std::string>> printedJobs;
    // Chosen by the printing instruction.
    bool Printed() const { return !printedJobs.empty(); }
    // A text found only in this message, so that printed pages can be told apart from those of
    // other runs.
    std::string marker;
    // What the store keeps of it, as StoredSummary (StoreRows.h) shows it; empty when a test does
    // not look.
    std::string stored;
};

// The main road's messages; tag makes their markers unique to this run. Empty with *why set
// when mpack fails.
std::vector<TestMail> MainRoadMail(const std::string& tag, std::string* why);

// Mail as other mailers write it, each message with what the store keeps of it: a header that
// begins with a blank line, multiparts without delimiter lines or without their close
// delimiter, a charset parameter on a multipart, display names with a period, quoted strings
// with runs of spaces, a two-digit year of the last century, Content-Type and
// Content-Disposition fields with syntax errors, a header without the empty line after it, an
// attached message in base64, parts of types the parser does not know (or of a type without a
// subtype), a uuencoded attachment, an alternative whose last delimiter begins an empty part, a
// bounce from an empty address, a UTF-8 file name cut in a character, an unquoted boundary of
// 816 characters, senders with periods out of place in the local part, without angle brackets
// after the name or with an angle bracket not closed, a multipart with only its close delimiter,
// an alternative whose last part is a blank line, an asctime date and a uuencoded line of only
// its count; empty encoded words, Outlook's charset label for Korean, half-width katakana in
// ISO-2022-JP, a uuencoded line whose trailing spaces were stripped, a time of twelve hours, a
// header line that is no field among the fields, an initial before a bare address. None of them
// is printed.
std::vector<TestMail> IrregularMail(const std::string& tag);

// The second to fourth printing instructions (Rule0001 to Rule0003, after the README's), as
// .reg text: the subject holds "köln", ignoring case; a text part holds "köln", ignoring case;
// the sender is "山田太郎（営業部）".
std::string NonAsciiInstruction();

// A plain text message of about kilobytes KB.
TestMail LargeMail(const std::string& tag, int kilobytes);
// A short plain text message.
TestMail ShortMail(const std::string& tag, int number);

// The message as the mail program receives it from the relay: as sent, with "PRN: " in front
// of the subject of a printed one.
std::string AsDelivered(const TestMail& mail);

} // namespace mainroad
