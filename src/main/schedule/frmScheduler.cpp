/*
 * Builds the scheduler window and moves on/off programmes between its fields and the owner's
 * store. Choosing a tree item lists the amplifiers below it; ShowSchedule reads one programme,
 * fills the fields from it and returns the summary text for the list. An Apply button goes the
 * other way: apply checks the fields, WriteSchedule stores them for each id inside one batch, and
 * the list is then read again. The fields are shared by all amplifiers, so they hold whichever
 * programme was shown last. A timer polls them and enables the Apply buttons only while they can
 * make up a programme.
 */
#include "frmScheduler.h"

#include "app/Artwork.h"
#include "app/FormControls.h"
#include "GroupAdministrator.h"
#include "GroupPictures.h"
#include "Schedule.h"
#include "window/frmGroup.h"

#include <Clock.h>
#include <LocaleNumber.h>
#include <OpenWindows.h>
#include <Timer.h>
#include <Tools.h>
#include <Twips.h>
#include <Ui.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

namespace {

// The item data role under which a tree node carries its key, such as "G1" or "A5"; node()
// searches by it.
constexpr int KeyRole = Qt::UserRole;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Sunday comes first, as in weekDayBoxes(), so stored day d (1 to 7) is entry d - 1. The leading
// space lets ShowSchedule append the names straight after " week on".
const char *const kDayNames[] = {" Sun", " Mon", " Tue", " Wed", " Thu", " Fri", " Sat"};

QDate today() { return platform::currentDateTime().date(); }

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *picker = named(new QDateEdit(today(), parent), name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(kDateFormat);
    return picker;
}

QLineEdit *timeField(QWidget *parent, const char *name)
{
    auto *field = named(new QLineEdit(parent), name);
    // The mask fixes only the shape, four digits round a colon: "27:80" fits it as well. An empty
    // box reads as ":" and not as an empty string. Callers therefore put the text through
    // schedule::timeOfDay before using it.
    field->setInputMask(QStringLiteral("99:99;_"));
    field->setFixedWidth(64);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

QLineEdit *numberBox(QWidget *parent, const char *name)
{
    auto *box = named(new QLineEdit(platform::localeWhole(1), parent), name);
    box->setFixedWidth(40);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// The number of a period for the summary; text that is none reads as 0.
int wholeNumber(const QString &text)
{
    qint32 n = 0;
    return platform::numericToInt32(text, &n) ? n : 0;
}

// An amplifier's id as its row shows it; 0 for a row without one.
qint16 rowId(const QTreeWidgetItem *row)
{
    qint32 id = 0;
    // Column 2 is the Id column, which AddScheduleRow fills from a qint16, so narrowing the number
    // back loses nothing.
    return row && platform::numericToInt32(row->text(2), &id) ? static_cast<qint16>(id) : 0;
}

// A time of the programme as the store holds it ("08:30"), for a box: in the
// user's digits.
QString shownTime(const QString &stored) { return platform::localeDigits(stored); }

} // namespace

// ---- spin control ---------------------------------------------------------------

UpDown::UpDown(int maximum, QWidget *parent) : QWidget(parent), m_maximum(maximum)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFixedSize(18, 12);
        // Holding an arrow down keeps emitting clicked, and so keeps stepping.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

// Text that is no number counts as 1, so one step up from it gives 2. The sum is clamped, not
// wrapped: with a maximum of 7, stepping up from 7 stays at 7, and stepping down from a typed 40
// gives 7.
void UpDown::stepBy(int steps)
{
    if (!m_buddy)
        return;
    qint32 value = 0;
    const int from = platform::numericToInt32(m_buddy->text(), &value) ? value : 1;
    m_buddy->setText(platform::localeWhole(std::clamp(from + steps, 1, m_maximum)));
}

// ---- window ---------------------------------------------------------------------

frmScheduler::frmScheduler(frmGroup *owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmScheduler"));
    // Closing the window destroys it. Code that waits in a message box must check that the window
    // still exists before touching it again, as apply() does through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Scheduler"));
    setWindowIcon(Artwork::programIcon());
    resize(twips::toPixels(QSizeF(11400, 6600)));

    tv1 = named(new QTreeWidget(this), "tv1");
    tv1->setHeaderHidden(true);
    tv1->setFixedWidth(twips::toPixelsX(2800));
    tv1->setIconSize(QSize(16, 16));
    ListView1 = named(new QTreeWidget(this), "ListView1");
    ListView1->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("Name Amp"), QStringLiteral("Id"),
                                QStringLiteral("Task")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAlternatingRowColors(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setStretchLastSection(false);

    // Radio buttons exclude each other among siblings of one parent, so Daily, Weekly and None
    // form one choice here, and the two end-date buttons in Frame2 another.
    frmOccurs = named(new QGroupBox(QStringLiteral("Occurs"), this), "frmOccurs");
    optDay = named(new QRadioButton(QStringLiteral("Daily"), frmOccurs), "optDay");
    optWeek = named(new QRadioButton(QStringLiteral("Weekly"), frmOccurs), "optWeek");
    optNone = named(new QRadioButton(QStringLiteral("None"), frmOccurs), "optNone");
    auto *occurs = new QVBoxLayout(frmOccurs);
    for (QRadioButton *o : {optDay, optWeek, optNone})
        occurs->addWidget(o);
    occurs->addStretch();

    frmDay = named(new QGroupBox(QStringLiteral("Daily"), this), "frmDay");
    lblEvery = named(new QLabel(QStringLiteral("Every"), frmDay), "lblEvery");
    txtDays = numberBox(frmDay, "txtDays");
    UpDown1 = named(new UpDown(MaxDays, frmDay), "UpDown1");
    lblDays = named(new QLabel(QStringLiteral("day(s)"), frmDay), "lblDays");
    auto *day = new QHBoxLayout(frmDay);
    day->addWidget(lblEvery);
    day->addWidget(txtDays);
    day->addWidget(UpDown1);
    day->addWidget(lblDays);
    day->addStretch();

    frmWeekly = named(new QGroupBox(QStringLiteral("Weekly"), this), "frmWeekly");
    auto *weekEvery = named(new QLabel(QStringLiteral("Every"), frmWeekly), "lblWeekEvery");
    txtweeks = numberBox(frmWeekly, "txtweeks");
    UpDown2 = named(new UpDown(MaxWeeks, frmWeekly), "UpDown2");
    auto *weeks = named(new QLabel(QStringLiteral("Week(s)"), frmWeekly), "lblWeeks");
    chkSun = named(new QCheckBox(QStringLiteral("Sun"), frmWeekly), "chkSun");
    chkMon = named(new QCheckBox(QStringLiteral("Mon"), frmWeekly), "chkMon");
    chkTue = named(new QCheckBox(QStringLiteral("Tue"), frmWeekly), "chkTue");
    chkWed = named(new QCheckBox(QStringLiteral("Wed"), frmWeekly), "chkWed");
    chkThu = named(new QCheckBox(QStringLiteral("Thur"), frmWeekly), "chkThu");
    chkFri = named(new QCheckBox(QStringLiteral("Fri"), frmWeekly), "chkFri");
    chkSat = named(new QCheckBox(QStringLiteral("Sat"), frmWeekly), "chkSat");
    auto *week = new QGridLayout(frmWeekly);
    auto *weekRow = new QHBoxLayout;
    weekRow->addWidget(weekEvery);
    weekRow->addWidget(txtweeks);
    weekRow->addWidget(UpDown2);
    weekRow->addWidget(weeks);
    weekRow->addStretch();
    week->addLayout(weekRow, 0, 0, 1, 4);
    // Four boxes to a row below the period: Sun to Wed have i = 0 to 3 and land in grid row 1,
    // while Thur has i = 4 and lands in row 1 + 4 / 4 = 2, column 0.
    const QList<QCheckBox *> boxes = weekDayBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        week->addWidget(boxes.at(i), 1 + i / 4, i % 4);
    UpDown1->setBuddy(txtDays);
    UpDown2->setBuddy(txtweeks);

    Frame1 = named(new QGroupBox(QStringLiteral("Turn On/Off time"), this), "Frame1");
    lblOn = named(new QLabel(QStringLiteral("On"), Frame1), "lblOn");
    txtOn = timeField(Frame1, "txtOn");
    lblOff = named(new QLabel(QStringLiteral("Off"), Frame1), "lblOff");
    txtOff = timeField(Frame1, "txtOff");
    auto *times = new QGridLayout(Frame1);
    times->addWidget(lblOn, 0, 0);
    times->addWidget(txtOn, 0, 1);
    times->addWidget(lblOff, 1, 0);
    times->addWidget(txtOff, 1, 1);
    times->setColumnStretch(2, 1);

    Frame2 = named(new QGroupBox(QStringLiteral("Duration"), this), "Frame2");
    lblStart = named(new QLabel(QStringLiteral("Start date"), Frame2), "lblStart");
    dtPStartDate = datePicker(Frame2, "dtPStartDate");
    OptEnd = named(new QRadioButton(QStringLiteral("End date"), Frame2), "OptEnd");
    DTPEndDate = datePicker(Frame2, "DTPEndDate");
    OptNoEnd = named(new QRadioButton(QStringLiteral("No end date"), Frame2), "OptNoEnd");
    auto *duration = new QGridLayout(Frame2);
    duration->addWidget(lblStart, 0, 0);
    duration->addWidget(dtPStartDate, 0, 1);
    duration->addWidget(OptEnd, 1, 0);
    duration->addWidget(DTPEndDate, 1, 1);
    duration->addWidget(OptNoEnd, 2, 0, 1, 2);

    cmdApplyAll = named(new QPushButton(QStringLiteral("Apply to all"), this), "cmdApplyAll");
    cmdApplySelected = named(new QPushButton(QStringLiteral("Apply to selected"), this), "cmdApplySelected");

    // The daily and weekly frames share one place.
    auto *recurrence = new QWidget(this);
    auto *stack = new QGridLayout(recurrence);
    stack->setContentsMargins(0, 0, 0, 0);
    // Both frames sit in the same cell, so showFrames() must keep exactly one of them visible;
    // Form_Load makes the first choice through optDay_MouseUp().
    stack->addWidget(frmDay, 0, 0);
    stack->addWidget(frmWeekly, 0, 0);

    auto *fields = new QGridLayout;
    fields->addWidget(frmOccurs, 0, 0);
    fields->addWidget(recurrence, 0, 1);
    fields->addWidget(Frame1, 1, 0);
    fields->addWidget(Frame2, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApplyAll);
    buttons->addWidget(cmdApplySelected);
    auto *right = new QVBoxLayout;
    right->addWidget(ListView1, 1);
    right->addLayout(fields);
    right->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addWidget(tv1);
    main->addLayout(right, 1);

    connect(tv1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { tv1_NodeClick(n); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *r) { ListView1_ItemClick(r); });
    // The radio buttons are wired to clicked, which setChecked() does not emit. Code that checks
    // one itself, such as ShowSchedule, must also switch the frames and enable the fields that
    // belong to it.
    connect(optDay, &QRadioButton::clicked, this, &frmScheduler::optDay_MouseUp);
    connect(optWeek, &QRadioButton::clicked, this, &frmScheduler::optWeek_MouseUp);
    connect(optNone, &QRadioButton::clicked, this, &frmScheduler::optNone_MouseUp);
    connect(OptEnd, &QRadioButton::clicked, this, &frmScheduler::OptEnd_Click);
    connect(OptNoEnd, &QRadioButton::clicked, this, &frmScheduler::OptNoEnd_Click);
    connect(cmdApplyAll, &QPushButton::clicked, this, &frmScheduler::cmdApplyAll_Click);
    connect(cmdApplySelected, &QPushButton::clicked, this, &frmScheduler::cmdApplySelected_Click);

    optDay->setChecked(true);
    OptNoEnd->setChecked(true);
    DTPEndDate->setEnabled(false);
    // Both buttons start disabled and are enabled only by Timer1_Timer, on its first tick at the
    // earliest.
    cmdApplyAll->setEnabled(false);
    cmdApplySelected->setEnabled(false);

    Timer1 = new platform::Timer(this);
    Timer1->setInterval(TimerMs);
    connect(Timer1, &platform::Timer::timeout, this, &frmScheduler::Timer1_Timer);

    platform::OpenWindows::add(this);
    // Form_Load needs the widgets, layouts and owner set up above. The timer starts after it, once
    // the list has been filled.
    Form_Load();
    Timer1->setEnabled(true);
}

frmScheduler::~frmScheduler()
{
    platform::OpenWindows::remove(this);
}

QList<QCheckBox *> frmScheduler::weekDayBoxes() const
{
    return {chkSun, chkMon, chkTue, chkWed, chkThu, chkFri, chkSat};
}

QTreeWidgetItem *frmScheduler::node(const QString &key) const
{
    for (QTreeWidgetItemIterator it(tv1); *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

// The plant is read once, on opening, and nothing later refreshes it. The tree must be built
// before the root is clicked, because AddScheduleRow looks up each amplifier's name and path in
// the tree.
void frmScheduler::Form_Load()
{
    if (m_owner && m_owner->GroupAdministrator1)
        m_structure = m_owner->GroupAdministrator1->structure();
    optDay_MouseUp();
    AddTreeNode(1);
    if (QTreeWidgetItem *root = node(QStringLiteral("R"))) {
        tv1->setCurrentItem(root);
        root->setExpanded(true);
        tv1_NodeClick(root);
    }
    tv1->expandAll();
    setColumnWidths();
}

void frmScheduler::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list has its width only once the window is laid out.
    setColumnWidths();
}

// The first three columns share 40 per cent, and the Task column alone gets the full width, so
// long summaries are reached by scrolling sideways. With 7130 twips, w is 7000 and the columns get
// 1750, 700, 350 and 7000 twips. The floor of 32 pixels keeps a column visible while the list is
// still very narrow.
void frmScheduler::setColumnWidths()
{
    // Shares of the list's width less a margin, as the list was designed in twips.
    const double w = twips::fromPixelsX(ListView1->viewport()->width()) - 130;
    const auto px = [](double tw) { return std::max(twips::toPixelsX(tw), 32); };
    ListView1->setColumnWidth(0, px(w * 25 / 100));
    ListView1->setColumnWidth(1, px(w * 10 / 100));
    ListView1->setColumnWidth(2, px(w * 5 / 100));
    ListView1->setColumnWidth(3, px(w));
}

// Adds the item and then, depth first, all items that name it as their parent. The parent node
// must already be in the tree; if it is not, the item is left out together with everything below
// it. The parent links must form no loop, since the recursion ends only where no item refers to
// the current one.
void frmScheduler::AddTreeNode(int index)
{
    if (!m_structure.isItem(index))
        return;
    const Albero &item = m_structure.at(index);
    QTreeWidgetItem *created = nullptr;
    if (item.strReference == QLatin1String("R")) {
        created = new QTreeWidgetItem(tv1);
        created->setIcon(0, group::listIcon(group::Pic::Root));
    } else {
        QTreeWidgetItem *parent = node(item.strParent);
        if (!parent)
            return;
        created = new QTreeWidgetItem(parent);
        // Apart from the root, a key that contains a G gets the group icon, and any other key the
        // amplifier icon.
        const bool isGroup = item.strReference.contains(u'G');
        created->setIcon(0, group::listIcon(isGroup ? group::Pic::Group : group::Pic::AmpOnline));
    }
    created->setText(0, item.strName);
    created->setData(0, KeyRole, item.strReference);
    const QString reference = item.strReference;
    for (int j = 1; j <= m_structure.upperBound(); ++j) {
        if (m_structure.at(j).strParent == reference)
            AddTreeNode(j);
    }
}

// Rebuilds the list for the clicked item. The old rows are deleted, so pointers to them and the
// selection do not survive this call.
void frmScheduler::tv1_NodeClick(QTreeWidgetItem *clicked)
{
    if (!clicked)
        return;
    // One read of the store for the whole list.
    std::optional<clsIni::Snapshot> snapshot;
    if (m_owner)
        snapshot.emplace(m_owner->m_objIni);
    const int index = m_structure.FindIndex(clicked->data(0, KeyRole).toString());
    IdArray ids;
    int last = 0;
    m_structure.GetGroupElement(index, ids, last);
    ListView1->clear();
    // The ids start at slot 1; slot 0 is not used. ShowSchedule is called for its summary here,
    // but it fills the fields as well, so after the loop they show the last amplifier.
    for (int i = 1; i < ids.size(); ++i)
        AddScheduleRow(ids.at(i), ShowSchedule(ids.at(i)));
    // Puts the first listed amplifier back into the fields, which the loop left on the last one.
    if (ids.size() > 1)
        ShowSchedule(ids.at(1));
}

// The Group column shows the names from the root down to the amplifier's parent: an amplifier in
// "Hall" under the root "Plant" gets "Plant\Hall". One that has no node or no parent in the tree
// gets the root's name alone.
void frmScheduler::AddScheduleRow(qint16 id, const QString &summary)
{
    QTreeWidgetItem *amp = node(QStringLiteral("A") + QString::number(id));
    QString path;
    if (amp && amp->parent()) {
        QStringList texts;
        for (QTreeWidgetItem *n = amp->parent(); n; n = n->parent())
            texts.prepend(n->text(0));
        path = texts.join(u'\\');
    } else if (QTreeWidgetItem *root = node(QStringLiteral("R"))) {
        path = root->text(0);
    }
    auto *row = new QTreeWidgetItem(ListView1);
    row->setText(0, path);
    row->setText(1, amp ? amp->text(0) : QString());
    row->setText(2, platform::localeWhole(id));
    row->setText(3, summary);
}

// Only the fields are wanted here, so the summary is dropped. With several rows selected, the
// fields show the row clicked last, and "Apply to selected" writes those same fields to every
// selected row.
void frmScheduler::ListView1_ItemClick(QTreeWidgetItem *row)
{
    if (row)
        ShowSchedule(rowId(row));
}

void frmScheduler::showFrames(bool daily)
{
    frmDay->setVisible(daily);
    frmWeekly->setVisible(!daily);
}

// Switches everything that None makes meaningless. The end date needs more than the general
// switch: it is enabled only while OptEnd is checked as well, because WriteSchedule takes an
// enabled DTPEndDate to mean that the programme has an end.
void frmScheduler::EnableScheduleFields(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{frmDay, txtDays, UpDown1, Frame1, txtOn, txtOff, Frame2,
                                                       dtPStartDate, OptEnd, OptNoEnd, lblEvery, lblDays, lblOn,
                                                       lblOff, lblStart})
        w->setEnabled(enabled);
    DTPEndDate->setEnabled(enabled && OptEnd->isChecked());
}

// Loads one amplifier's section into the fields and composes its summary on the way, for example
// "Turn on at 08:30 and turn off at 17:00, every 2 days, from ...". The result is empty when there
// is no programme.
QString frmScheduler::ShowSchedule(qint16 id)
{
    dtPStartDate->setDate(today());
    DTPEndDate->setDate(today());
    QString summary;
    // The value stays empty when the owner is gone, which the code below takes as a key that is
    // not set.
    const auto read = [this, id](const char *name) {
        QString value;
        if (m_owner)
            m_owner->m_objIni.GetKey(QString::number(id), QLatin1String(name), value);
        return value;
    };
    const QString on = read("On");
    // On decides whether there is a programme at all. WriteSchedule blanks it for None and fills
    // it for the other two choices.
    if (!on.isEmpty()) {
        EnableScheduleFields(true);
        txtOn->setText(shownTime(on));
        summary = QStringLiteral("Turn on at ") + shownTime(on);
        const QString off = read("Off");
        txtOff->setText(shownTime(off));
        summary += QStringLiteral(" and turn off at ") + shownTime(off);
        const QString days = read("Days");
        // Days is looked at first, and Weeks only when Days is empty. WriteSchedule keeps to the
        // same split by filling just one of the two.
        if (!days.isEmpty()) {
            optDay->setChecked(true);
            showFrames(true);
            const int n = wholeNumber(days);
            txtDays->setText(platform::localeWhole(n));
            summary += QStringLiteral(", every %1%2").arg(platform::localeWhole(n)).arg(n < 2 ? QStringLiteral(" day") : QStringLiteral(" days"));
        } else {
            const QString weeks = read("Weeks");
            if (!weeks.isEmpty()) {
                const int n = wholeNumber(weeks);
                txtweeks->setText(platform::localeWhole(n));
                summary += QStringLiteral(", every %1%2").arg(platform::localeWhole(n)).arg(n < 2 ? QStringLiteral(" week on")
                                                                             : QStringLiteral(" weeks on"));
                const QString weekDays = read("WeekDays");
                const QList<QCheckBox *> boxes = weekDayBoxes();
                for (int d = 1; d <= 7; ++d) {
                    // Looks for the digit anywhere in the text, so the separating spaces do not
                    // matter. " 2 4" checks Mon and Wed and, with one week, makes the summary read
                    // ", every 1 week on Mon Wed".
                    if (weekDays.contains(QChar(u'0' + d))) {
                        boxes.at(d - 1)->setChecked(true);
                        summary += QLatin1String(kDayNames[d - 1]);
                    }
                }
                optWeek->setChecked(true);
                showFrames(false);
            }
        }
        const QString start = read("Start");
        // A start that cannot be read as a date leaves today's date in the picker, set at the top;
        // the summary still shows the stored text.
        if (const std::optional<QDate> d = schedule::ansiDate(start))
            dtPStartDate->setDate(*d);
        summary += QStringLiteral(", from ") + platform::localeDigits(start);
        const QString end = read("End");
        if (!end.isEmpty()) {
            OptEnd->setChecked(true);
            // Checking OptEnd from code does not run OptEnd_Click, so the date box has to be
            // enabled here.
            DTPEndDate->setEnabled(true);
            if (const std::optional<QDate> d = schedule::ansiDate(end))
                DTPEndDate->setDate(*d);
            summary += QStringLiteral(" until ") + platform::localeDigits(end);
        }
    }
    UpDown1->setBuddy(txtDays);
    return summary;
}

// Must be called with a batch open on the store and after apply() has checked the fields: the
// periods are dereferenced without a test, and an empty one would be undefined behaviour.
void frmScheduler::WriteSchedule(qint16 id)
{
    if (!m_owner)
        return;
    clsIni &store = m_owner->m_objIni;
    const QString section = QString::number(id);
    // A write that fails spoils the batch, which reports it once at its commit.
    const auto write = [&](const QString &name, const QString &value) { store.SetKey(section, name, value); };
    // Blanks every key of the programme first, so that nothing of the former one remains, such as
    // Weeks and WeekDays after a change to daily. For None this is all that happens, and the empty
    // On then reads as no programme.
    for (const QString &name : schedule::keyNames())
        write(name, QString());
    if (optDay->isChecked()) {
        // Stored in plain digits through QString::number, whereas the text box shows the number in
        // the user's locale.
        write(QStringLiteral("Days"), QString::number(*schedule::period(txtDays->text())));
    } else if (optWeek->isChecked()) {
        write(QStringLiteral("Weeks"), QString::number(*schedule::period(txtweeks->text())));
        QString weekDays;
        const QList<QCheckBox *> boxes = weekDayBoxes();
        for (int d = 1; d <= 7; ++d) {
            if (boxes.at(d - 1)->isChecked())
                weekDays += QStringLiteral(" %1").arg(d);
        }
        write(QStringLiteral("WeekDays"), weekDays);
    }
    if (!optNone->isChecked()) {
        // apply() let through only times of day.
        write(QStringLiteral("On"), schedule::storeTime(schedule::timeOfDay(txtOn->text()).value_or(QTime(0, 0))));
        write(QStringLiteral("Off"), schedule::storeTime(schedule::timeOfDay(txtOff->text()).value_or(QTime(0, 0))));
        write(QStringLiteral("Start"), Tools().GetANSIShortFormat(dtPStartDate->date().startOfDay()));
        // The enabled state stands for the choice between "End date" and "No end date"; when the
        // box is disabled, End keeps the blank written above.
        if (DTPEndDate->isEnabled())
            write(QStringLiteral("End"), Tools().GetANSIShortFormat(DTPEndDate->date().startOfDay()));
    }
}

// Checks the fields, writes them to all given rows in one batch and only then updates the running
// schedule and the list. The checks come first, so a refused field leaves the store untouched. The
// rows may be empty, as the buttons do not depend on a selection; then no section is written.
void frmScheduler::apply(const QList<QTreeWidgetItem *> &rows)
{
    const QPointer<frmScheduler> self(this);
    // The message box waits; the window may be closed meanwhile.
    const auto refuse = [&self](const QString &why, QLineEdit *box) {
        const QPointer<QLineEdit> field(box);
        Ui::msgBox(why, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Scheduler"));
        if (self && field)
            field->setFocus();
    };
    // A period that is no whole number of at least 1 would never fall due.
    const auto refused = [&refuse](QLineEdit *box, const QString &what) {
        if (schedule::period(box->text()))
            return false;
        refuse(QStringLiteral("The number of %1 must be a whole number of at least 1.").arg(what), box);
        return true;
    };
    // Only the period of the chosen recurrence is tested, so bad text in the hidden frame does not
    // stand in the way.
    if ((optDay->isChecked() && refused(txtDays, QStringLiteral("days")))
        || (optWeek->isChecked() && refused(txtweeks, QStringLiteral("weeks"))))
        return;
    if (!optNone->isChecked()) {
        // The buttons wait for two times of day, but a click can come before
        // the timer has seen a field emptied.
        const std::optional<QTime> on = schedule::timeOfDay(txtOn->text());
        const std::optional<QTime> off = schedule::timeOfDay(txtOff->text());
        if (!on || !off)
            return refuse(QStringLiteral("On and Off must each be a time of day from 00:00 to 23:59."),
                          !on ? txtOn : txtOff);
        // The amplifier would be switched on and straight off again.
        if (*on == *off)
            return refuse(QStringLiteral("On and Off are both %1: the amplifier would be switched on and off at "
                                         "the same time. Choose two different times.")
                              .arg(schedule::storeTime(*on)),
                          txtOff);
    }
    // The ids are copied out of the rows now, since the list is rebuilt at the end and its row
    // items are deleted.
    QList<qint16> ids;
    for (QTreeWidgetItem *row : rows)
        ids.append(rowId(row));
    if (!m_owner)
        return;
    // One click, one save: a kill or a full disk leaves the store as it was
    // or with every programme of the click, never some of each.
    QString failure;
    {
        // The inner block ends the batch before a message box can wait for the operator and before
        // the schedule is read again.
        clsIni::Batch batch(m_owner->m_objIni);
        for (qint16 id : ids)
            WriteSchedule(id);
        if (!batch.commit())
            failure = batch.errorString();
    }
    if (!failure.isEmpty()) {
        // Nothing was stored: the next times stay those of the programmes the
        // store still holds, and so does the list. The fields keep what the
        // operator set, for another try.
        QStringList names;
        for (qint16 id : ids)
            names.append(QString::number(id));
        Ui::msgBox(QStringLiteral("The programme of amplifier(s) %1 could not be stored; the schedule stays as it "
                                  "was.\r\n%2")
                       .arg(names.join(QStringLiteral(", ")), failure),
                   MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Scheduler"));
        // Leaves without touching any member, as the window may have been closed while the message
        // was showing.
        return;
    }
    // The run works with the new programmes at once.
    for (qint16 id : ids) {
        // Cleared only after a successful commit and before GetSchedule runs, so that no time from
        // the former programme is still in the table by then.
        ScheduleTable[id].NextOn.clear();
        ScheduleTable[id].NextOff.clear();
    }
    m_owner->GetSchedule();
    // Reads the list again from the store. This also moves the fields to the first listed
    // amplifier and drops the selection.
    tv1_NodeClick(tv1->currentItem());
}

void frmScheduler::cmdApplyAll_Click()
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        rows.append(ListView1->topLevelItem(i));
    apply(rows);
}

void frmScheduler::cmdApplySelected_Click()
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        if (ListView1->topLevelItem(i)->isSelected())
            rows.append(ListView1->topLevelItem(i));
    }
    apply(rows);
}

// Also called by Form_Load and optNone_MouseUp, so it prepares the daily view but does not check
// optDay itself. After a click on None, None therefore stays checked.
void frmScheduler::optDay_MouseUp()
{
    EnableScheduleFields(true);
    optWeek->setChecked(false);
    showFrames(true);
}

void frmScheduler::optWeek_MouseUp()
{
    EnableScheduleFields(true);
    optDay->setChecked(false);
    showFrames(false);
}

// The order matters: optDay_MouseUp enables the fields, so they must be disabled after it. The
// result is the daily frame, greyed out.
void frmScheduler::optNone_MouseUp()
{
    optDay_MouseUp();
    EnableScheduleFields(false);
}

void frmScheduler::OptEnd_Click() { DTPEndDate->setEnabled(true); }
void frmScheduler::OptNoEnd_Click() { DTPEndDate->setEnabled(false); }

// Polls every TimerMs instead of following each field's signals. None needs only a listed
// amplifier; daily also needs two valid times, and weekly at least one checked day on top of that.
// The periods are not tested here but in apply(), which can tell the operator what is wrong.
void frmScheduler::Timer1_Timer()
{
    bool enabled = false;
    const bool rows = ListView1->topLevelItemCount() > 0;
    const QList<QCheckBox *> boxes = weekDayBoxes();
    if (optNone->isChecked()) {
        enabled = rows;
    } else if (optWeek->isChecked()
               && std::none_of(boxes.cbegin(), boxes.cend(), [](const QCheckBox *b) { return b->isChecked(); })) {
        enabled = false;
    } else {
        enabled = schedule::timeOfDay(txtOn->text()) && schedule::timeOfDay(txtOff->text()) && rows;
    }
    cmdApplyAll->setEnabled(enabled);
    cmdApplySelected->setEnabled(enabled);
}
