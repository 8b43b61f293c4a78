#pragma once
// CQuotedPathEdit: an edit field for a path that gives its text back without surrounding
// double quotes (a path typed or pasted as "C:\Program Files\x.exe").

#include <QLineEdit>

#include <string>

class CQuotedPathEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // The text into buffer (size bytes, always terminated; longer texts are cut). A text of at
    // least two characters that starts and ends with a double quote loses those two quotes.
    // Returns the length copied.
    int GetText(char* buffer, int size) const;
    // The text with every leading and every trailing double quote removed.
    std::string GetText() const;
};
