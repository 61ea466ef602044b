#pragma once
// The scheduler editor: the plant as a tree, the amplifiers under the chosen
// item with a summary of their on/off programme, and the fields of one
// programme, which the Apply buttons write to all listed or to the selected
// amplifiers of the main window's schedule store.
#include "PlantStructure.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
#include <QLineEdit>
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class frmGroup;

namespace platform {
class Timer;
}

// A spin control beside a text box: steps the whole number in it between 1
// and a maximum, and leaves typed text alone.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    UpDown(int maximum, QWidget *parent);
    void setBuddy(QLineEdit *buddy) { m_buddy = buddy; }
    QLineEdit *buddy() const { return m_buddy; }
    int maximum() const { return m_maximum; }
    void stepBy(int steps);

private:
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QPointer<QLineEdit> m_buddy;
    int m_maximum;
};

class frmScheduler : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TimerMs = 500;
    static constexpr int MaxDays = 7;
    static constexpr int MaxWeeks = 5;

    explicit frmScheduler(frmGroup *owner);
    ~frmScheduler() override;

    QTreeWidget *tv1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QGroupBox *frmOccurs = nullptr;
    QRadioButton *optDay = nullptr;
    QRadioButton *optWeek = nullptr;
    QRadioButton *optNone = nullptr;
    QGroupBox *frmDay = nullptr;
    QLabel *lblEvery = nullptr;
    QLineEdit *txtDays = nullptr;
    UpDown *UpDown1 = nullptr;
    QLabel *lblDays = nullptr;
    QGroupBox *frmWeekly = nullptr;
    QLineEdit *txtweeks = nullptr;
    UpDown *UpDown2 = nullptr;
    QCheckBox *chkSun = nullptr;
    QCheckBox *chkMon = nullptr;
    QCheckBox *chkTue = nullptr;
    QCheckBox *chkWed = nullptr;
    QCheckBox *chkThu = nullptr;
    QCheckBox *chkFri = nullptr;
    QCheckBox *chkSat = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *lblOn = nullptr;
    QLineEdit *txtOn = nullptr;
    QLabel *lblOff = nullptr;
    QLineEdit *txtOff = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *lblStart = nullptr;
    QDateEdit *dtPStartDate = nullptr;
    QRadioButton *OptEnd = nullptr;
    QDateEdit *DTPEndDate = nullptr;
    QRadioButton *OptNoEnd = nullptr;
    QPushButton *cmdApplyAll = nullptr;
    QPushButton *cmdApplySelected = nullptr;
    platform::Timer *Timer1 = nullptr;

    // The week-day boxes, Sunday first.
    QList<QCheckBox *> weekDayBoxes() const;

    // The operator's actions.
    void tv1_NodeClick(QTreeWidgetItem *node);
    void ListView1_ItemClick(QTreeWidgetItem *row);
    void optDay_MouseUp();
    void optWeek_MouseUp();
    void optNone_MouseUp();
    void OptEnd_Click();
    void OptNoEnd_Click();
    void cmdApplyAll_Click();
    void cmdApplySelected_Click();
    void Timer1_Timer();

    // The tree node of a key ("R", "G1", "A5"), or nullptr.
    QTreeWidgetItem *node(const QString &key) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void AddTreeNode(int index);
    void AddScheduleRow(qint16 id, const QString &summary);
    void EnableScheduleFields(bool enabled);
    QString ShowSchedule(qint16 id);
    // Rewrites the amplifier's section from the fields, into the store's open
    // batch.
    void WriteSchedule(qint16 id);
    // Writes the rows' programmes in one save of the store; nothing when a
    // period is no whole number of at least 1. A save that failed is reported
    // once and leaves the store and the next times as they were.
    void apply(const QList<QTreeWidgetItem *> &rows);
    void showFrames(bool daily);
    void setColumnWidths();

    QPointer<frmGroup> m_owner;
    PlantStructure m_structure;
};
