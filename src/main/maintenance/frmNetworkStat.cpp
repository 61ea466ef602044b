/*
 * Shows how many requests went out, and how many timed out, since the operator pressed Start. The
 * counters are never reset from here: Start stores their present values and the time, and a timer
 * then subtracts those values from fresh readings and writes the differences into the labels. Stop
 * ends the timer, so the labels keep the figures of the last tick. The report is built from the
 * label texts rather than from the counters, so the file holds what the screen shows. The network
 * control is held by a weak pointer, and Start and the timer read no counters once it is gone.
 */
#include "frmNetworkStat.h"

#include "app/Artwork.h"
#include "app/FormControls.h"
#include "Tools.h"
#include "Twips.h"
#include "ocxTeranox.h"

#include <AnsiText.h>
#include <Clock.h>
#include <LocaleNumber.h>
#include <OpenWindows.h>
#include <ProgramFolder.h>
#include <SafeFile.h>
#include <Timer.h>
#include <Ui.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <cmath>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

namespace {

const QString kFilter = QStringLiteral("Stat files (*.sta);;All Files (*.*)");
const QString kRule = QString(50, QLatin1Char('-'));

// The separator a locale format shows after the run of `fields` letters; the
// fallback when it shows none. Direction marks are passed over: an Arabic
// short date puts a right-to-left mark before its "/", and a mark alone
// separates nothing the eye can see. Only ASCII punctuation counts, so that
// the single-byte report can hold the same date as the screen.
QString separatorAfter(const QString &format, const QString &fields, QChar fallback)
{
    // Walks the format in three steps: up to the first field letter, across its run, then across
    // invisible marks. With "dMy" and "dd.MM.yy" it passes "dd" and stops at the first ".".
    qsizetype i = 0;
    while (i < format.size() && !fields.contains(format.at(i)))
        ++i;
    while (i < format.size() && fields.contains(format.at(i)))
        ++i;
    while (i < format.size() && format.at(i).category() == QChar::Other_Format)
        ++i;
    // An apostrophe opens quoted literal text in a Qt format, so it is no separator. A blank is
    // not punctuation either: "d MMM yyyy" gives the fallback.
    if (i < format.size() && format.at(i).unicode() < 0x80 && format.at(i).isPunct() && format.at(i) != u'\'')
        return format.at(i);
    return fallback;
}

QString twoDigits(int v)
{
    return platform::localeWhole(v, 2);
}

// A shown text as the saved report holds it: ASCII digits and '.' for the
// decimal point of a locale of other digits, without the marks that keep a
// right-to-left number in order; a file of single-byte text holds nothing else.
QString reportLine(const QString &shown)
{
    // Works on one character at a time. Arabic-Indic three (U+0663) becomes "3", U+066B becomes
    // "." and U+066A becomes "%"; the direction marks and isolates are dropped, and other
    // characters pass unchanged.
    QString out;
    out.reserve(shown.size());
    for (const QChar c : shown) {
        const ushort u = c.unicode();
        if (u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x2066 && u <= 0x2069))
            continue;
        if (u == 0x066B)
            out += QLatin1Char('.');
        else if (u == 0x066A)
            out += QLatin1Char('%');
        else if (u > 0x7F && c.isDigit())
            out += QChar(u'0' + c.digitValue());
        else
            out += c;
    }
    return out;
}

} // namespace

