#pragma once
// The equalizer window on the network control of DspFixture.h: an R-series
// DSP amplifier (id 4) emulated on a line in memory, on a fake clock. The
// window is opened the way the main window opens it and driven by mouse and
// keys through its controls' names.
#include "ChannelFixture.h"
#include "ProgramLocale.h"
#include "TypeText.h"
#include "DspFixture.h"
#include "dsp/DspSlider.h"
#include "dsp/EqGraph.h"
#include "OpenWindows.h"
#include "ProgramFolder.h"
#include "public/Public.h"
#include "Twips.h"
#include "Screenshot.h"
#include "StandardFilterList.h"
#include "UiScript.h"
#include "controls/ctlScrollbar.h"
#include "dsp/frmDspEqualizer.h"
#include "dsp/frmDspEqualizerHost.h"
#include "Freq.h"

#include <PicToggle.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

// Readable failures of texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace eqtest {

using namespace dsptest;

// Switches the default locale for a scope.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &l) : m_before(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

// Driving an open equalizer window through its controls' names, by mouse and keys.
struct WindowDriver
{
    template <typename T = QWidget>
    T *find(const QString &name, int index = -1) const
    {
        for (T *c : w->findChildren<T *>(name)) {
            const QVariant v = c->property("Index");
            if ((v.isValid() ? v.toInt() : -1) == index)
                return c;
        }
        ADD_FAILURE() << "no control " << name.toStdString() << " " << index;
        return nullptr;
    }
    QLineEdit *box(const char *name) const { return find<QLineEdit>(QString::fromLatin1(name)); }
    DspSlider *slider(const char *name) const { return find<DspSlider>(QString::fromLatin1(name)); }
    QComboBox *combo(const char *name) const { return find<QComboBox>(QString::fromLatin1(name)); }
    QTreeWidget *list() const { return find<QTreeWidget>(QStringLiteral("lvwSettings")); }
    QString rowText(int row) const { return list()->topLevelItem(row - 1)->text(0); }
    QString rowTip(int row) const { return list()->topLevelItem(row - 1)->toolTip(0); }
    int rowCount() const { return list()->topLevelItemCount(); }
    DspSetting &edited(int row) const { return *w->editedSettings()->Item(row); }

    void clickRow(int row)
    {
        QTreeWidget *l = list();
        QTreeWidgetItem *item = l->topLevelItem(row - 1);
        l->scrollToItem(item);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
    }
    void doubleClickRow(int row)
    {
        QTreeWidget *l = list();
        QTreeWidgetItem *item = l->topLevelItem(row - 1);
        l->scrollToItem(item);
        // The second press of a double click comes as the double click itself.
        const QPoint at = l->visualItemRect(item).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }
    void click(QWidget *c) { QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center()); }

    // Types into a box as the operator does: the old text selected and
    // replaced, then Enter.
    void type(QLineEdit *b, const QString &text, bool enter = true)
    {
        b->setFocus();
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Backspace);
        testenv::typeText(b, text);
        if (enter)
            QTest::keyClick(b, Qt::Key_Return);
    }
    void key(QWidget *c, Qt::Key k, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(c, k);
    }
    // Chooses a combo entry with the keyboard, as an operator does.
    void choose(QComboBox *c, int index)
    {
        c->setFocus();
        key(c, Qt::Key_Home);
        key(c, Qt::Key_Down, index);
    }

    QPointer<frmDspEqualizer> w;
};

class EqualizerTest : public DspControlTest, public WindowDriver
{
protected:
    // The texts the tests compare are those of the C locale.
    const testenv::ProgramLocale m_cLocale{"C"};

    void SetUp() override
    {
        DspControlTest::SetUp();
        dspeditors::host().control = control.get();
        dspeditors::ClearDspChShowGain();
        QFile::remove(platform::programFilePath(QStringLiteral("layout.lyt")));
        LayoutIni.setFileName(platform::programFilePath(QStringLiteral("layout.lyt")));
    }
    void TearDown() override
    {
        for (QWidget *w : platform::OpenWindows::list()) {
            if (qobject_cast<frmDspEqualizer *>(w))
                delete w;
        }
        dspeditors::host() = dspeditors::Host{};
        LayoutIni.setFileName(QString());
        DspControlTest::TearDown();
    }

    // Opens the window of a channel as the main window does, and lets the
    // first comparison (a full pass that finds nothing to send) go by.
    frmDspEqualizer *open(qint16 ch = 1, qint16 id = kId)
    {
        w = dspeditors::ShowDSPEq(id, ch);
        settleAll();
        return w.data();
    }

    // The list as the amplifier's stored channel (with the model's admitted
    // ranges), and the window opened on it.
    frmDspEqualizer *openOn(std::shared_ptr<DspSettings> l, qint16 ch = 1)
    {
        store(l, ch);
        return open(ch);
    }
    // With the model's admitted ranges and the descriptions of a stored list
    // ("LP", "HP", "Eq1", ...).
    void store(const std::shared_ptr<DspSettings> &l, qint16 ch = 1)
    {
        StandardFilterList::applyLimits(*l, *record(kId).deviceModel);
        for (qint32 i = 1; i <= l->Count(); ++i)
            l->Item(i)->setDescription(i == 1 ? QStringLiteral("LP")
                                       : i == 2 ? QStringLiteral("HP")
                                                : QStringLiteral("Eq%1").arg(i - 2));
        storedChannel(ch).setDspFilterSettings(l->Clone());
    }

    // A window set up by hand with the capabilities given, on the stored list
    // of channel 1, opened as the main window opens it.
    struct Capabilities
    {
        bool shelving = true, custom = false, fir = true, modelChoice = true, protect = false;
    };
    frmDspEqualizer *openWith(const Capabilities &c)
    {
        auto *eq = new frmDspEqualizer();
        eq->setAmplifierId(kId);
        eq->setEnableCustomEq(c.custom);
        eq->setEnableShelving(c.shelving);
        eq->setChannel(1);
        eq->setGraphProperties(10, 40000, 96000);
        eq->loadDspSettings(control->GetDspChannelEqSettings(kId, 1));
        eq->protectFilters(c.protect);
        if (!c.modelChoice)
            eq->HideModel();
        if (!c.fir)
            eq->HideFir();
        eq->show();
        w = eq;
        settleAll();
        return eq;
    }

    // Parameter codes of the 'x' requests sent since the last settle
    // ("04" band gain, "43" crossover frequency, ...).
    QStringList paramCodes() const
    {
        QStringList out;
        for (const QByteArray &p : xParams())
            out.append(QString::fromLatin1(p.mid(3, 2)));
        return out;
    }
};

} // namespace eqtest
