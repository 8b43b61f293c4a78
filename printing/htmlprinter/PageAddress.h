#pragma once
// The address HtmlPrinter prints, as its command line gives it, and what the page may load.

#include <QString>
#include <QStringList>
#include <QUrl>

struct PageAddress {
    enum class Kind {
        None,       // no address at all
        StoredFile, // "file://" and a local file
        Web,        // an http or https page
        Refused,    // anything else
    };
    Kind kind = Kind::None;
    QString text; // the address as given
    QUrl url;     // what the browser loads
    // StoredFile: the canonical path of the file and of its folder, whose files the page may
    // load. Both empty when the file does not exist.
    QString filePath;
    QString folder;
};

// The command-line tail: every argument after the program name, joined with blanks.
QString CommandLineTail(int argc, char** argv);

// Classifies an address (see HtmlPrinterLaunch.h for the forms).
PageAddress ParsePageAddress(const QString& address);
