/*
 * Builds and runs the preview window: a page surface with a toolbar, a status bar and two scroll
 * bars, laid out in twips. Page and zoom changes from buttons or keys go through Cmd_Click to
 * MostraPagina, which sizes the surface for the zoom and has the page drawn; scrolling goes
 * through SistemaHBAR, which asks for the visible part. The constructor creates the controls, and
 * Form_Load, called straight after it by instance(), places them, fills in the shared folders and
 * file name, and shows the window.
 */
#include "PrnPrv.h"
#include "PrintIcons.h"
#include "PrintSurface.h"
#include "Printers.h"
#include "clsPrintDialog.h"
#include "PrintWindows.h"
#include "routines_PrnPRV.h"

#include "LocaleNumber.h"
#include "OleColor.h"
#include "OpenWindows.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

namespace {

PrnPrv *g_instance = nullptr;

// Design sizes, twips.
constexpr double kToolbarHeight = 315;
constexpr double kStatusHeight = 216;
constexpr double kButtonWidth = 290;
constexpr double kButtonHeight = 280;
constexpr double kSelectorWidth = 700;
// In twips. Form_Resize leaves the page and scroll bars where they are when the inner width or
// height is no larger than this.
constexpr double kMinInner = 1000;

// The index is the number Cmd_Click switches on, and left is the button's place in the toolbar in
// twips. The numbers skip 9, so an index is not always a position in the list.
struct Button
{
    int index;
    double left;
    const char *tip;
};
constexpr Button kButtons[] = {
    {0, 0, "Redraw"},     {1, 288, "Zoom in"},           {2, 576, "Zoom out"}, {3, 900, "Print"},
    {4, 1188, "Printer settings"}, {5, 1512, "First"},   {6, 1800, "Previous"}, {7, 2088, "Next"},
    {8, 2376, "Last"},    {10, 3285, "Close"},
};

// Percentages in rising order, because zooming in or out moves one entry along the list. Form_Load
// relies on entry 3 being 100.
const char *const kZooms[] = {"25", "50", "75", "100", "125", "150", "175", "200"};

QColor systemColour(widgets::OleColor c)
{
    return widgets::toQColor(c);
}

void paint(QWidget *w, const QColor &background, const QColor &text = QColor())
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    // The default argument is an invalid colour, which leaves the widget's text colour as it was.
    if (text.isValid())
        pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QLabel *statusLabel(QWidget *parent, const char *name, const QString &text, double left, double width,
                    Qt::Alignment align)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignVCenter);
    paint(l, systemColour(widgets::SystemColor::WindowBackground), systemColour(widgets::SystemColor::WindowText));
    l->setGeometry(twips::toPixels(QRectF(left, 0, width, kStatusHeight)));
    return l;
}

double innerWidth(const QWidget *w)
{
    return twips::fromPixelsX(w->width());
}

double innerHeight(const QWidget *w)
{
    return twips::fromPixelsY(w->height());
}

double widthOf(const QWidget *w)
{
    return twips::fromPixelsX(w->width());
}

double heightOf(const QWidget *w)
{
    return twips::fromPixelsY(w->height());
}

void place(QWidget *w, double left, double top, double width, double height)
{
    // Sizes computed by subtraction can fall below zero in a small window; they are drawn as 0.
    w->setGeometry(twips::toPixels(QRectF(left, top, std::max(0.0, width), std::max(0.0, height))));
}

} // namespace

PrnPrv *PrnPrv::instance()
{
    if (!g_instance) {
        // Set before Form_Load runs, so that calls to instance() or existing() made while it loads
        // find this window.
        g_instance = new PrnPrv;
        g_instance->Form_Load();
    }
    return g_instance;
}

PrnPrv *PrnPrv::existing()
{
    return g_instance;
}

