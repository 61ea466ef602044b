#pragma once
// Opening a print job: the list emptied, the page laid out, and the first page
// started with the report's page header, which automatic page breaks repeat.
//
// A failure of any step reaches the caller as a PrintError with the same
// number, its description prefixed "Errore! -Errore in Public generato da "
// and the procedure's name; the steps before it keep their effect.
#include <QString>

// The maker's lines at the top of every report page.
extern const QString ReportHeaderIdentification;  // left: firm name and slogan
extern const QString ReportHeaderWebAddress;      // right

// Empties the print list.
void InitPrinterNew();
// Empties the list; margins 2 cm left and right, 1 cm at the bottom, the body
// starting at 0.7 cm; header on automatic new pages; automatic page breaks;
// an A4 page on a fresh preview at 100 %.
void SetPrinter();
// Starts page 1 with the header and keeps the header for later pages; the
// current font name becomes "Arial".
void PrintIntestazione();
