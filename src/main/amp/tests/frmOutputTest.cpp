// The output damping dialog of channel 1 of the R-series DSP amplifier: the
// cable calculator, Apply, the output resistance entry and switch reaching
// the amplifier, the damping table, the load impedance text.
#include "AmpFixture.h"

#include "DspChannelOut.h"
#include "LocaleNumber.h"
#include "ProgramLocale.h"
#include "amp/frmOutput.h"

#include <PicToggle.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace amptest;

namespace {

// The fixture holds the dialog in a QPointer, which turns null by itself once the dialog is
// deleted, so a test can ask whether the window is gone.
class DampingDialog : public AmpFixture
{
protected:
    // The window is looked up again after showing it, by form name, device and channel. The
    // pointer starts as null, and qobject_cast gives null for any other class, so
    // ASSERT_TRUE(open()) stops a test that has no dialog to work on.
    frmOutput *open(qint16 ch = 1)
    {
        ampwindows::ShowOutputForm(kId, ch, QStringLiteral("R3 DSP"));
        settleAll();
        QWidget *w = nullptr;
        FindOpenForm(QStringLiteral("frmOutput"), kId, ch, w);
        dialog = qobject_cast<frmOutput *>(w);
        return dialog;
    }
    // Sends real key events, because setText() does not emit the signal for a user's edit.
    // Backspace on the full selection empties the field first, and passing Qt::Key_unknown leaves
    // out the closing key.
    void type(QLineEdit *b, const QString &text, Qt::Key then = Qt::Key_Return)
    {
        b->setFocus();
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Backspace);
        QTest::keyClicks(b, text);
        if (then != Qt::Key_unknown)
            QTest::keyClick(b, then);
    }
    // Button 0 stands for metric and button 1 for AWG.
    void chooseUnit(bool metric) { QTest::mouseClick(dialog->optMetric[metric ? 0 : 1], Qt::LeftButton); }
    // Reads channel 1 whatever channel open() was given.
    double storedROut() { return storedChannel(1).OutSetting()->AmpRout(); }
    qint32 storedMode() { return storedChannel(1).OutSetting()->Mode(); }

    QPointer<frmOutput> dialog;
};

TEST_F(DampingDialog, CalculatorAndApplyUnderBothDecimalSeparators)
{
    struct Row { bool metric; int size; QString length; QString result; QString rout; double sent; };
    // At size index 9 a metre counts 0.014 ohm, so 10 m gives 0.14. Apply negates the result and
    // rounds it to one decimal: 0.175 becomes -0.2. The third row checks the limit, as 28 ohm is
    // sent as -2.0.
    const Row rows[] = {
        {true, 9, "10", "0.14", "-0.1", -0.1},
        {false, 6, "100", "0.3178", "-0.3", -0.3},
        {true, 0, "200", "28", "-2.0", -2.0},
        {true, 9, "12.5", "0.175", "-0.2", -0.2},
    };
    for (const char *localeName : {"en_US", "it_IT"}) {
        const QLocale locale(QString::fromLatin1(localeName));
        LocaleScope scope(locale);
        const QChar point = locale.decimalPoint().at(0);
        ASSERT_TRUE(open());
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(localeName) + " " + r.length.toStdString());
            chooseUnit(r.metric);
            // Expected even when the unit was already chosen, as between the two metric rows at
            // the end: a click on the unit demands a new size and length.
            EXPECT_FALSE(dialog->cmdApply->isEnabled());
            dialog->cmbWireSize->setCurrentIndex(r.size);
            // Typed with the other separator than the locale's: both are read.
            QString typed = r.length;
            // Under en_US "12.5" is typed as "12,5"; under it_IT it is typed with the point.
            typed.replace('.', point == '.' ? ',' : '.');
            type(dialog->txtWireLen, typed);
            EXPECT_EQ(dialog->txtResult->text(), QString(r.result).replace('.', point));
            ASSERT_TRUE(dialog->cmdApply->isEnabled());
            // The table already holds the typed values before Apply is pressed; the tuple is unit,
            // length, size index.
            EXPECT_EQ(damping(kId, 1), std::make_tuple(r.metric, ParseLocaleNumber(r.length), double(r.size)));
            // The count below expects exactly one letter for this row, so the effects of typing
            // have to be finished before the click.
            settleAll();
            QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
            EXPECT_EQ(dialog->txtROut->text(), QString(r.rout).replace('.', point));
            EXPECT_DOUBLE_EQ(storedROut(), r.sent);
            EXPECT_EQ(letters().count('x'), 1);
        }
        dialog->close();
        settleAll();
    }
}