PrnPrv::PrnPrv() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("PrnPrv"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    // The desk the page lies on.
    paint(this, QColor(104, 110, 118));

    m_prv = new PrintSurface(this);
    m_prv->setObjectName(QStringLiteral("Prv"));

    m_bBar = new QWidget(this);
    m_bBar->setObjectName(QStringLiteral("bBar"));
    paint(m_bBar, systemColour(widgets::SystemColor::ButtonFace));
    for (const Button &b : kButtons) {
        auto *button = new QToolButton(m_bBar);
        button->setObjectName(QStringLiteral("Cmd"));
        // Cmd() finds a button by this property, as the list position of Close (9) differs from
        // its number (10).
        button->setProperty("Index", b.index);
        button->setToolTip(QLatin1String(b.tip));
        button->setIcon(previewButtonIcon(b.index));
        button->setIconSize(QSize(16, 16));
        // Clicking a button leaves the keyboard focus where it was; only Tab moves it here.
        button->setFocusPolicy(Qt::TabFocus);
        place(button, b.left, 0, kButtonWidth, kButtonHeight);
        const int index = b.index;
        connect(button, &QToolButton::clicked, this, [this, index] { Cmd_Click(index); });
        m_cmd.append(button);
    }

    m_zVal = new QComboBox(m_bBar);
    m_zVal->setObjectName(QStringLiteral("zVal"));
    m_zVal->setToolTip(QStringLiteral("scala dell'anteprima"));
    for (const char *z : kZooms)
        m_zVal->addItem(platform::localeDigits(QString::fromLatin1(z)));
    // Adding the first item selects it, so the selection is cleared again. The signal is connected
    // afterwards, so that neither step draws a page.
    m_zVal->setCurrentIndex(-1);
    connect(m_zVal, &QComboBox::currentIndexChanged, this, [this] { zVal_Click(); });

    m_ePag = new QComboBox(m_bBar);
    m_ePag->setObjectName(QStringLiteral("ePag"));
    m_ePag->setToolTip(QStringLiteral("pagina da visualizzare"));

    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_hBar->setObjectName(QStringLiteral("hBar"));
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_vBar->setObjectName(QStringLiteral("vBar"));
    for (QScrollBar *bar : {m_hBar, m_vBar}) {
        // With a range of 0 to 0 the value stays at 0 until a wider range is set.
        bar->setRange(0, 0);
        // Only a settled value counts, not every step of a dragged thumb.
        bar->setTracking(false);
    }
    connect(m_hBar, &QScrollBar::valueChanged, this, [this] { SistemaHBAR(); });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this] { SistemaVBAR(); });

    m_sBar = new QWidget(this);
    m_sBar->setObjectName(QStringLiteral("sBar"));
    paint(m_sBar, systemColour(widgets::SystemColor::ButtonFace));
    statusLabel(m_sBar, nullptr, QStringLiteral("pagina:"), 36, 756, Qt::AlignRight);
    m_aPag = statusLabel(m_sBar, "aPag", QString(), 828, 516, Qt::AlignLeft);
    statusLabel(m_sBar, nullptr, QStringLiteral("di"), 1368, 360, Qt::AlignRight);
    m_tPag = statusLabel(m_sBar, "tPag", QString(), 1764, 516, Qt::AlignLeft);
    statusLabel(m_sBar, nullptr, QStringLiteral("zoom:"), 2304, 756, Qt::AlignRight);
    m_zPag = statusLabel(m_sBar, "zPag", QString(), 3096, 1668, Qt::AlignLeft);

    // The page slides under the bars.
    m_prv->lower();

    // The window sees every key before the control that has the focus.
    printwindows::previewKeys(this, this);
    platform::OpenWindows::add(this);
}

QToolButton *PrnPrv::Cmd(int index) const
{
    // Returns null for a number without a button, such as 9.
    for (QToolButton *b : m_cmd)
        if (b->property("Index").toInt() == index)
            return b;
    return nullptr;
}

double PrnPrv::bBarTwipsHeight() const
{
    return heightOf(m_bBar);
}

