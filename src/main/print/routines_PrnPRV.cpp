/*
 * Records a report as a flat list of text entries and replays it on the preview or the printer.
 * The emitters turn centimetres into list units and append keywords with their arguments, moving a
 * shared cursor and current font as they go. ListWalker reads the list back and sends drawing
 * calls to a PrintTarget, while its two subclasses choose the pages. Measuring text and page size
 * goes through the preview's surface, so emitting a report loads that window. A job runs
 * BeginPrinting, a page start, the emitters, then EndPrinting, which closes the last page and
 * draws the preview.
 */
#include "routines_PrnPRV.h"
#include "PrintSurface.h"
#include "Printers.h"
#include "Routs.h"
#include "PrnPrn.h"
#include "PrnPrv.h"
#include "PrintWindows.h"

#include "LocaleNumber.h"
#include "PageFont.h"
#include "Twips.h"
#include "Ui.h"
#include "Wait.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <cmath>
#include <cstdio>

// ---- Engine state ----
PrintListArray PrintList;
// Entries in use, numbered from 1. A reset sets this to 0 and leaves the old texts stored, so
// readers must stop at this count.
qint32 PrintListCount = 0;
// The cursor, in centimetres from the page's top left corner. An emitter given -1 for x or y
// starts here, and each text printed moves it.
float PrintCurrentX = 0;
float PrintCurrentY = 0;
// The current font. It stands in for an empty name, a size of -1 or a bold of -2, and
// ApplyTextFont overwrites name, size and bold with what was last printed.
QString PrintFontName;
qint16 PrintFontSize = 0;
bool PrintFontBold = false;
bool PrintFontItalic = false;
bool PrintFontUnderline = false;
bool PrintAutoPageBreak = false;
bool PrintHeaderOnNewPage = false;
QString PrintHeaderLeft;
QString PrintHeaderRight;
// The y, in centimetres, at which the body starts after a header or an automatic page break.
float PrintFirstLineY = 0;
float PrintBottomMargin = 0;
float PrintLeftMargin = 0;
float PrintRightMargin = 0;
float PrintPageWidth = 0;
float PrintPageHeight = 0;
// Height of the surface over the height of the page in list units, 0.5 for A4 at 50 %. The preview
// multiplies font sizes by it.
float PrintPreviewScale = 0;
// ResetPrintList deletes the _$$_*.TMP files in this folder; when it is empty the current
// directory is taken.
QString PrintWorkFolder;
QString PrintDocumentFile;
QString PrintStartFolder;
// PrinterWalker looks at this at page starts and page ends, so a page under way is drawn to its
// end before a cancel takes effect.
bool PrintCancelled = false;

