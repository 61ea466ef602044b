#pragma once
// What the monitor controls' tests share: finding elements by name and index,
// moving a fader as the operator does, and a log of raised events as text.
#include <MonitorLook.h>

#include <Clock.h>
#include <SliderModel.h>
#include <Twips.h>
#include <VexaSlider.h>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in assertion messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "{" << l.join(QStringLiteral(" | ")).toStdString() << "}";
}

namespace monitortest {

template <typename T = QWidget>
T *child(const QWidget *root, const QString &name, int index = -1)
{
    T *w = monitor::findIndexed<T>(root, name, index);
    EXPECT_NE(w, nullptr) << name.toStdString() << "(" << index << ")";
    return w;
}

// The events a control raised, one line each: "VolumeChange(1,16)".
struct EventLog
{
    QStringList lines;
    template <typename... A>
    void add(const char *name, A... args)
    {
        QStringList parts;
        (parts.append(text(args)), ...);
        lines.append(QString::fromLatin1(name) + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }

private:
    static QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString text(qint16 v) { return QString::number(v); }
    static QString text(qint32 v) { return QString::number(v); }
    static QString text(double v) { return QString::number(v); }
    static QString text(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
};

// Presses the left button at the track place of a position and lets go: the
// thumb jumps there at once (SliderMove); SliderChange follows when the
// fader's timer runs out (advance the fake clock).
// Where the pointer puts the thumb's top edge for a position.
inline QPoint faderPoint(const VexaSlider *f, int position)
{
    const SliderModel &m = f->model();
    const double top = m.trackTop() + (m.Valori() - position) * m.step() - SliderModel::ThumbHeight / 2.0;
    return {twips::toPixelsX(60.0), twips::toPixelsY(top + 3.0)};
}

inline void clickFaderAt(VexaSlider *f, int position)
{
    const QPoint at = faderPoint(f, position);
    QTest::mousePress(f, Qt::LeftButton, {}, at);
    QTest::mouseRelease(f, Qt::LeftButton, {}, at);
}

// The operator moves a fader to a position and the change is reported.
inline void moveFader(platform::FakeClock &clock, VexaSlider *f, int position, int timeRepeat = 500)
{
    clickFaderAt(f, position);
    EXPECT_EQ(f->Value(), position) << f->objectName().toStdString();
    clock.advance(timeRepeat + 1);
}

// Drags a fader: press on the thumb, move to a position (SliderMove on each
// move), and stays held until release() is called.
inline void grabFader(VexaSlider *f)
{
    const QRect thumb = twips::toPixels(f->model().thumbRect());
    QTest::mousePress(f, Qt::LeftButton, {}, thumb.center());
}

} // namespace monitortest
