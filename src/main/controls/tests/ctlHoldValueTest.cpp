/*
 * Checks a numeric display that lets a larger reading through at once and a smaller or equal one
 * only after a hold time, first on the bare model with hand-fed tick counts, then on the control
 * with a fake clock. The control tests mostly read the label's text, which covers the path from
 * setValue through the hold and the number format to the label. That text depends on the default
 * locale, so the locale is fixed while text is compared and put back afterwards.
 */
#include <controls/ctlHoldValue.h>

#include <Clock.h>

#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Runs a block under a default locale and restores the previous one.
class LocaleScope
{
public:
    // The current default is saved in the initializer, before the body replaces it; the other
    // order would save the new locale and lose the old one.
    explicit LocaleScope(const QLocale &l) : m_saved(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(HoldValueModel, ALargerValueShowsAtOnceASmallerOneAfterTheHold)
{
    HoldValueModel m;
    m.accept(5.0f, 10000);
    struct Row { quint32 at; float offered; bool accepted; float shown; };
    const Row rows[] = {
        {10100, 7.0f, true, 7.0f},   // larger: at once
        {10300, 6.0f, false, 7.0f},  // 200 ms later: held
        {11100, 7.0f, false, 7.0f},  // equal within the hold: no restart
        {11101, 6.0f, true, 6.0f},   // more than 1000 ms after the 7
        {12101, 6.0f, false, 6.0f},  // exactly the hold time: still held
        {12102, 6.0f, true, 6.0f},   // equal after the hold: taken, the hold restarts
        {12500, 2.0f, false, 6.0f},
    };
    // accepts only answers and accept stores, so the refused 6.0 at 10300 leaves both the shown
    // 7.0 and its start time of 10100 alone: 11100 is exactly 1000 ms later and still refused,
    // 11101 is taken.
    for (const Row &r : rows) {
        EXPECT_EQ(m.accepts(r.offered, r.at), r.accepted) << r.at;
        if (r.accepted)
            m.accept(r.offered, r.at);
        EXPECT_EQ(m.shown(), r.shown) << r.at;
    }
}

TEST(HoldValueModel, TheHoldSurvivesTheTickCounterWrapping)
{
    HoldValueModel m;
    m.accept(9.0f, 0xFFFFFF00u);
    // Unsigned subtraction gives 0x100 - 0xFFFFFF00 = 0x200, so the elapsed time stays right
    // although the later tick is the smaller number.
    EXPECT_FALSE(m.accepts(1.0f, 0x00000100u)); // 512 ms later, across the wrap
    EXPECT_TRUE(m.accepts(1.0f, 0x00000300u));  // 1024 ms later
}

TEST(HoldValueModel, Formats)
{
    struct Row { qint16 decimals; float value; const char *dot; const char *comma; };
    const Row rows[] = {
        {4, 7.0f, "7.0000", "7,0000"},
        {2, 3.14159f, "3.14", "3,14"},
        {1, 0.25f, "0.2", "0,2"},      // half to even
        {1, -0.04f, "0.0", "0,0"},     // no "-0.0"
        {3, 1234.5f, "1234.500", "1234,500"},
        {0, 7.0f, "7", "7"},
        {0, 2.5f, "2.5", "2,5"},
        {0, 0.1f, "0.1", "0,1"},       // seven digits of the float
        {0, 1234.5f, "1234.5", "1234,5"},
        {-1, 12345678.0f, "1.234568E+07", "1,234568E+07"},
    };
    for (const char *name : {"en_US", "de_DE"}) {
        LocaleScope scope{QLocale(QString::fromLatin1(name))};
        // The expected column follows the separator the locale reports, not the locale's name.
        const bool comma = QLocale().decimalPoint() == QLatin1String(",");
        for (const Row &r : rows) {
            HoldValueModel m;
            m.setNumDecimalPlaces(r.decimals);
            EXPECT_EQ(m.format(r.value), QString::fromLatin1(comma ? r.comma : r.dot)) << name << " " << r.value;
        }
    }
}

class HoldValueTest : public ::testing::Test
{
protected:
    HoldValueTest() { ctl.resize(90, 20); }
    QString text() const { return ctl.lblText()->text(); }
    // Members are built in this order: the locale and the clock are in place before the control
    // formats its first text, and both outlive it.
    LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    platform::FakeClock clock{50000};
    ctlHoldValue ctl;
};

TEST_F(HoldValueTest, ShowsReadingsWithTheHold)
{
    EXPECT_EQ(text(), "0.0000");
    ctl.setValue(5);
    EXPECT_EQ(text(), "5.0000");
    clock.advance(100);
    ctl.setValue(7);
    EXPECT_EQ(text(), "7.0000");
    clock.advance(200);
    ctl.setValue(6);
    EXPECT_EQ(ctl.Value(), 7.0f); // the shown value, not the last offered
    clock.advance(1000);
    // 1200 ms have passed since the 7 was taken; the refused 6 in between did not restart the
    // hold.
    ctl.setValue(6);
    EXPECT_EQ(text(), "6.0000");
}

TEST_F(HoldValueTest, DecimalsRedrawTheHoldTimeDoesNot)
{
    ctl.setValue(3.14159f);
    ctl.setNumDecimalPlaces(2);
    EXPECT_EQ(text(), "3.14");
    // Zero places selects the general form with up to seven significant digits. The full reading
    // returns because the control kept the value, not the shortened text.
    ctl.setNumDecimalPlaces(0);
    EXPECT_EQ(text(), "3.14159");
    ctl.setHoldTime(100);
    EXPECT_EQ(text(), "3.14159");
    clock.advance(101);
    // 101 ms is past the new hold of 100; under the default of 1000 the smaller reading would
    // still be refused.
    ctl.setValue(1);
    EXPECT_EQ(text(), "1");
}

TEST_F(HoldValueTest, TheLabelFillsTheControlRightAligned)
{
    ctl.show();
    ctl.resize(120, 30);
    EXPECT_EQ(ctl.lblText()->geometry(), QRect(0, 0, 120, 30));
    EXPECT_TRUE(ctl.lblText()->alignment() & Qt::AlignRight);
    EXPECT_EQ(ctl.lblText()->objectName(), "lblText");
}

TEST_F(HoldValueTest, AHostThatStoresNothingGetsWhiteArialOnBlack)
{
    widgets::PropertyBag bag;
    ctlHoldValue loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(bag.readOrder(), (QStringList{"Value", "HoldTime", "NumDecimalPlaces", "Font", "BackColor", "ForeColor"}));
    EXPECT_EQ(loaded.BackColor(), 0u);
    EXPECT_EQ(loaded.ForeColor(), widgets::oleRgb(255, 255, 255));
    EXPECT_EQ(loaded.Font(), ctlHoldValue::defaultFont());
    EXPECT_EQ(loaded.NumDecimalPlaces(), 4);
    EXPECT_EQ(loaded.HoldTime(), 1000);
    EXPECT_EQ(loaded.lblText()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(loaded.lblText()->palette().color(QPalette::Window), QColor(Qt::black));

    // And a control left at its defaults stores nothing.
    widgets::PropertyBag written;
    loaded.WriteProperties(written);
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(HoldValueTest, SettingsRoundTrip)
{
    QFont big = ctlHoldValue::defaultFont();
    big.setPointSizeF(14);
    ctl.setFont(big);
    ctl.setBackColor(widgets::oleRgb(20, 24, 30));
    ctl.setForeColor(widgets::oleRgb(255, 176, 0));
    ctl.setValue(12.5f);
    ctl.setHoldTime(3000);
    ctl.setNumDecimalPlaces(1);
    widgets::PropertyBag bag;
    ctl.WriteProperties(bag);
    EXPECT_EQ(bag.names(), (QStringList{"Font", "BackColor", "ForeColor", "Value", "HoldTime", "NumDecimalPlaces"}));

    ctlHoldValue loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Font(), big);
    EXPECT_EQ(loaded.BackColor(), widgets::oleRgb(20, 24, 30));
    EXPECT_EQ(loaded.ForeColor(), widgets::oleRgb(255, 176, 0));
    EXPECT_EQ(loaded.Value(), 12.5f); // larger than the 0 shown: taken through the hold
    EXPECT_EQ(loaded.HoldTime(), 3000);
    // Value is read before NumDecimalPlaces, so it is the later redraw with one place that turns
    // 12.5000 into 12.5.
    EXPECT_EQ(loaded.lblText()->text(), "12.5");
}