// What the dialog shows it reads back: a stored length, the cable's resistance
// that Apply turns into the output resistance, and the wire sizes of the list.
TEST_F(DampingDialog, ShownLengthsAndResistancesReadBackInEveryLocale)
{
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        testenv::ProgramLocale locale(lang);
        // The arguments run unit, size index, length, while damping() returns the length before
        // the index. A length of 1500 has enough digits for a locale to put a group separator in
        // it.
        SetAmpDampingValues(kId, 1, true, 9, 1500);
        ASSERT_TRUE(open());
        EXPECT_EQ(dialog->txtWireLen->text(), platform::localeNumber(1500));
        // Index 9 of the metric list must parse to 2.5, whatever decimal separator the list shows.
        EXPECT_EQ(ParseLocaleNumber(dialog->cmbWireSize->itemText(9)), 2.5);
        // Opening and closing the window keep the stored length.
        EXPECT_EQ(damping(kId, 1), std::make_tuple(true, 1500.0, 9.0));
        dialog->close();
        settleAll();
        EXPECT_EQ(damping(kId, 1), std::make_tuple(true, 1500.0, 9.0));

        // 50 m of 2.5 mm2: 0.7 ohm, which Apply sends as -0.7.
        ASSERT_TRUE(open());
        type(dialog->txtWireLen, QStringLiteral("50"));
        EXPECT_EQ(dialog->txtResult->text(), platform::localeNumber(0.7));
        EXPECT_EQ(damping(kId, 1), std::make_tuple(true, 50.0, 9.0));
        settleAll();
        QTest::mouseClick(dialog->cmdApply, Qt::LeftButton);
        EXPECT_EQ(dialog->txtROut->text(), platform::localeNumber(-0.7, 'f', 1));
        EXPECT_DOUBLE_EQ(storedROut(), -0.7);
        EXPECT_EQ(letters().count('x'), 1);
        // An arrow key steps from what is shown.
        dialog->txtROut->setFocus();
        // One step is 0.1, so -0.7 goes to -0.8 and is stored at once.
        QTest::keyClick(dialog->txtROut, Qt::Key_Down);
        EXPECT_DOUBLE_EQ(storedROut(), -0.8);
        dialog->close();
        settleAll();
        EXPECT_EQ(damping(kId, 1), std::make_tuple(true, 50.0, 9.0));
        // The stored channel outlives the dialog, so the resistance is put back before the next
        // locale starts.
        storedChannel(1).OutSetting()->setAmpRout(0);
    }
}

TEST_F(DampingDialog, ArrowStepsStayWithinPlusMinusTwo)
{
    testenv::ProgramLocale locale("C");
    ASSERT_TRUE(open());
    struct Row { QString start; Qt::Key key; QString after; bool sent; };
    // A step past the end is cut to the limit: 1.95 plus 0.1 gives 2.0 and is sent. A value
    // already at the limit, or text that is no number, stays as it is and sends nothing.
    const Row rows[] = {
        {"1.95", Qt::Key_Up, "2.0", true},
        {"2.0", Qt::Key_Up, "2.0", false},
        {"-2.0", Qt::Key_Down, "-2.0", false},
        {"0.0", Qt::Key_Down, "-0.1", true},
        {"abc", Qt::Key_Up, "abc", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.start.toStdString());
        // The entry is locked while damping is off, and a disabled widget takes no key presses.
        dialog->txtROut->setEnabled(true);
        dialog->txtROut->setText(r.start);
        settleAll();
        QTest::keyClick(dialog->txtROut, r.key);
        EXPECT_EQ(dialog->txtROut->text(), r.after);
        EXPECT_EQ(letters().count('x'), r.sent ? 1 : 0);
    }
}

TEST_F(DampingDialog, TheSwitchSendsTheModeOnlyOnceFilled)
{
    testenv::ProgramLocale locale("C");
    // With mode 0 the stored 0.5 is shown but cannot be edited. The click alone must set mode 1,
    // send one letter and unlock the entry.
    storedChannel(1).OutSetting()->setMode(0);
    storedChannel(1).OutSetting()->setAmpRout(0.5);
    ASSERT_TRUE(open());
    EXPECT_EQ(dialog->txtROut->text(), "0.5");
    EXPECT_FALSE(dialog->txtROut->isEnabled());
    EXPECT_FALSE(dialog->chkEnableDamping->Value());
    QTest::mouseClick(dialog->chkEnableDamping, Qt::LeftButton);
    EXPECT_TRUE(dialog->chkEnableDamping->Value());
    EXPECT_TRUE(dialog->txtROut->isEnabled());
    EXPECT_EQ(storedMode(), 1);
    EXPECT_EQ(letters().count('x'), 1);
}