void PrnPrv::Form_Load()
{
    PrintStartFolder = QDir::currentPath();
    // Only empty values are filled in, so a folder or file name set before the window is created
    // is kept.
    if (PrintWorkFolder.isEmpty())
        PrintWorkFolder = PrintStartFolder;
    // The closing slash lets a file name be appended directly; a folder that already ends in one,
    // such as the root, is unchanged.
    if (!PrintWorkFolder.endsWith(QLatin1Char('/')))
        PrintWorkFolder += QLatin1Char('/');
    if (PrintDocumentFile.isEmpty())
        PrintDocumentFile = QStringLiteral("_$$_TEMP.TMP");

    const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    // Nine tenths of the screen each way: 1920 by 1080 gives 1728 by 972 pixels.
    resize(screenArea.width() * 9 / 10, screenArea.height() * 9 / 10);
    // A hidden window gets its resize event only when it is shown, so the bars are docked by hand
    // here. The heights read below depend on it.
    dockBars();

    // The viewport and its scroll bars.
    const double barWidth = twips::fromPixelsX(m_vBar->sizeHint().width());
    const double barHeight = twips::fromPixelsY(m_hBar->sizeHint().height());
    const double top = heightOf(m_bBar);
    const double viewWidth = innerWidth(this) - barWidth;
    // What is left between the toolbar above and the horizontal scroll bar and status bar below.
    const double viewHeight = innerHeight(this) - (heightOf(m_bBar) + barHeight + heightOf(m_sBar));
    m_prv->setTwipsSize(viewWidth, viewHeight);
    m_prv->setTwipsPos(0, top);
    place(m_vBar, viewWidth, top, barWidth, viewHeight);
    place(m_hBar, 0, top + viewHeight, viewWidth, barHeight);

    move(screenArea.center() - rect().center());
    m_prv->clear();

    // The selectors sit in the toolbar after the last button.
    QToolButton *last = Cmd(10);
    // The position is 36 twips past the right edge of Close: 3285 + 290 + 36 = 3611, before
    // rounding to pixels.
    const double left = widthOf(last) + twips::fromPixelsX(last->x()) + 36;
    // At most 315 - 30 = 285 twips, so that the selectors fit inside the toolbar; the next line
    // centres them on the last button's height.
    const double selectorHeight = std::min(kToolbarHeight - 30, twips::fromPixelsY(m_zVal->sizeHint().height()));
    const double selectorTop = twips::fromPixelsY(last->y()) + heightOf(last) / 2 - selectorHeight / 2;
    place(m_zVal, left, selectorTop, kSelectorWidth, selectorHeight);

    // Selecting 100 percent would otherwise draw through zVal_Click before the page selector is
    // placed and the window shown.
    m_suppressZoom = true;
    m_zVal->setCurrentIndex(3);
    m_suppressZoom = false;

    place(m_ePag, left + kSelectorWidth + 36, selectorTop, kSelectorWidth, selectorHeight);
    // Showing comes last because it brings resize and activation events, whose handlers use the
    // layout made above. Activation draws the page.
    show();
}

void PrnPrv::dockBars()
{
    place(m_bBar, 0, 0, innerWidth(this), kToolbarHeight);
    place(m_sBar, 0, innerHeight(this) - kStatusHeight, innerWidth(this), kStatusHeight);
}

void PrnPrv::Form_Resize()
{
    dockBars();
    const double w = innerWidth(this);
    const double h = innerHeight(this);
    // The toolbar and status bar have already been docked at this point; only the rest is skipped.
    if (w <= kMinInner || h <= kMinInner)
        return;
    const double top = heightOf(m_bBar);
    m_prv->setTwipsPos(0, top);
    // Each scroll bar keeps the thickness Form_Load gave it, read back from its present geometry;
    // only its length and place follow the window.
    place(m_vBar, w - widthOf(m_vBar), top, widthOf(m_vBar), h - (heightOf(m_sBar) + top + heightOf(m_hBar)));
    place(m_hBar, 0, h - (heightOf(m_hBar) + heightOf(m_sBar)), w - widthOf(m_vBar), heightOf(m_hBar));
}

void PrnPrv::Unload()
{
    if (m_unloaded)
        return;
    // Set first, because changeEvent tests it and must not draw on a window that is being
    // discarded.
    m_unloaded = true;
    if (g_instance == this)
        g_instance = nullptr;
    printwindows::discard(this);
}

void PrnPrv::MostraPagina()
{
    const double z = ParsePrintNumber(m_zVal->currentText());
    // The page size in centimetres times 567 gives twips, then the zoom applies. A page 21 cm wide
    // at 50 percent is 21 * 567 * 0.5 = 5953.5 twips wide.
    m_prv->setTwipsSize(PrintPageWidth * 567.0 * z / 100.0, PrintPageHeight * 567.0 * z / 100.0);
    // The user scale leaves the zoom out: the same 21 cm page is 11907 units wide at every zoom,
    // so drawing coordinates need no change.
    m_prv->setScale(PrintPageWidth * 567.0, PrintPageHeight * 567.0);
    m_prv->refresh();
    // The ratio of shown size to page units, 0.5 at 50 percent. A page without height gives 0
    // instead of a division by zero.
    PrintPreviewScale = m_prv->scaleHeight() > 0 ? static_cast<float>(m_prv->twipsHeight() / m_prv->scaleHeight())
                                                 : 0.0f;
    RenderPreviewPage(0, 0, static_cast<float>(m_prv->twipsWidth()), static_cast<float>(m_prv->twipsHeight()));
}

void PrnPrv::SistemaHBAR()
{
    // The scroll values are the top left corner of the visible part, and the lengths of the two
    // bars are its size. A value of 300 with a bar 9000 twips long covers 300 to 9300 across.
    const float x = static_cast<float>(m_hBar->value());
    const float y = static_cast<float>(m_vBar->value());
    RenderPreviewPage(x, y, x + static_cast<float>(widthOf(m_hBar)), y + static_cast<float>(heightOf(m_vBar)));
}

