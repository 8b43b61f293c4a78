#pragma once
// Which way a part is printed. The MIME type decides, through this fixed table: nothing in the
// mail (a file name, an extension, a shortcut's target) chooses a program, and no file-type
// association of the system is read or changed.
//
//   text/html, application/xhtml+xml       HtmlPrinter, the stored file
//   Internet shortcut types (application/x-mswinurl, ...)
//                                          HtmlPrinter, the shortcut's http or https page
//   text/* (any other), message/news      the text page printer
//   application/pdf                       the printer, as it is
//   application/postscript                the print system (CUPS), which converts it
//   image/* that can be read              the printer, as a PDF page
//   anything else                         a mailcap "print" command for the type, if any
//                                          (MailcapPrintCommand.h), else the notice page

#include "printing/printworker/PrintPart.h"

namespace qv::printworker {

enum class PartRoute { Text, Html, InternetShortcut, Pdf, PostScript, Image, Other };

PartRoute RouteForPart(const PrintPart& part);

} // namespace qv::printworker
