#include "Pointer.h"

#include <ctlScrollbar.h>
#include <Clock.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(Experiment, Pointer)
{
    platform::FakeClock clock;
    QWidget host;
    host.resize(100, 150);
    auto *bar = new ctlScrollbar(&host);
    bar->move(40, 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    int changes = 0, scrolls = 0;
    QObject::connect(bar, &ctlScrollbar::Change, [&] { ++changes; });
    QObject::connect(bar, &ctlScrollbar::Scroll, [&] { ++scrolls; });
    testenv::Pointer ptr;
    ptr.moveTo(bar->part(ctlScrollbar::Part::Second), QPoint(8, 8));
    std::cout << "widgetAt " << (QApplication::widgetAt(QCursor::pos()) ? QApplication::widgetAt(QCursor::pos())->objectName().toStdString() : "null") << std::endl;
    std::cout << "tracking " << bar->tracking(ctlScrollbar::Part::Second) << std::endl;
    ptr.press();
    clock.advance(350);
    ptr.release();
    std::cout << "changes " << changes << " value " << bar->Value() << std::endl;
    QPoint t = bar->part(ctlScrollbar::Part::Thumb)->mapTo(&host, QPoint(8, 8));
    ptr.moveTo(&host, t);
    ptr.press();
    ptr.moveTo(&host, t + QPoint(0, 10));
    std::cout << "scrolls " << scrolls << " value " << bar->Value() << std::endl;
    ptr.release();
    std::cout << "scrolls " << scrolls << " value " << bar->Value() << std::endl;
}