TEST_F(DampingDialog, UnitChangeClearsAndTheCloseStoresWhatIsShown)
{
    testenv::ProgramLocale locale("C");
    SetAmpDampingValues(kId, 1, true, 9, 10);
    ASSERT_TRUE(open());
    EXPECT_EQ(dialog->txtResult->text(), "0.14");
    EXPECT_EQ(dialog->lblWireLenUnit->text(), "meters");
    chooseUnit(false);
    EXPECT_EQ(dialog->lblWireSizeUnit->text(), "AWG");
    EXPECT_EQ(dialog->cmbWireSize->count(), 19);
    EXPECT_EQ(dialog->cmbWireSize->currentIndex(), -1);
    EXPECT_TRUE(dialog->txtWireLen->text().isEmpty());
    EXPECT_TRUE(dialog->txtResult->text().isEmpty());
    // The unit change empties the fields only; the table keeps the old cable until the window
    // closes.
    EXPECT_EQ(damping(kId, 1), std::make_tuple(true, 10.0, 9.0));
    dialog->close();
    // An empty length is stored as 0 and a missing wire size as -1.
    EXPECT_EQ(damping(kId, 1), std::make_tuple(false, 0.0, -1.0));

    // A length typed with the other separator is kept as typed when closing.
    ASSERT_TRUE(open());
    // setText() passes by the key handling, so the value can reach the table only through the
    // close.
    dialog->txtWireLen->setText("2,5");
    dialog->close();
    EXPECT_DOUBLE_EQ(DampingTable[kId][1].dblLen, 2.5);
    QString left;
    // Closing also saves the window's place, under a section named after form, device id and
    // channel.
    EXPECT_TRUE(LayoutIni.GetKey(QStringLiteral("frmOutput-4-1"), QStringLiteral("Left"), left));
}

// Escape closes the dialog as its close box does: what is shown is stored,
// and so is where the operator left the window.
TEST_F(DampingDialog, EscapeClosesItAsTheCloseBoxDoes)
{
    testenv::ProgramLocale locale("C");
    ASSERT_TRUE(open());
    dialog->move(dialog->pos() + QPoint(120, 60));
    // The position is read back, not calculated, since the window system may not grant the exact
    // move.
    const QPoint movedTo = dialog->pos();
    dialog->txtWireLen->setText("7.5");
    QTest::keyClick(dialog, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(DampingTable[kId][1].dblLen, 7.5);

    ASSERT_TRUE(open());
    EXPECT_EQ(dialog->pos(), movedTo);
    EXPECT_EQ(dialog->txtWireLen->text(), "7.5");
}

TEST_F(DampingDialog, LoadImpedanceTextAndWarning)
{
    testenv::ProgramLocale locale("C");
    ASSERT_TRUE(open());
    struct Row { double z; QString text; };
    // The text has one decimal and drops a trailing zero: 29.96 shows as 30 and 8.04 as 8. From
    // exactly 30 on, a text replaces the number.
    for (const Row &r : {Row{29.96, "30"}, Row{30, "Hi Z"}, Row{6553.5, "Unknow"}, Row{8.04, "8"}, Row{0.25, "0.2"}}) {
        dialog->SetZOut(r.z);
        EXPECT_EQ(dialog->lblZout->text(), r.text);
    }
    // The last row, 0.25 ohm, is still set when the warning is checked.
    EXPECT_EQ(dialog->lblWarningMessage->text(), "Bandwith is limited\nto <400Hz ,\nIf enabled");
    EXPECT_TRUE(dialog->lblWarning->isVisible());
    // Sets an ordinary load again for the screenshot.
    dialog->SetZOut(8.04);
    testenv::saveScreenshot(dialog, QStringLiteral("frmOutput"));
}

TEST_F(DampingDialog, OpensOncePerChannelAndNeverForAnInvalidId)
{
    ampwindows::ShowOutputForm(0, 1, QString());
    ASSERT_TRUE(open());
    // A QPointer of its own, because the next calls to open() overwrite the member.
    const QPointer<frmOutput> first = dialog;
    ASSERT_TRUE(open());
    EXPECT_EQ(dialog, first);
    ASSERT_TRUE(open(2));
    EXPECT_NE(dialog, first);
    EXPECT_EQ(dialog->windowTitle(), "Ch.2  ID 4 R3 DSP");
    // Not even while another amplifier's dialog of that channel is open.
    ampwindows::ShowOutputForm(0, 1, QString());
    // One message for each of the two refused calls.
    EXPECT_EQ(messages(), (QStringList{"Damping calculation is not allowed for disabled devices.",
                                       "Damping calculation is not allowed for disabled devices."}));
    // Closes the dialogs of channel 1 only, so the first pointer must become null while the one of
    // channel 2 stays.
    ampwindows::CloseDspForms(kId, 1);
    QApplication::processEvents();
    EXPECT_FALSE(first);
    EXPECT_TRUE(dialog);
}

} // namespace