frmNetworkStat::frmNetworkStat(ocxTeranox *control, QWidget *parent) : QWidget(parent, Qt::Window), m_control(control)
{
    setObjectName(QStringLiteral("frmNetworkStat"));
    setWindowTitle(QStringLiteral("Network statistics"));
    setWindowIcon(Artwork::programIcon());
    // Closing deletes the window, so each opening needs a new object. Code that runs an event loop
    // in here must check afterwards that the window still exists.
    setAttribute(Qt::WA_DeleteOnClose);

    // The figures sit in sunken fields, right-aligned like a meter's readout.
    const auto figure = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(twips::toPixelsX(2400));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };

    cmbIdToMonitor = new QComboBox(this);
    cmbIdToMonitor->setObjectName(QStringLiteral("cmbIdToMonitor"));
    cmbIdToMonitor->setEditable(true);
    // The operator may type an id; NoInsert keeps typed text out of the list, which stays "All"
    // and 1 to 99.
    cmbIdToMonitor->setInsertPolicy(QComboBox::NoInsert);
    cmbIdToMonitor->setMaxVisibleItems(16);
    lblStartedAt = figure("lblStartedAt");
    lblPacketSent = figure("lblPacketSent");
    lblTimeout = figure("lblTimeout");
    lblPercentage = figure("lblPercentage");
    lblFreq = figure("lblFreq");
    cmdStart = commandButton(this, "cmdStart", "Start");
    cmdStop = commandButton(this, "cmdStop", "Stop");
    cmdSave = commandButton(this, "cmdSave", "Save");

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(twips::toPixelsX(180));
    grid->setVerticalSpacing(twips::toPixelsY(90));
    // The order of this array is the order of the rows on screen.
    const std::pair<QLabel *, QWidget *> rows[] = {
        {namedCaption(this, "Label1", "Id to monitor"), cmbIdToMonitor},
        {namedCaption(this, "Label2", "Started at"), lblStartedAt},
        {namedCaption(this, "Label3", "Packet sent"), lblPacketSent},
        {namedCaption(this, "Label4", "Timeout received"), lblTimeout},
        {namedCaption(this, "Label5", "Fault percentage"), lblPercentage},
        {namedCaption(this, "Label6", "Frequency"), lblFreq},
    };
    int row = 0;
    for (const auto &[label, field] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdSave);

    auto *outer = new QVBoxLayout(this);
    const int margin = twips::toPixelsX(240);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(twips::toPixelsY(180));
    outer->addLayout(grid);
    outer->addStretch(1);
    outer->addLayout(buttons);

    tmrRefresh = new platform::Timer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    tmrRefresh->setInterval(RefreshMs);
    connect(tmrRefresh, &platform::Timer::timeout, this, &frmNetworkStat::tmrRefresh_Timer);
    connect(cmdStart, &QPushButton::clicked, this, &frmNetworkStat::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmNetworkStat::cmdStop_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmNetworkStat::cmdSave_Click);

    platform::OpenWindows::add(this);
    // Comes last because it fills the controls and sets the timer created above.
    Form_Load();
}

frmNetworkStat::~frmNetworkStat()
{
    // Also covers a window destroyed by its parent without a close event. After an ordinary close
    // this is the second removal.
    platform::OpenWindows::remove(this);
}

void frmNetworkStat::Form_Load()
{
    // "All" is not a number, and that is how cmdStart_Click tells it from an id. As it takes index
    // 0, each id sits at the index equal to itself.
    cmbIdToMonitor->addItem(QStringLiteral("All"));
    for (int id = 1; id <= 99; ++id)
        cmbIdToMonitor->addItem(platform::localeWhole(id));
    cmbIdToMonitor->setCurrentIndex(0);
    for (QLabel *l : {lblStartedAt, lblPacketSent, lblTimeout, lblPercentage, lblFreq})
        l->setText(QStringLiteral("-"));
    cmdStart->setEnabled(true);
    cmdStop->setEnabled(false);
    // Nothing has been measured yet; cmdStop_Click enables saving.
    cmdSave->setEnabled(false);
    tmrRefresh->setEnabled(false);
}

