#pragma once
// The optional file "Services.INI" in the current folder: section [General], value ShowHTML
// (an integer, 0 when missing). Non-zero shows the page in a window while it is printed.
// Section and value names are matched without regard to case, as in an initialisation file.

#include <QString>

int ReadShowHtml(const QString& iniPath = QStringLiteral("Services.INI"));