namespace {

// List units per centimetre: an A4 width of 21 cm becomes 11907.
constexpr float UnitsPerCm = 567.0f;

// The keywords of the list and how many argument entries follow each.
int argumentCount(const QString &entry)
{
    // A keyword added here also needs a branch in ListWalker::run. The count must match what the
    // emitters append, or the walk takes an argument for a keyword.
    struct Keyword { const char *name; int arguments; };
    static constexpr Keyword kKeywords[] = {
        {"#startpage", 0}, {"#endpage", 0},       {"#fontname", 1}, {"#fontsize", 1},
        {"#fontbold", 1},  {"#fontitalic", 1},    {"#fontunderline", 1},
        {"#y", 1},         {"#x", 1},             {"#txt_l", 1},    {"#txt_r", 1},
        {"#txt_c", 1},     {"#fill", 1},          {"#color", 1},    {"#line", 6},
        {"#img", 5},
    };
    // -1 marks an entry that is no keyword, unlike 0, a keyword without arguments. Callers must
    // not add the -1 to their index.
    if (!entry.startsWith(QLatin1Char('#')))
        return -1;
    for (const Keyword &k : kKeywords)
        if (entry == QLatin1String(k.name))
            return k.arguments;
    return -1;
}

// An argument entry of a keyword; empty past the entries in use.
QString argumentAt(qint32 index)
{
    // Storage past the count can still hold entries of an earlier, longer list, so a keyword cut
    // short at the end gets empty arguments and not old ones.
    return index <= PrintListCount ? PrintList.at(index) : QString();
}

// The general text of a single-precision number as the list holds it: up to
// seven significant digits in ASCII, the user's decimal separator when it is
// "." or "," (else "."), no grouping, so that the renderers read it back in
// any locale.
QString numberText(float value)
{
    return platform::fileNumber(static_cast<double>(value), 'g', 7);
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

float roundToTenth(double value)
{
    // Halves go to the even neighbour under the default rounding mode: 0.25 gives 2.5, then 2, so
    // 0.2.
    return static_cast<float>(std::nearbyint(value * 10.0) / 10.0);
}

// The tenth at or after the value: a text that continues a line starts where
// the one before it has ended, never inside it (a millionth of slack keeps
// an exact tenth, as a float gives it back, where it is).
float upToTenth(double value)
{
    // 1.23 gives 12.3, then 13, so 1.3. A float 1.2 reads back slightly above 1.2; without the
    // slack it would become 1.3.
    return static_cast<float>(std::ceil(value * 10.0 - 1e-6) / 10.0);
}

qint32 wholeNumber(double value)
{
    const double r = std::nearbyint(value);
    // Written as a negated range test so that NaN, for which every comparison is false, also
    // yields 0 instead of reaching an undefined cast.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return 0;
    return static_cast<qint32>(r);
}

// The number at the start of the text, as the list's readers take it: blanks
// are skipped, then an optional sign, digits with one decimal point and an
// exponent; 0 when there is none.
double leadingNumber(const QString &text)
{
    // For example "1 200,5" gives 1200: the blank is skipped and the comma ends the number. A "d"
    // counts as an exponent mark like "e".
    QByteArray digits;
    bool point = false, exponent = false, any = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        const char a = c.toLatin1();
        const char last = digits.isEmpty() ? '\0' : digits.back();
        if (a >= '0' && a <= '9') {
            digits.append(a);
            any = true;
        } else if ((a == '+' || a == '-') && (digits.isEmpty() || last == 'e')) {
            digits.append(a);
        } else if (a == '.' && !point && !exponent) {
            digits.append(a);
            point = true;
        } else if ((a == 'e' || a == 'E' || a == 'd' || a == 'D') && any && !exponent) {
            digits.append('e');
            exponent = true;
        } else {
            break;
        }
    }
    while (!digits.isEmpty() && (digits.back() == 'e' || digits.back() == '+' || digits.back() == '-'))
        digits.chop(1);
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

PrnPrv *preview()
{
    // Loads the window when there is none, so a call made after an Unload brings up a new one.
    // Code that must not do that uses PrnPrv::existing.
    return PrnPrv::instance();
}

PrintSurface *surface()
{
    return preview()->Prv();
}

// The hourglass on a window for the life of the scope (the window may close
// meanwhile).
class WaitPointer
{
public:
    explicit WaitPointer(QWidget *w) : m_window(w)
    {
        if (w)
            w->setCursor(Qt::WaitCursor);
    }
    ~WaitPointer()
    {
        if (m_window)
            m_window->unsetCursor();
    }

private:
    // Becomes null when the window is deleted, so the destructor does not touch a window that has
    // gone.
    QPointer<QWidget> m_window;
};

void requireRoom(qint32 entries)
{
    // Checked for a whole item before its first entry, so that a full list refuses the item
    // entirely and never ends in the middle of one. The limit is subtracted from the capacity so
    // that the sum cannot overflow.
    if (PrintListCount < 0 || PrintListCount > PrintListArray::Capacity - entries)
        throw PrintError(PrintListFullError,
                         QStringLiteral("The print list is full: a report can hold at most %1 entries.")
                             .arg(PrintListArray::Capacity));
}

// Here x is already in list units while y is still in centimetres, because centred text works out
// its x in list units.
void appendTextItem(const QString &keyword, const QString &text, float x, float y, const QString &fontName,
                    qint16 size, qint16 bold)
{
    // Eight keywords with one argument each. Every text carries its full font and position, so a
    // page can be drawn without having read the pages before it.
    requireRoom(16);
    AppendPrintEntry(QStringLiteral("#fontname"));
    AppendPrintEntry(fontName);
    AppendPrintEntry(QStringLiteral("#fontsize"));
    AppendPrintEntry(QString::number(size));
    AppendPrintEntry(QStringLiteral("#fontbold"));
    AppendPrintEntry(QString::number(bold));
    AppendPrintEntry(QStringLiteral("#fontitalic"));
    AppendPrintEntry(flagText(PrintFontItalic));
    AppendPrintEntry(QStringLiteral("#fontunderline"));
    AppendPrintEntry(flagText(PrintFontUnderline));
    AppendPrintEntry(QStringLiteral("#y"));
    AppendPrintEntry(numberText(y * UnitsPerCm));
    AppendPrintEntry(QStringLiteral("#x"));
    AppendPrintEntry(numberText(x));
    AppendPrintEntry(keyword);
    AppendPrintEntry(text);
}

void appendBoxItem(const QString &fillStyle, const QString &fillColor, float x1, float y1, float x2, float y2)
{
    // Two entries each for fill and colour, and seven for the line with its six arguments.
    requireRoom(11);
    AppendPrintEntry(QStringLiteral("#fill"));
    AppendPrintEntry(fillStyle);
    AppendPrintEntry(QStringLiteral("#color"));
    AppendPrintEntry(fillColor);
    AppendPrintEntry(QStringLiteral("#line"));
    AppendPrintEntry(numberText(x1 * UnitsPerCm));
    AppendPrintEntry(numberText(y1 * UnitsPerCm));
    AppendPrintEntry(numberText(x2 * UnitsPerCm));
    AppendPrintEntry(numberText(y2 * UnitsPerCm));
    // The empty entry is the line's own colour; being empty, it lets the "B" after it select
    // drawBox, which uses the fill set just before.
    AppendPrintEntry(QString());
    AppendPrintEntry(QStringLiteral("B"));
}

void resolveDefaults(float &x, float &y, QString &fontName, qint16 &size, qint16 &bold)
{
    // The markers are compared exactly, so -1 cannot be used as a real coordinate. They must be
    // resolved before x is multiplied into list units.
    if (x == -1.0f)
        x = PrintCurrentX;
    if (y == -1.0f)
        y = PrintCurrentY;
    if (fontName.isEmpty())
        fontName = PrintFontName;
    if (size == -1)
        size = PrintFontSize;
    if (bold == -2)
        bold = PrintFontBold ? 1 : 0;
}

void emitText(const QString &keyword, const QString &text, float x, float y, QString fontName, qint16 size,
              qint16 bold)
{
    resolveDefaults(x, y, fontName, size, bold);
    // The item is appended first: if the list is full this throws, and cursor and font stay as
    // they were.
    appendTextItem(keyword, text, x * UnitsPerCm, y, fontName, size, bold);
    ApplyTextFont(x, y, text, fontName, size, bold);
}

// ---- The walk shared by both renderers ----

// Reads the list from its first entry and hands what lies on the pages being
// drawn to a target. Subclasses decide which pages those are and when the walk
// ends.
class ListWalker
{
public:
    ListWalker(PrintTarget &target, double fontFactor) : m_target(target), m_fontFactor(fontFactor) {}
    virtual ~ListWalker() = default;

    void run()
    {
        // These last for the whole walk; each text item sets both before it prints.
        double x = 0, y = 0;
        // The list may change while a printer walk lets events run: every
        // entry is read by index, afresh.
        for (qint32 i = 1; i <= PrintListCount; ++i) {
            const QString keyword = PrintList.at(i);
            const int arguments = argumentCount(keyword);
            if (arguments < 0)
                continue;
            QStringList a;
            for (int n = 1; n <= arguments; ++n)
                a.append(argumentAt(i + n));
            // Steps over the arguments, so a printed text such as "#endpage" is never taken for a
            // keyword. The loop's own increment then reaches the next entry.
            i += arguments;

            if (keyword == QLatin1String("#startpage")) {
                if (!startPage())
                    return;
                continue;
            }
            if (keyword == QLatin1String("#endpage")) {
                if (!endPage())
                    return;
                continue;
            }
            if (keyword == QLatin1String("#img")) {
                // The picture is loaded on every page, drawn or not; a file that
                // is missing draws nothing rather than an earlier picture.
                m_picture = PrintFileExists(a[0]) ? QImage(a[0]) : QImage();
                if (onPage() && !m_picture.isNull())
                    m_target.paintPicture(m_picture, QRectF(ParsePrintNumber(a[1]), ParsePrintNumber(a[2]),
                                                            ParsePrintNumber(a[3]), ParsePrintNumber(a[4])));
                continue;
            }
            // Font and position entries of other pages are dropped as well, so a page must set
            // whatever it needs itself.
            if (!onPage())
                continue;
            if (keyword == QLatin1String("#fontname")) {
                m_target.setFontName(a[0]);
            } else if (keyword == QLatin1String("#fontsize")) {
                m_target.setFontSize(ParsePrintNumber(a[0]) * m_fontFactor);
            } else if (keyword == QLatin1String("#fontbold")) {
                m_target.setFontBold(a[0] != QLatin1String("0"));
            } else if (keyword == QLatin1String("#fontitalic")) {
                m_target.setFontItalic(a[0] != QLatin1String("0"));
            } else if (keyword == QLatin1String("#fontunderline")) {
                m_target.setFontUnderline(a[0] != QLatin1String("0"));
            } else if (keyword == QLatin1String("#x")) {
                x = ParsePrintNumber(a[0]);
            } else if (keyword == QLatin1String("#y")) {
                y = ParsePrintNumber(a[0]);
            } else if (keyword == QLatin1String("#txt_r")) {
                // The recorded x is the right edge. It becomes the left edge here, at replay,
                // because the width depends on the target's font.
                x -= m_target.textWidth(a[0]);
                m_target.printText(x, y, a[0]);
            } else if (keyword.startsWith(QLatin1String("#txt_"))) {
                m_target.printText(x, y, a[0]);
            } else if (keyword == QLatin1String("#fill")) {
                // Fill numbers are read without turning a comma into a point.
                m_target.setFillStyle(wholeNumber(leadingNumber(a[0])));
            } else if (keyword == QLatin1String("#color")) {
                m_target.setFillColor(static_cast<widgets::OleColor>(wholeNumber(leadingNumber(a[0]))));
            } else if (keyword == QLatin1String("#line")) {
                const QPointF p1(ParsePrintNumber(a[0]), ParsePrintNumber(a[1]));
                const QPointF p2(ParsePrintNumber(a[2]), ParsePrintNumber(a[3]));
                const QString &colour = a[4];
                const QString &box = a[5];
                // A colour takes precedence over the box mark; with neither, the two points are
                // the ends of a plain line.
                if (!colour.isEmpty())
                    m_target.fillBox(QRectF(p1, p2),
                                     static_cast<widgets::OleColor>(wholeNumber(ParsePrintNumber(colour))));
                else if (!box.isEmpty())
                    m_target.drawBox(QRectF(p1, p2));
                else
                    m_target.drawLine(QLineF(p1, p2));
            }
        }
    }

protected:
    virtual bool startPage() = 0;  // false ends the walk
    virtual bool endPage() = 0;
    virtual bool onPage() const = 0;

    PrintTarget &m_target;

private:
    double m_fontFactor;
    QImage m_picture;
};

// The preview draws the one page it was asked for and stops at its end.
class PreviewWalker : public ListWalker
{
public:
    // The preview scales font sizes by PrintPreviewScale: size 8 at a scale of 0.5 is set as 4.
    PreviewWalker(PrintTarget &target, qint32 wanted) : ListWalker(target, PrintPreviewScale), m_wanted(wanted) {}

protected:
    bool startPage() override
    {
        ++m_page;
        return true;
    }
    // Returning false at the wanted page's end spares the walk the rest of the list.
    bool endPage() override { return m_page != m_wanted; }
    bool onPage() const override { return m_page == m_wanted; }

private:
    qint32 m_wanted;
    qint32 m_page = 0;
};

// The printer's page surface. The document starts with the first output and
// a PDF file is written beside its final name and renamed into place at the
// end, so that an interrupted print never leaves half a file under that name.
class PrinterOutput : public PrintTarget
{
public:
    explicit PrinterOutput(const PrinterSetup &setup) : m_setup(setup) {}

    void printText(double x, double y, const QString &text) override
    {
        if (!started())
            return;
        const QFont font = currentFont();
        m_painter.setFont(font);
        m_painter.setPen(QPen(Qt::black, 0));
        // drawText places the baseline, while the list's y is the top of the text, so the ascent
        // is added.
        m_painter.drawText(QPointF(x, y + pagefont::ascent(font)), text);
    }
    void drawLine(const QLineF &line) override
    {
        if (!started())
            return;
        m_painter.setPen(QPen(Qt::black, 0));
        m_painter.drawLine(line);
    }
    void drawBox(const QRectF &box) override
    {
        if (!started())
            return;
        m_painter.setPen(QPen(Qt::black, 0));
        m_painter.setBrush(fillBrush(fillStyle(), fillColor()));
        m_painter.drawRect(box.normalized());
    }
    void fillBox(const QRectF &box, widgets::OleColor colour) override
    {
        if (started())
            m_painter.fillRect(box.normalized(), widgets::toQColor(colour));
    }
    void paintPicture(const QImage &picture, const QRectF &place) override
    {
        if (started())
            m_painter.drawImage(place, picture);
    }
    void newPage()
    {
        if (started())
            m_printer.newPage();
    }

    // Ends the document; false when the printer or the file failed.
    bool finish()
    {
        // Nothing was drawn and no page was advanced, so no document was opened and there is
        // nothing to close or rename.
        if (!m_started)
            return true;
        if (!m_ok)
            return false;
        // The painter must end first: that completes the PDF, which may be renamed only after it
        // is whole.
        m_painter.end();
        if (m_setup.pdf) {
            const QByteArray from = QFile::encodeName(m_partFile);
            const QByteArray to = QFile::encodeName(m_setup.outputFile);
            if (std::rename(from.constData(), to.constData()) != 0) {
                QFile::remove(m_partFile);
                return false;
            }
        }
        return true;
    }

    QString failureText() const
    {
        if (m_setup.pdf && m_setup.outputFile.isEmpty())
            return QStringLiteral("There is no printer to print on. Choose a printer, or a PDF file to print "
                                  "to, with the printer settings.");
        if (m_setup.pdf)
            return QStringLiteral("The PDF file \"%1\" could not be written.").arg(m_setup.outputFile);
        return QStringLiteral("The printer \"%1\" could not be started.").arg(m_setup.deviceName);
    }

private:
    bool started()
    {
        // The first call opens the document and later calls return its result, so after a failed
        // start the remaining output is skipped and finish reports it once.
        if (m_started)
            return m_ok;
        m_started = true;
        PrinterSetup setup = m_setup;
        if (setup.pdf && !setup.outputFile.isEmpty()) {
            const QFileInfo target(setup.outputFile);
            // The temporary file sits in the target's own folder, so the rename stays within one
            // file system. "report.pdf" is written as ".report.pdf.part".
            m_partFile = target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part"));
            setup.outputFile = m_partFile;
        }
        m_printer.setDocName(QStringLiteral("Corvanta"));
        m_ok = Printers::configure(m_printer, setup) && m_painter.begin(&m_printer);
        if (m_ok) {
            // The list's units are used as the printer's twips.
            const double perUnit = m_printer.resolution() / 1440.0;
            m_painter.scale(perUnit, perUnit);
            m_painter.setRenderHint(QPainter::Antialiasing);
        }
        return m_ok;
    }

    PrinterSetup m_setup;
    QPrinter m_printer{QPrinter::HighResolution};
    // Declared after the printer and so destroyed before it; a painter still active must not
    // outlive its device.
    QPainter m_painter;
    QString m_partFile;
    bool m_started = false;
    bool m_ok = false;
};

// Prints the pages of a range and shows its progress; ends at the range's end
// or at the first page boundary after a cancel.
class PrinterWalker : public ListWalker
{
public:
    PrinterWalker(PrinterOutput &out, qint16 fromPage, qint16 toPage)
        : ListWalker(out, 1.0), m_out(out), m_from(fromPage), m_to(toPage)
    {
    }
    bool cancelled() const { return m_cancelled; }

protected:
    bool startPage() override
    {
        if (PrintCancelled) {
            m_cancelled = true;
            return false;
        }
        ++m_page;
        // Reached when the range ends before page 1, or when a page was started without the one
        // before being ended.
        if (m_page > m_to)
            return false;
        m_printing = m_page >= m_from;
        if (m_printing) {
            UpdatePrintProgress(m_from, m_to, static_cast<qint16>(m_page));
            // Lets the progress dialog repaint and a click on cancel arrive; endPage then sees
            // PrintCancelled once this page is drawn.
            platform::processPendingEvents();
        }
        return true;
    }
    bool endPage() override
    {
        if (PrintCancelled) {
            m_cancelled = true;
            return false;
        }
        // Leaves before newPage, so the last page of the range is not followed by a blank sheet.
        if (m_page >= m_to)
            return false;
        if (m_printing)
            m_out.newPage();
        return true;
    }
    bool onPage() const override { return m_printing; }

private:
    PrinterOutput &m_out;
    qint32 m_from, m_to;
    qint32 m_page = 0;
    bool m_printing = false;
    bool m_cancelled = false;
};

// Events are processed during a print, so a second request can come in while the first is still on
// the stack; this flag turns it away.
bool g_printing = false;

void beginPageSetup(float width, float height)
{
    PrintSurface *s = surface();
    s->clear();
    PrintPageWidth = width;
    PrintPageHeight = height;
}

double previewZoom()
{
    // The zoom list holds percentages: "50" gives 0.5.
    return ParsePrintNumber(preview()->zVal()->currentText()) / 100.0;
}

void setSurfaceScale(PrintSurface *s)
{
    // Gives the surface the page's list units as its coordinates whatever its actual size, so
    // drawing code need not know the zoom. The scale below is read after this, from the new
    // coordinate height.
    s->setScale(PrintPageWidth * UnitsPerCm, PrintPageHeight * UnitsPerCm);
    PrintPreviewScale = static_cast<float>(s->twipsHeight() / s->scaleHeight());
    s->refresh();
}

// A scroll bar along a surface side: the range it can scroll, in twips.
void fitScrollBar(QScrollBar *bar, double surfaceLength, double barLength)
{
    // A surface of 16840 against a bar of 10000 gives a range of 6840 and a page step of 6840 *
    // 10000 / 16840, rounded to 4062. A surface that fits gets an empty range.
    if (surfaceLength > barLength) {
        // The bars hold 16-bit values: a page longer than that scrolls as far
        // as they reach instead of failing.
        const qint32 max = std::min(wholeNumber(surfaceLength - barLength), 32767);
        bar->setRange(0, max);
        bar->setSingleStep(20);
        bar->setPageStep(wholeNumber(max * barLength / surfaceLength));
    } else {
        bar->setRange(0, 0);
    }
}

} // namespace

// ---- PrintError, PrintListArray ----

PrintError::PrintError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

QString PrintListArray::at(qint32 index) const
{
    // An index outside the storage gives an empty text instead of failing. Texts beyond
    // PrintListCount are still returned, so the limit is the caller's to keep.
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return QString();
    return m_entries[static_cast<size_t>(index)];
}

void PrintListArray::store(qint32 index, const QString &text)
{
    if (index < 1 || index > Capacity)
        throw PrintError(PrintListFullError,
                         QStringLiteral("The print list has no entry %1: it holds entries 1 to %2.")
                             .arg(index)
                             .arg(Capacity));
    const size_t i = static_cast<size_t>(index);
    if (i >= m_entries.size()) {
        // Doubling keeps long runs of appends cheap: 1024 slots at first, then 2048 and so on, up
        // to Capacity + 1, since slot 0 is not used.
        const size_t grown = std::max(i + 1, std::min(m_entries.size() * 2, static_cast<size_t>(Capacity) + 1));
        m_entries.resize(std::max<size_t>(grown, 1024));
    }
    m_entries[i] = text;
}

// ---- The list and its pages ----

void AppendPrintEntry(const QString &text)
{
    requireRoom(1);
    // The count goes up only after the store has succeeded, so a failure leaves the list as it
    // was.
    PrintList.store(PrintListCount + 1, text);
    ++PrintListCount;
}

void ResetPrintList()
{
    PrintPageHeight = 29.7f;
    PrintPageWidth = 21.0f;
    // Only the count is cleared; the stored texts are overwritten as the next report grows.
    PrintListCount = 0;
    const QDir folder(PrintWorkFolder.isEmpty() ? QStringLiteral(".") : PrintWorkFolder);
    const QStringList temporary = folder.entryList({QStringLiteral("_$$_*.TMP")}, QDir::Files);
    for (const QString &name : temporary)
        QFile::remove(folder.filePath(name));
    if (PrnPrv *w = PrnPrv::existing())
        w->Unload();
}

void StartPage()
{
    AppendPrintEntry(QStringLiteral("#startpage"));
}

void StartPageWithHeader(const QString &leftText, const QString &rightText)
{
    // Read from the surface's scale, so the page size must have been set up before the header is
    // written.
    const float w = GetPageWidth();
    StartPage();
    // A box 0.01 cm high serves as the rule under the header. With margins of 2 cm on A4 it runs
    // from 1.8 to 19.2.
    PrintFrameBox(PrintLeftMargin - 0.2f, 0.5f, w - PrintRightMargin + 0.2f, 0.51f);
    PrintTextLeft(leftText, PrintLeftMargin - 0.2f, 0.15f, QStringLiteral("Arial"), 8, 0);
    PrintTextRight(rightText, w - PrintRightMargin + 0.2f, 0.15f, QStringLiteral("Arial"), 8, 0);
    // Set after the header items, each of which has moved the cursor.
    PrintCurrentX = 2;
    PrintCurrentY = PrintFirstLineY;
}

void EndPage()
{
    AppendPrintEntry(QStringLiteral("#endpage"));
    // The page list is rebuilt from the whole list at each page end, so the preview's page box
    // stays in step while the report grows.
    RebuildPageList();
}

void RebuildPageList()
{
    PrnPrv *w = preview();
    WaitPointer hourglass(w);
    QStringList pages;
    // Pages are numbered by their starts but listed at their ends, so a page still open does not
    // appear in the box yet.
    qint32 started = 0;
    // Arguments are stepped over, so a text that reads "#endpage" is no page.
    for (qint32 i = 1; i <= PrintListCount; ++i) {
        const QString entry = PrintList.at(i);
        if (entry == QLatin1String("#startpage"))
            ++started;
        else if (entry == QLatin1String("#endpage"))
            pages.append(platform::localeWhole(started));
        else
            i += std::max(0, argumentCount(entry));
    }
    QComboBox *list = w->ePag();
    list->clear();
    list->addItems(pages);
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

float GetPageWidth()
{
    return static_cast<float>(surface()->scaleWidth() / UnitsPerCm);
}

float GetLineHeight()
{
    // Depends on the font last set on the surface, normally that of the last text emitted.
    return roundToTenth(surface()->lineHeight() / UnitsPerCm);
}

// ---- Emitters ----

void PrintTextLeft(const QString &text, float x, float y, const QString &fontName, qint16 size, qint16 bold)
{
    emitText(QStringLiteral("#txt_l"), text, x, y, fontName, size, bold);
}

void PrintTextRight(const QString &text, float x, float y, const QString &fontName, qint16 size, qint16 bold)
{
    emitText(QStringLiteral("#txt_r"), text, x, y, fontName, size, bold);
}

void PrintTextCentered(const QString &text, float x, float y, const QString &fontName, qint16 size, qint16 bold)
{
    QString name = fontName;
    resolveDefaults(x, y, name, size, bold);
    // Measured in the surface's font as it stands, with the new size and bold.
    PrintSurface *s = surface();
    s->setFontSize(size);
    s->setFontBold(bold != 0);
    const double width = s->textWidth(text);
    // Half the width is taken off the centre: x of 10 cm and a width of 1001 give 5670 - 500 =
    // 5170.
    const float left = x * UnitsPerCm - static_cast<float>(std::floor(width / 2));
    // A text too wide to be centred without crossing the left edge is not recorded, and the cursor
    // stays where it was.
    if (left < 0)
        return;
    appendTextItem(QStringLiteral("#txt_c"), text, left, y, name, size, bold);
    ApplyTextFont(x, y, text, name, size, bold);
}

void ApplyTextFont(float x, float y, const QString &text, const QString &fontName, qint16 size, qint16 bold)
{
    // The surface must have the complete font before the text is measured below, since the new x
    // depends on that width.
    PrintSurface *s = surface();
    s->setFontName(fontName);
    s->setFontSize(size);
    s->setFontBold(bold != 0);
    s->setFontItalic(PrintFontItalic);
    s->setFontUnderline(PrintFontUnderline);
    PrintFontName = fontName;
    PrintFontBold = bold != 0;
    PrintFontSize = size;
    // A width of 1.23 cm moves the cursor by 1.3, so a following text does not overlap this one.
    PrintCurrentX = x + upToTenth(s->textWidth(text) / UnitsPerCm);
    PrintCurrentY = y;
}

void AdvanceLines(float lines, qint16 resetX)
{
    PrintCurrentY += lines * GetLineHeight();
    if (resetX != 0)
        PrintCurrentX = 2;
    // PrintCurrentY is passed by reference, so a page break moves the cursor itself to the top of
    // the new page.
    if (PrintAutoPageBreak)
        CheckPageBreak(PrintCurrentY);
}

void CheckPageBreak(float &y)
{
    // For A4 with a bottom margin of 1 cm the limit is 28.7; a y exactly on it still stays on the
    // page.
    const float limit = static_cast<float>(surface()->scaleHeight() / UnitsPerCm) - PrintBottomMargin;
    if (y <= limit)
        return;
    // The header is written in its own font; the body goes on in its own.
    const QString fontName = PrintFontName;
    const qint16 fontSize = PrintFontSize;
    const bool bold = PrintFontBold;
    const bool underline = PrintFontUnderline;
    EndPage();
    if (PrintHeaderOnNewPage)
        StartPageWithHeader(PrintHeaderLeft, PrintHeaderRight);
    else
        StartPage();
    // Set after the page start, which writes PrintCurrentY itself, a variable y may refer to.
    // Without a header nothing else would move y back to the top.
    y = PrintFirstLineY;
    PrintFontName = fontName;
    PrintFontSize = fontSize;
    PrintFontBold = bold;
    PrintFontUnderline = underline;
}

void PrintRectangle(float x1, float y1, float x2, float y2, qint32 fillColor, qint16 fillStyle)
{
    appendBoxItem(QString::number(fillStyle), QString::number(fillColor), x1, y1, x2, y2);
    // The cursor goes to the bottom edge, 1 cm to the right of the box, while a frame box leaves
    // it at its top right corner.
    PrintCurrentY = y2;
    PrintCurrentX = x2 + 1;
}

void PrintFrameBox(float x1, float y1, float x2, float y2)
{
    appendBoxItem(QStringLiteral("1"), QStringLiteral("0"), x1, y1, x2, y2);
    PrintCurrentX = x2;
    PrintCurrentY = y1;
}

// ---- A job ----

void BeginPrinting()
{
    // Each step has its own try block, so SetPrinter still runs when InitPrinterNew has thrown.
    // Errors end here and do not reach the report.
    try {
        InitPrinterNew();
    } catch (const std::exception &) {
    }
    try {
        SetPrinter();
    } catch (const std::exception &) {
    }
}

void EndPrinting()
{
    try {
        EndPage();
        // The preview shows its first page as soon as the report is complete.
        if (PrnPrv *w = PrnPrv::existing())
            w->MostraPagina();
    } catch (const std::exception &) {
    }
}

// ---- Renderers ----

void RenderPreviewPage(float scrollX, float scrollY, float, float)
{
    PrnPrv *w = preview();
    WaitPointer hourglass(w);
    PrintSurface *s = w->Prv();
    // The page comes from the text of the page box, such as "3"; an empty box gives 0, which is no
    // page's number.
    const qint32 wanted = wholeNumber(ParsePrintNumber(w->ePag()->currentText()));
    s->clear();
    // The surface moves against the scroll: under a toolbar 500 twips high, a scrollY of 200 puts
    // its top at 300.
    s->setTwipsPos(-scrollX, w->bBarTwipsHeight() - scrollY);
    PreviewWalker(*s, wanted).run();
    s->refresh();
    // Setting a range may move a bar's value, which redraws at the new place.
    fitScrollBar(w->hBar(), s->twipsWidth(), twips::fromPixelsX(w->hBar()->width()));
    fitScrollBar(w->vBar(), s->twipsHeight(), twips::fromPixelsY(w->vBar()->height()));
    UpdatePageLabels();
}

PrintResult RenderToPrinter(qint16 fromPage, qint16 toPage)
{
    if (g_printing) {
        platform::Ui::msgBox(QStringLiteral("A print is already running."), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation, QStringLiteral("Print"));
        return PrintResult::Busy;
    }
    // An object rather than plain assignments, so the flag is cleared on every way out, exceptions
    // included. It also stays set while the failure message below is open.
    struct Running
    {
        Running() { g_printing = true; }
        ~Running() { g_printing = false; }
    } running;
    const printwindows::DeletionHold windowsStay;

    // Events run while printing: the windows are held so that one closed
    // meanwhile is never touched.
    WaitPointer hourglass(PrnPrv::existing());
    QPointer<PrnPrn> dialog(PrnPrn::instance());
    // Remembers whether the dialog was already open; only one shown by this call is unloaded at
    // the end.
    const bool shownHere = !dialog->isVisible();
    if (shownHere)
        dialog->show();
    dialog->setPrinting(true);
    platform::processPendingEvents();
    // The pointer is tested again after events have run, since the dialog may have been deleted
    // meanwhile.
    if (dialog)
        dialog->setProgressTwips(0);

    // PrinterOutput keeps its own copy of the set-up, so choosing another printer during the run
    // does not affect this job.
    PrinterOutput out(Printers::current());
    PrinterWalker walker(out, fromPage, toPage);
    walker.run();
    const bool ok = out.finish();

    if (dialog) {
        dialog->setPrinting(false);
        if (shownHere)
            dialog->Unload();
    }
    // A failure outranks a cancel: a run that was cancelled and also failed returns Failed.
    if (!ok) {
        platform::Ui::msgBox(out.failureText(), platform::MsgButtons::Ok, platform::MsgIcon::Exclamation,
                             QStringLiteral("Print"));
        return PrintResult::Failed;
    }
    return walker.cancelled() ? PrintResult::Cancelled : PrintResult::Done;
}

// ---- Page set-up of the preview surface ----

void SetPageA4()
{
    beginPageSetup(21.0f, 29.7f);
    PrintSurface *s = surface();
    const double z = previewZoom();
    // The factors are 21 and 29.7 cm times 567, so at 100 % one list unit covers one twip of the
    // surface.
    s->setTwipsSize(z * 11907.0, z * 16839.9);
    setSurfaceScale(s);
}

void SetPageA3()
{
    beginPageSetup(29.7f, 42.0f);
    ApplyPreviewZoom();
}

void SetPageB5()
{
    beginPageSetup(15.0f, 21.0f);
    PrintSurface *s = surface();
    s->setTwipsSize(15.0 / 21.0 * s->twipsHeight() * previewZoom(), s->twipsHeight());
    ApplyPreviewZoom();
}

void ApplyPreviewZoom()
{
    PrintSurface *s = surface();
    s->setTwipsSize(PrintPageWidth / PrintPageHeight * s->twipsHeight() * previewZoom(), s->twipsHeight());
    setSurfaceScale(s);
}

void UpdatePageLabels()
{
    PrnPrv *w = preview();
    w->aPag()->setText(w->ePag()->currentText());
    // Counts the entries of the page box, that is, the pages already ended.
    w->tPag()->setText(platform::localeWhole(w->ePag()->count()));
    w->zPag()->setText(w->zVal()->currentText() + QStringLiteral("%"));
}

void UpdatePrintProgress(qint16 fromPage, qint16 toPage, qint16 page)
{
    PrnPrn *dialog = PrnPrn::existing();
    const int pages = toPage - fromPage + 1;
    // The dialog is looked up without creating it, and an empty or reversed range is left out
    // before it could become a divisor.
    if (!dialog || pages <= 0)
        return;
    const double unit = dialog->trackTwips() / pages;
    // Counts the page being started as done: for pages 2 to 4 on a track of 6000, page 2 shows
    // 2000 and page 4 shows 6000.
    dialog->setProgressTwips((page - fromPage + 1) * unit);
}

double ParsePrintNumber(const QString &text)
{
    // Either separator, and a number written in the locale's own digits.
    return platform::leadingValue(text);
}

bool PrintFileExists(const QString &path)
{
    const QFileInfo info(path);
    // The path must name a file; an empty path or a folder counts as missing, and the walker then
    // draws no picture.
    return !path.isEmpty() && info.isFile() && info.size() >= 0;
}