QString frmNetworkStat::statDateTime(const QDateTime &dt)
{
    const QLocale locale;
    // The separator after the first field serves for both gaps, and the order is day, month, year
    // in all locales. With "M/d/yy" and "h:mm:ss AP", 5 March 2024 at 09:07:03 gives "05/03/24
    // 09:07:03".
    const QString dateSep = separatorAfter(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"), u'/');
    const QString timeSep = separatorAfter(locale.timeFormat(QLocale::LongFormat), QStringLiteral("hH"), u':');
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Kept in its written order where the digits run right to left, or the
    // time would be drawn before the date.
    return platform::inWrittenOrder(twoDigits(d.day()) + dateSep + twoDigits(d.month()) + dateSep
                                    + twoDigits(d.year() % 100) + u' ' + twoDigits(t.hour()) + timeSep
                                    + twoDigits(t.minute()) + timeSep + twoDigits(t.second()));
}

void frmNetworkStat::cmdStart_Click()
{
    // Set first, so that "All", text that is no number, and numbers outside the range such as 150
    // all measure the totals row.
    m_intIdToMonitor = AllDevices;
    double value = 0;
    // The box accepts fractions, which are rounded to a whole id; in the default rounding mode a
    // half goes to the even neighbour, so 2.5 gives 2.
    if (platform::numericValue(cmbIdToMonitor->currentText(), &value) && value > 0 && value < 100)
        m_intIdToMonitor = static_cast<qint16>(std::nearbyint(value));
    // The id must not change during a run: the stored start values belong to this id, and the
    // report names the id from this box.
    cmbIdToMonitor->setEnabled(false);
    tmrRefresh->setEnabled(true);
    cmdStart->setEnabled(false);
    cmdStop->setEnabled(true);
    m_dtStart = platform::currentDateTime();
    lblStartedAt->setText(statDateTime(m_dtStart));
    if (!m_control)
        return;
    // The counters keep running from before, so the figures are differences: 1200 at the start and
    // 1450 now show 250 packets.
    m_lngPacketStart = m_control->PacketSent(m_intIdToMonitor);
    m_lngTimeoutStart = m_control->TimeoutReceived(m_intIdToMonitor);
}

void frmNetworkStat::tmrRefresh_Timer()
{
    if (!m_control)
        return;
    const qint64 sent = m_control->PacketSent(m_intIdToMonitor) - m_lngPacketStart;
    const qint64 timeouts = m_control->TimeoutReceived(m_intIdToMonitor) - m_lngTimeoutStart;
    lblPacketSent->setText(platform::localeWhole(sent));
    lblTimeout->setText(platform::localeWhole(timeouts));
    // Without a packet there is no share to work out, and the division below would be by zero. The
    // frequency label keeps its present text until the first packet.
    if (sent < 1) {
        lblPercentage->setText(platform::localeWhole(0) + QLatin1Char('%'));
        return;
    }
    const Tools tools;
    // For example, 8 timeouts among 250 packets are 3.2 percent.
    lblPercentage->setText(tools.FormatNumber(double(timeouts) / double(sent) * 100.0, 2) + QLatin1Char('%'));
    // Whole second boundaries passed since the start, as a clock shows them.
    qint64 seconds = platform::currentDateTime().toSecsSinceEpoch() - m_dtStart.toSecsSinceEpoch();
    // Within the starting second the difference is 0, and a clock set back makes it negative;
    // counting 1 keeps the division valid. Later, 45 packets in 30 seconds give 1.5.
    if (seconds <= 0)
        seconds = 1;
    lblFreq->setText(tools.FormatNumber(double(sent) / double(seconds), 1) + QStringLiteral(" packet/second"));
    lblFreq->adjustSize();
}

void frmNetworkStat::cmdStop_Click()
{
    cmdStart->setEnabled(true);
    cmdStop->setEnabled(false);
    cmdSave->setEnabled(true);
    // The figures are not read once more here, so the labels, and with them the report, stand as
    // the last tick left them.
    tmrRefresh->setEnabled(false);
    cmbIdToMonitor->setEnabled(true);
}

QString frmNetworkStat::reportText(const QDateTime &savedOn) const
{
    const QStringList lines{
        kRule,
        QStringLiteral("Network statistics "),
        kRule,
        QStringLiteral("Started at: ") + lblStartedAt->text(),
        QStringLiteral("Id to monitor: ") + cmbIdToMonitor->currentText(),
        QStringLiteral("Packet sent: ") + lblPacketSent->text(),
        QStringLiteral("Timeout received: ") + lblTimeout->text(),
        QStringLiteral("Timeout Percentage: ") + lblPercentage->text(),
        QString(),
        QStringLiteral("Saved on") + statDateTime(savedOn),
        kRule,
    };
    QString text;
    // The conversion is applied to the whole line, so the dates and the id lose their local digits
    // as well as the counts.
    for (const QString &line : lines)
        text += reportLine(line) + QStringLiteral("\r\n");
    return text;
}

void frmNetworkStat::cmdSave_Click()
{
    // The file dialog runs an event loop in which this window can be closed and deleted, so the
    // pointer is tested before any member is used. An empty path means the dialog was cancelled.
    const QPointer<frmNetworkStat> self(this);
    const QString path = Ui::getSaveFileName(QStringLiteral("Save As"), platform::programFolder(), kFilter);
    if (!self || path.isEmpty())
        return;
    QString error;
    // The report is built after the dialog returns, so its saving time is when the name was
    // chosen. A failed write is reported with the path and the cause, and the window stays open
    // for another try.
    if (!platform::saveFileAtomically(path, platform::toAnsiReadable(reportText(platform::currentDateTime())), &error))
        Ui::msgBox(QStringLiteral("An error occurred while accessing the specified file.\r\nError: Could not write %1: %2")
                       .arg(path, error),
                   MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
}

void frmNetworkStat::closeEvent(QCloseEvent *event)
{
    tmrRefresh->setEnabled(false);
    // Deletion follows the close event only later, so the window leaves the list of open windows
    // here, without waiting for the destructor.
    platform::OpenWindows::remove(this);
    event->accept();
}
