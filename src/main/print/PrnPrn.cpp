/*
 * Builds the print range dialog in twips, fills its two page selectors from the preview's page
 * selector and hands the confirmed range to RenderToPrinter. instance() creates and loads the
 * dialog in one go. Cancel, Esc, reject and closing the window end in Unload, which gives up the
 * shared pointer, so that a later instance() builds a new dialog with a fresh page count.
 */
#include "PrnPrn.h"
#include "PrnPrv.h"
#include "clsPrintDialog.h"
#include "PrintWindows.h"
#include "routines_PrnPRV.h"

#include "LocaleNumber.h"
#include "OleColor.h"
#include "OpenWindows.h"
#include "Twips.h"
#include "Ui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace {

PrnPrn *g_instance = nullptr;

// In twips. The track and its fill share these, so the fill lies exactly over the track's left
// end.
constexpr double kTrackLeft = 36, kTrackTop = 1908, kTrackHeight = 192;

QRect at(double left, double top, double width, double height)
{
    return twips::toPixels(QRectF(left, top, width, height));
}

QLabel *caption(QWidget *parent, const QString &text, double top)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned to 3252 twips as designed; the room on the left takes the
    // wider text of the substitute font.
    l->setGeometry(at(36, top, 3252 - 36, 240));
    return l;
}

void rule(QWidget *parent, double top)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The frame is 30 twips high and centred on the given position: a rule at 396 runs from 381 to
    // 411.
    line->setGeometry(at(864, top - 15, 4068 - 864, 30));
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &tip, QRect place)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    b->setGeometry(place);
    return b;
}

QFrame *shape(QWidget *parent, const char *name, widgets::OleColor fill)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, widgets::toQColor(fill));
    pal.setColor(QPalette::WindowText, QColor(120, 120, 120));
    f->setPalette(pal);
    // Without this the frame would not paint the Window colour set in its palette.
    f->setAutoFillBackground(true);
    f->setFrameShape(QFrame::Box);
    f->setLineWidth(1);
    return f;
}

qint16 pageNumber(const QString &text)
{
    // Halves round to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5
    // gives 4. The clamp on the next line keeps the cast in range: 40000 becomes 32767.
    const double v = std::nearbyint(ParsePrintNumber(text));
    return static_cast<qint16>(std::clamp(v, -32768.0, 32767.0));
}

} // namespace

PrnPrn *PrnPrn::instance()
{
    if (!g_instance) {
        // The pointer is set before Form_Load runs, so a call to instance() or existing() during
        // loading finds this dialog.
        g_instance = new PrnPrn;
        g_instance->Form_Load();
    }
    return g_instance;
}

PrnPrn *PrnPrn::existing()
{
    return g_instance;
}