void PrnPrv::SistemaVBAR()
{
    // The visible part depends on both bars, so one routine serves either of them.
    SistemaHBAR();
}

void PrnPrv::stepPage(int index)
{
    m_ePag->setCurrentIndex(index);
    // The page selector has no change handler connected here, so the page has to be drawn
    // explicitly after the index moves.
    MostraPagina();
}

void PrnPrv::Cmd_Click(int index)
{
    // With no pages both page and lastPage are -1, so the tests in cases 5 to 8 fail and those
    // buttons do nothing.
    const int page = m_ePag->currentIndex();
    const int lastPage = m_ePag->count() - 1;
    const int zoom = m_zVal->currentIndex();
    switch (index) {
    case 0: MostraPagina(); break;
    // A new zoom draws through the zoom selector's own handler.
    case 1: if (zoom < m_zVal->count() - 1) m_zVal->setCurrentIndex(zoom + 1); break;
    case 2: if (zoom >= 1) m_zVal->setCurrentIndex(zoom - 1); break;
    case 3:
        PrintCancelled = false;
        // The page count is capped at 32767 because the range is passed as qint16.
        RenderToPrinter(1, static_cast<qint16>(std::min(m_ePag->count(), 32767)));
        break;
    case 4: printerSetup(); break;
    case 5: if (page >= 1) stepPage(0); break;
    case 6: if (page >= 1) stepPage(page - 1); break;
    case 7: if (page < lastPage) stepPage(page + 1); break;
    case 8: if (page < lastPage) stepPage(lastPage); break;
    // The clicked button belongs to the window, so it matters that Unload leaves the deletion to
    // the event loop instead of destroying the button inside its own signal.
    case 10: Unload(); break;
    default: break;
    }
}

void PrnPrv::zVal_Click()
{
    if (!m_suppressZoom)
        MostraPagina();
}

void PrnPrv::printerSetup()
{
    // The window may be discarded while the set-up dialog is open; the guarded pointer is then
    // null and nothing here is touched.
    const QPointer<PrnPrv> self(this);
    clsPrintDialog dialog;
    dialog.Flags = clsPrintDialog::PD_PRINTSETUP;
    dialog.ShowPrinter();
    if (!self)
        return;
    // Codes 8, 9 and 13 call a page setter, 13 for both ISO and JIS B5. Other sizes, such as
    // Letter with code 1, call none.
    switch (Printers::paperSizeCode(Printers::current().paperSize)) {
    case 8: SetPageA3(); break;
    case 9: SetPageA4(); break;
    case 13: SetPageB5(); break;
    default: break;
    }
    MostraPagina();
}

int PrnPrv::keyCodeOf(const QKeyEvent *event)
{
    // Plus and minus zoom only from the keypad. On the main keyboard they give 0, which
    // eventFilter treats as a key to pass on.
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 0;
    default: return 0;
    }
}

void PrnPrv::Form_KeyDown(int keyCode)
{
    // Both helpers move by one page step and stop at the end of the range: from 50 with a step of
    // 80, going back lands on a minimum of 0.
    auto back = [](QScrollBar *bar) { bar->setValue(std::max(bar->value() - bar->pageStep(), bar->minimum())); };
    auto forward = [](QScrollBar *bar) { bar->setValue(std::min(bar->value() + bar->pageStep(), bar->maximum())); };
    switch (keyCode) {
    case 13: MostraPagina(); break;
    case 27: Unload(); break;
    case 33: Cmd_Click(6); break;
    case 34: Cmd_Click(7); break;
    case 35: m_vBar->setValue(m_vBar->maximum()); break;
    case 36: m_vBar->setValue(m_vBar->minimum()); break;
    case 37: back(m_hBar); break;
    case 38: back(m_vBar); break;
    case 39: forward(m_hBar); break;
    case 40: forward(m_vBar); break;
    case 107: Cmd_Click(1); break;
    case 109: Cmd_Click(2); break;
    default: break;
    }
}

bool PrnPrv::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int code = keyCodeOf(static_cast<QKeyEvent *>(event));
        if (code != 0) {
            Form_KeyDown(code);
            // A key with a code ends here, so arrows, Home and End scroll the page even when a
            // selector has the focus.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PrnPrv::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, hence the test for being active. Each
    // return to the window redraws the page.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_unloaded)
        MostraPagina();
}

void PrnPrv::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void PrnPrv::closeEvent(QCloseEvent *event)
{
    event->accept();
    // If the window has already been unloaded, m_unloaded makes this call do nothing.
    Unload();
}
