#pragma once
// The file extension under which a part is stored, and whether the system can print a part of
// its type. The system's file-type table is MimeTypesTable::System().

class CharString;
class CContentInfo;
class MimeTypesTable;

// True for an HTML part: its subtype as written is "html" (in any case). Its enumerators do not
// tell, since a charset that is not in the table turns them into application/octet-stream.
bool IsHtmlPart(const CContentInfo* info);

// The extension (with its dot) for a part:
//   1. the table's first plain extension for the part's "type/subtype" as written;
//   2. else the extension of the part's own name (the type's "name" parameter, then the
//      disposition's "filename"), only when it is plain and the table knows it, or it is ".url";
//      shortcut extensions other than ".url" (".lnk", ".pif", ".scf", ".desktop") never;
//   3. else by the type: ".HTM" for an HTML part, ".PS", ".DOC", ".AU", ".GIF", ".JPEG", ".TXT" (text/plain,
//      message/rfc822, message/news), ".RTF", ".MPEG"; "" for any other.
CharString ExtensionForType(const CContentInfo* info);
CharString ExtensionForType(const CContentInfo* info, const MimeTypesTable& table);

// 1 for a multipart/related, and for a part whose extension is ".txt" or ".url", or whose file
// type the system prints: a type with a print command (mailcap), a type the printing system
// prints itself (PDF, PostScript, plain text, the common image formats), or a page the browser
// shows (HTML); else 0.
int IsPrintableType(const CContentInfo* info);
int IsPrintableType(const CContentInfo* info, const MimeTypesTable& table);