PrnPrn::PrnPrn() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("PrnPrn"));
    setWindowTitle(QStringLiteral("Print"));
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    setFixedSize(twips::toPixels(QSizeF(4116, 2136)));

    caption(this, QStringLiteral("Totale pagine nell'anteprima:"), 72);
    m_tPag = new QLineEdit(this);
    m_tPag->setObjectName(QStringLiteral("tPag"));
    m_tPag->setReadOnly(true);
    m_tPag->setAlignment(Qt::AlignCenter);
    QFont bold = m_tPag->font();
    bold.setBold(true);
    m_tPag->setFont(bold);
    m_tPag->setGeometry(at(3312, 36, 768, 300));
    rule(this, 396);

    m_command4 = button(this, "Command4", QStringLiteral("Seleziona la pagina &visualizzata"),
                        QStringLiteral("stampa la pagina visualizzata"), at(900, 468, 3180, 300));

    caption(this, QStringLiteral("stampa da pagina:"), 864);
    m_sPag = new QComboBox(this);
    m_sPag->setObjectName(QStringLiteral("sPag"));
    m_sPag->setGeometry(at(3312, 828, 768, 315));
    caption(this, QStringLiteral("a pagina:"), 1188);
    m_ePag = new QComboBox(this);
    m_ePag->setObjectName(QStringLiteral("ePag"));
    m_ePag->setGeometry(at(3312, 1152, 768, 315));
    rule(this, 1476);

    m_command1 = button(this, "Command1", QStringLiteral("&Stampa"), QStringLiteral("effettua la stampa"),
                        at(900, 1548, 1020, 300));
    m_command2 = button(this, "Command2", QStringLiteral("A&nnulla"),
                        QStringLiteral("chiude la finestra e annulla la stampa"), at(1980, 1548, 1020, 300));
    m_command3 = button(this, "Command3", QStringLiteral("Sta&mpante"), QStringLiteral("impostazione stampante"),
                        at(3060, 1548, 1020, 300));

    m_tBar = shape(this, "tBar", widgets::SystemColor::ButtonFace);
    m_tBar->setGeometry(at(kTrackLeft, kTrackTop, m_trackTwips, kTrackHeight));
    m_pBar = shape(this, "pBar", widgets::SystemColor::Flag | 13);  // highlight
    // The stored width starts at 12 twips, so a sliver of the fill shows before any printing.
    setProgressTwips(m_progressTwips);

    connect(m_command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(m_command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(m_command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    // The dialog sees every key before the control that has the focus.
    printwindows::previewKeys(this, this);
    // The matching removal is in printwindows::discard.
    platform::OpenWindows::add(this);
}

void PrnPrn::Form_Load()
{
    // existing() does not create a preview; without one the page count is 0 and both selectors
    // stay empty.
    const QComboBox *pages = PrnPrv::existing() ? PrnPrv::existing()->ePag() : nullptr;
    const int n = pages ? pages->count() : 0;
    m_tPag->setText(platform::localeWhole(n));
    for (int page = 1; page <= n; ++page) {
        m_sPag->addItem(platform::localeWhole(page));
        m_ePag->addItem(platform::localeWhole(page));
    }
    // The range starts as the whole preview: with 5 pages the indexes are 0 and 4, which are pages
    // 1 and 5. With no pages both become -1, no selection.
    m_sPag->setCurrentIndex(n > 0 ? 0 : -1);
    m_ePag->setCurrentIndex(n - 1);
}

void PrnPrn::Unload()
{
    if (m_unloaded)
        return;
    // Command1_Click calls Unload after the print even if Cancel has already done so during it;
    // the flag makes the second call do nothing.
    m_unloaded = true;
    if (g_instance == this)
        g_instance = nullptr;
    printwindows::discard(this);
}

void PrnPrn::Command1_Click()
{
    const qint16 first = pageNumber(m_sPag->currentText());
    qint16 last = pageNumber(m_ePag->currentText());
    QString question;
    // A range that ends before it starts shrinks to its first page: 7 to 3 prints page 7 alone,
    // and the question then names one page.
    if (last < first) {
        last = first;
        question = QStringLiteral("Print \nfrom page %1?").arg(first);
    } else {
        question = QStringLiteral("Print \nfrom page \t%1\nto page\t%2?").arg(first).arg(last);
    }
    // Events are handled while the question is open and while the print runs, so the dialog may be
    // gone afterwards. The guarded pointer is then null and Unload is skipped.
    const QPointer<PrnPrn> self(this);
    if (platform::Ui::msgBox(question, platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                             QStringLiteral("Print pages?"))
        != platform::MsgResult::Yes)
        return;
    // Command2_Click may have left this true after an earlier run.
    PrintCancelled = false;
    RenderToPrinter(first, last);
    if (self)
        self->Unload();
}

void PrnPrn::Command2_Click()
{
    PrintCancelled = true;
    Unload();
}

void PrnPrn::Command3_Click()
{
    clsPrintDialog dialog;
    dialog.Flags = clsPrintDialog::PD_PRINTSETUP;
    dialog.ShowPrinter();
}

void PrnPrn::Command4_Click()
{
    const PrnPrv *preview = PrnPrv::existing();
    if (!preview)
        return;
    // Both selectors list the pages in the preview's order, so one index means the same page in
    // all three. An index of -1 clears both.
    const int shown = preview->ePag()->currentIndex();
    m_sPag->setCurrentIndex(shown);
    m_ePag->setCurrentIndex(shown);
}

void PrnPrn::Form_KeyDown(int keyCode)
{
    if (keyCode == 27)
        Unload();
}

void PrnPrn::setProgressTwips(double width)
{
    // The width is stored as given, but drawn no smaller than 0, and a width of 0 or less hides
    // the fill.
    m_progressTwips = width;
    m_pBar->setGeometry(at(kTrackLeft, kTrackTop, std::max(0.0, width), kTrackHeight));
    m_pBar->setVisible(width > 0);
    m_pBar->raise();
}

void PrnPrn::setPrinting(bool printing)
{
    QFont f = m_command2->font();
    f.setBold(printing);
    m_command2->setFont(f);
    // Command2 is left out of the list because Cancel has to stay usable during the print.
    for (QWidget *w : {static_cast<QWidget *>(m_command1), static_cast<QWidget *>(m_command3),
                       static_cast<QWidget *>(m_command4), static_cast<QWidget *>(m_sPag),
                       static_cast<QWidget *>(m_ePag)})
        w->setEnabled(!printing);
}

bool PrnPrn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Form_KeyDown(27);
        // Consuming the key keeps it from the focused control and from QDialog's own Esc handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PrnPrn::closeEvent(QCloseEvent *event)
{
    event->accept();
    Unload();
}

void PrnPrn::reject()
{
    // QDialog's own reject would only hide the dialog and leave g_instance pointing at it.
    Unload();
}
