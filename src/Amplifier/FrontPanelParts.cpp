/*
 * Builds the labelled groups of widgets that a panel page is laid out from, and turns device ids,
 * temperatures and levels into what those widgets show. The builders place everything at fixed
 * coordinates, relative to x for meters and columns, and hand back pointers to the parts that
 * change later. The show functions then work on those pointers and keep no state of their own.
 */
#include "FrontPanelParts.h"

#include "MonitorLook.h"

#include <LocaleNumber.h>
#include <OleColor.h>
#include <PicToggle.h>
#include <VexaSlider.h>
#include <vexalevmon.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace monitor {

TitleStrip buildTitleStrip(QWidget *page)
{
    TitleStrip t;
    t.name = caption(page, QStringLiteral("lblName"), QString(), QRectF(120, 60, 3300, 270));
    t.name->setProperty("role", QStringLiteral("title"));
    t.group = caption(page, QStringLiteral("lblGroup"), QString(), QRectF(3480, 60, 1800, 270));
    t.group->setProperty("role", QStringLiteral("dim"));
    caption(page, QStringLiteral("lblIdCaption"), QStringLiteral("Id"), QRectF(5340, 60, 240, 270));
    // Starts as "?", the same text showDevice gives for an id below 1, so a panel without an id
    // looks the same before and after a push.
    t.device = caption(page, QStringLiteral("lblDevice"), QStringLiteral("?"), QRectF(5580, 60, 360, 270));
    t.device->setProperty("role", QStringLiteral("title"));
    t.autoClose = checkBox(page, QStringLiteral("chkAutoClose"), QStringLiteral("Auto Close"), QRectF(5980, 60, 1130, 270));
    return t;
}

void showDevice(QLabel *device, qint16 id) { device->setText(id < 1 ? QStringLiteral("?") : platform::localeWhole(id)); }

vexalevmon *levelMeter(QWidget *page, const QString &name, int index, double x, const MeterLook &look)
{
    auto *m = new vexalevmon(page);
    m->setObjectName(name);
    setIndex(m, index);
    m->setStati(look.stati);
    m->setStatiBassi(look.statiBassi);
    m->setStatiMedi(look.statiMedi);
    m->setAltezza(look.altezza);
    m->setColor(widgets::oleRgb(12, 14, 16));
    m->setEnableAutoDrop(look.autoDrop);
    moveTo(m, x, 900);
    // The meter's name goes into the caption's object name, so captions of differently named
    // meters stay distinct at the same index.
    caption(page, QStringLiteral("lbl%1Ch").arg(name), platform::localeWhole(index + 1), QRectF(x, 3870, 255, 240),
            Qt::AlignCenter, index);
    return m;
}

vexalevmon *thermometer(QWidget *page, int index, double x, const QString &pairCaption, QLabel **readoutOut)
{
    caption(page, QStringLiteral("lblTempPair"), platform::captionInLocaleDigits(pairCaption),
            QRectF(x - 60, 720, 375, 210), Qt::AlignCenter, index);
    auto *t = new vexalevmon(page);
    t->setObjectName(QStringLiteral("termometro"));
    setIndex(t, index);
    // The number of states sets the scale in showTemperature: with 31 of them, one step is about
    // 2.9 degrees.
    t->setStati(31);
    t->setStatiBassi(18);
    t->setStatiMedi(8);
    t->setAltezza(90);
    t->setColor(widgets::oleRgb(12, 14, 16));
    t->setForma(3);
    moveTo(t, x, 990);
    *readoutOut = readout(page, QStringLiteral("lblTemp"), QRectF(x - 60, 3810, 375, 240), index);
    return t;
}

void showTemperature(vexalevmon *bar, QLabel *readoutLabel, qint16 degrees)
{
    // With 31 states, 60 degrees gives 20.67 and so level 21; 90 gives 31, which the clamp below
    // brings down to 30, the last segment. Negative temperatures end at 0.
    const double level = std::nearbyint(bar->Stati() * static_cast<double>(degrees) / 90.0);
    bar->setTensione(static_cast<qint16>(std::clamp(level, 0.0, static_cast<double>(bar->Stati() - 1))));
    // The read-out takes the unclamped degrees, so it still tells 95 from 120 when the bar is at
    // its end.
    readoutLabel->setText(platform::localeWhole(degrees));
}

QString levelText(int db)
{
    // A plus sign is added by hand for positive levels only; zero gets a leading space instead,
    // which fills the place of the sign.
    const QString number = db > 0 ? QLocale().positiveSign() + platform::localeWhole(db) : platform::localeWhole(db);
    return platform::inWrittenOrder((db == 0 ? QStringLiteral(" ") : QString()) + number + QStringLiteral("db"));
}

FaderColumn buildFaderColumn(QWidget *page, int i, double x)
{
    FaderColumn c;
    caption(page, QStringLiteral("lblCh"), QStringLiteral("Ch ") + platform::localeWhole(i + 1), QRectF(x, 720, 375, 210),
            Qt::AlignCenter, i);
    c.fader = new VexaSlider(page);
    c.fader->setObjectName(QStringLiteral("ocxvolume"));
    setIndex(c.fader, i);
    place(c.fader, QRectF(x, 960, 375, 2160));
    // Wider than the fader but centred on it: both have their middle at x + 187.5.
    c.readout = readout(page, QStringLiteral("lblVCh"), QRectF(x - 75, 3150, 525, 225), i);
    // The mute lamp and box carry the channel number, from 1, in their names and get no index,
    // while the signal and protect lamps share one name each and are told apart by the index i,
    // from 0.
    c.muteLamp = lamp(page, QStringLiteral("ledMute%1").arg(i + 1), LampColour::Red, QPointF(x + 100, 3420));
    c.muteBox = checkBox(page, QStringLiteral("cmdMute%1").arg(i + 1), QString(), QRectF(x + 100, 3640, 240, 225));
    c.signal = lamp(page, QStringLiteral("ledSignal"), LampColour::Green, QPointF(x + 100, 3900), i);
    c.protect = lamp(page, QStringLiteral("ledProtect"), LampColour::Red, QPointF(x + 100, 4140), i);
    return c;
}

} // namespace monitor
