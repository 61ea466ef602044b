#pragma once
// The page-description print engine. A report is not drawn: its code calls the
// emitters below, which append keyword and argument entries to the print list
// (one entry per keyword, then one per argument). The preview window draws one
// page of the list at a time and the printer renderer prints a range of its
// pages; both read the same list.
//
// Measures that the emitters take are centimetres, with y growing downwards
// from the page's top left corner; the list holds page units of 1/567 cm (the
// twip) and font sizes in points. Numbers in the list are the general decimal
// text of the value in the user's locale (85.05 or 85,05); readers take both.
//
// Entries of a text item, always 16 in this order: "#fontname", name,
// "#fontsize", size, "#fontbold", bold, "#fontitalic", italic,
// "#fontunderline", underline, "#y", y, "#x", x, then "#txt_l", "#txt_r" or
// "#txt_c" and the text. A box item has 11: "#fill", style, "#color", colour,
// "#line", x1, y1, x2, y2, an empty colour text and "B". A page runs from a
// "#startpage" to the next "#endpage".
//
// Everything runs on the user-interface thread. The engine's state is global
// to the program: the report code sets the current font and position directly.
#include <QString>
#include <stdexcept>
#include <vector>

// A failure of the print engine, with a number and a readable description.
class PrintError : public std::runtime_error
{
public:
    PrintError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Raised when an entry would not fit: the list keeps what it had.
constexpr int PrintListFullError = 9;

// The entries of the print list, used from index 1 (index 0 stays empty).
class PrintListArray
{
public:
    static constexpr qint32 Capacity = 1000000;
    // The entry stored at index; empty for one never stored.
    QString at(qint32 index) const;
    // Stores at 1..Capacity; a PrintError for any other index.
    void store(qint32 index, const QString &text);

private:
    std::vector<QString> m_entries;
};

// ---- Engine state ----
extern PrintListArray PrintList;
extern qint32 PrintListCount;         // entries in use
extern float PrintCurrentX;           // current print position, cm
extern float PrintCurrentY;
extern QString PrintFontName;         // current font
extern qint16 PrintFontSize;          // points
extern bool PrintFontBold;
extern bool PrintFontItalic;
extern bool PrintFontUnderline;
extern bool PrintAutoPageBreak;       // AdvanceLines breaks pages
extern bool PrintHeaderOnNewPage;     // automatic page breaks repeat the header
extern QString PrintHeaderLeft;       // the header of automatically started pages
extern QString PrintHeaderRight;
extern float PrintFirstLineY;         // cm
extern float PrintBottomMargin;
extern float PrintLeftMargin;
extern float PrintRightMargin;
extern float PrintPageWidth;          // page size, cm
extern float PrintPageHeight;
extern float PrintPreviewScale;       // screen twips per page unit of the preview surface
extern QString PrintWorkFolder;       // folder of the engine's temporary files, with a trailing '/'
extern QString PrintDocumentFile;
extern QString PrintStartFolder;
extern bool PrintCancelled;           // printing stops at the next page boundary

// ---- The list and its pages ----
// Appends one entry; a PrintError (PrintListFullError) when the list is full.
void AppendPrintEntry(const QString &text);
// Page 21 x 29.7 cm, no entries, the engine's temporary files deleted, the
// preview window closed.
void ResetPrintList();
void StartPage();
void StartPageWithHeader(const QString &leftText, const QString &rightText);
// Appends "#endpage" and lists the pages in the preview's page selector.
void EndPage();
void RebuildPageList();

// ---- Measures of the current page set-up, cm ----
float GetPageWidth();
// Height of a line of the preview surface's current font, to a tenth of a cm.
float GetLineHeight();

// ---- Emitters ----
// x or y of exactly -1 take the current position, an empty font name the
// current font, size -1 the current size, bold -2 the current bold. After a
// text the current x lies one text width (to a tenth of a cm) beyond x.
void PrintTextLeft(const QString &text, float x = -1, float y = -1, const QString &fontName = QString(),
                   qint16 size = -1, qint16 bold = -2);
void PrintTextRight(const QString &text, float x = -1, float y = -1, const QString &fontName = QString(),
                    qint16 size = -1, qint16 bold = -2);
// x is the centre; a text whose left edge would fall left of the page appends
// nothing and changes nothing.
void PrintTextCentered(const QString &text, float x = -1, float y = -1, const QString &fontName = QString(),
                       qint16 size = -1, qint16 bold = -2);
void ApplyTextFont(float x, float y, const QString &text, const QString &fontName, qint16 size, qint16 bold);
// Moves down by whole or partial lines of the current font; resetX non-zero
// puts x back to 2 cm. Breaks the page when automatic page breaks are on.
void AdvanceLines(float lines, qint16 resetX);
// Ends the page and starts the next (with the stored header when that is on)
// when y lies below the bottom margin; y then becomes the first line's y.
void CheckPageBreak(float &y);
// A framed box painted with the fill; colour 0x00BBGGRR, style 0 solid, 1 transparent.
void PrintRectangle(float x1, float y1, float x2, float y2, qint32 fillColor, qint16 fillStyle);
void PrintFrameBox(float x1, float y1, float x2, float y2);

// ---- A job ----
// Empties the list and sets the job up (A4, margins, header on new pages,
// automatic page breaks); opens the preview window. Failures are ignored.
void BeginPrinting();
// Closes the last page, lists the pages in the preview and shows the first.
void EndPrinting();

// ---- Renderers ----
enum class PrintResult {
    Done,       // the range was printed (or held no page)
    Cancelled,  // stopped by PrintCancelled; the pages drawn so far came out
    Failed,     // the printer could not be started; the operator was told
    Busy,       // another print was running; nothing was done
};

// Draws the page selected in the preview's page selector on its surface, the
// surface placed at the scroll offsets (screen twips); right and bottom are
// not used.
void RenderPreviewPage(float scrollX, float scrollY, float right, float bottom);
// Prints pages fromPage to toPage (from 1) on the current printer, showing the
// progress on the range dialog. Callers set PrintCancelled to false first.
PrintResult RenderToPrinter(qint16 fromPage, qint16 toPage);

// ---- Page set-up of the preview surface ----
void SetPageA4();  // 21 x 29.7 cm
void SetPageA3();  // 29.7 x 42 cm
void SetPageB5();  // 15 x 21 cm
void ApplyPreviewZoom();
void UpdatePageLabels();
void UpdatePrintProgress(qint16 fromPage, qint16 toPage, qint16 page);

// The number at the start of the text, with "," read as the decimal point;
// 0 when there is none.
double ParsePrintNumber(const QString &text);
bool PrintFileExists(const QString &path);
