// Pictures of the three controls in their main states, for a person to look
// at: build/screenshots/ctlScrollbar_*.png, ctlHoldValue.png, ctlStatusButton.png.
#include "Pointer.h"
#include "Skin.h"

#include <controls/ctlHoldValue.h>
#include <controls/ctlScrollbar.h>
#include <controls/ctlStatusButton.h>

#include <Clock.h>
#include <Screenshot.h>
#include <UiFonts.h>

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

struct Shot
{
    // Doubles as a key: the tests pick horizontal shots by this text, so a caption reworded in
    // scrollbarShots drops out of their sheets without an error.
    QString caption;
    QImage image;
};

// The shots side by side, enlarged without smoothing so that every pixel of
// the edges and glyphs shows, each with its caption underneath.
QImage sheet(const std::vector<Shot> &shots, int scale)
{
    // Each cell is the enlarged image or 70 pixels, whichever is wider, so that a caption fits. At
    // scale 3 a bar 17 pixels wide gives 51, takes a 70 pixel cell and, with the gap, moves the
    // next shot 88 to the right.
    const int gap = 18, captionHeight = 18;
    int width = gap, height = 0;
    for (const Shot &s : shots) {
        width += std::max(s.image.width() * scale, 70) + gap;
        height = std::max(height, s.image.height() * scale);
    }
    QImage out(width, height + captionHeight + 2 * gap, QImage::Format_RGB32);
    out.fill(QColor(236, 238, 241));
    QPainter p(&out);
    p.setFont(widgets::designFont(QStringLiteral("Arial"), 8.25));
    p.setPen(QColor(40, 44, 52));
    int x = gap;
    for (const Shot &s : shots) {
        // Must stay the same rule as in the width sum above, or the last shots run off the sheet.
        const int cell = std::max(s.image.width() * scale, 70);
        const QImage big = s.image.scaled(s.image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        p.drawImage(x + (cell - big.width()) / 2, gap, big);
        // Half a gap wider than the cell on both sides, so neighbouring captions may use the whole
        // gap and their boxes meet without overlapping.
        p.drawText(QRect(x - gap / 2, gap + height + 4, cell + gap, captionHeight), Qt::AlignHCenter | Qt::AlignTop,
                   s.caption);
        x += cell + gap;
    }
    return out;
}

// Wraps the image in a label because saveScreenshot takes a widget; an empty result from it counts
// as failure.
bool save(const QImage &img, const QString &name)
{
    QLabel label;
    label.setPixmap(QPixmap::fromImage(img));
    // No layout sizes this label, so it gets the image's size here to be neither cropped nor
    // padded.
    label.resize(img.size());
    return !testenv::saveScreenshot(&label, name).isEmpty();
}

// One bar in a window, put into a state by the pointer and photographed.
class ScrollbarStates
{
public:
    // Orientation and size come before setUp, which therefore works on a bar of final shape, and
    // everything is set before the window appears. Parking last makes the first shot start with
    // the pointer off the bar.
    explicit ScrollbarStates(bool horizontal, const std::function<void(ctlScrollbar &)> &setUp)
    {
        host.resize(200, 200);
        bar = new ctlScrollbar(&host);
        if (horizontal) {
            bar->setOrientation(1);
            bar->resize(140, 17);
        } else {
            bar->resize(17, 140);
        }
        bar->move(30, 30);
        setUp(*bar);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        park();
    }
    // The host's corner lies outside the bar, which starts at (30, 30). The clock must then move
    // on, because a part learns from its tracking timer that the pointer has left.
    void park()
    {
        ptr.moveTo(&host, QPoint(2, 2));
        clock.advance(2);
    }
    Shot shot(const QString &caption) { return {caption, testenv::render(bar)}; }

    // Declared before the host so that it outlives the bar's timers: members are destroyed in
    // reverse order, and the host deletes the bar as its child.
    platform::FakeClock clock;
    QWidget host;
    ctlScrollbar *bar = nullptr;
    testenv::Pointer ptr;
};

// Takes six shots of one bar. Each press is released and the pointer parked before the next state,
// but the value is not reset, so later shots show the thumb where earlier steps left it.
std::vector<Shot> scrollbarShots(bool horizontal, const std::function<void(ctlScrollbar &)> &setUp)
{
    using Part = ctlScrollbar::Part;
    ScrollbarStates s(horizontal, setUp);
    std::vector<Shot> shots;
    // Set after setUp has run, so it replaces a value chosen there.
    s.bar->setValue(30);
    shots.push_back(s.shot("normal"));

    s.ptr.moveTo(s.bar->part(Part::First), QPoint(8, 8));
    shots.push_back(s.shot("over up"));
    s.park();

    s.ptr.moveTo(s.bar->part(Part::Second), QPoint(8, 8));
    s.ptr.press();
    shots.push_back(s.shot("down held"));
    s.ptr.release();
    s.park();

    s.ptr.moveTo(s.bar->part(Part::Thumb), QPoint(8, 8));
    shots.push_back(s.shot("over thumb"));
    // The target point is in the thumb's own pixels, 4 further along than the press at 8. As the
    // thumb follows, the same point lies ahead again, so six passes ask for about 24 pixels.
    s.ptr.press();
    // Moved a few pixels at a time, as a hand drags: the thumb stays under the pointer.
    for (int i = 0; i < 6; ++i)
        s.ptr.moveTo(s.bar->part(Part::Thumb), horizontal ? QPoint(12, 8) : QPoint(8, 12));
    shots.push_back(s.shot("dragging"));
    s.ptr.release();
    s.park();

    const QSize track = s.bar->track()->size();
    // Aims 4 pixels short of the track's far end, to press the bare track and not the thumb.
    s.ptr.moveTo(s.bar->track(), horizontal ? QPoint(track.width() - 4, 8) : QPoint(8, track.height() - 4));
    s.ptr.press();
    // The button stays down meanwhile, giving the page timer time to repeat before the shot.
    s.clock.advance(200);
    shots.push_back(s.shot("paging"));
    s.ptr.release();
    s.park();
    return shots;
}

} // namespace

// Passes once the sheet is saved; no pixels are compared, so judging the look is left to the
// viewer.
TEST(ControlsScreenshots, ScrollbarWithEdges)
{
    std::vector<Shot> shots = scrollbarShots(false, [](ctlScrollbar &) {});
    {
        // The block ends this bar and its fake clock before the horizontal bar creates its own.
        // With the pointer parked, the shot shows the normal style, not the over or down ones.
        ScrollbarStates thin(false, [](ctlScrollbar &b) {
            b.setStateNormal(4);
            b.setStateOver(4);
            b.setStateDown(5);
            b.setValue(60);
        });
        shots.push_back(thin.shot("thin edges"));
    }
    // Adds three of the six horizontal shots, which makes ten on the sheet with the six vertical
    // ones and the thin one.
    for (Shot &s : scrollbarShots(true, [](ctlScrollbar &) {}))
        if (s.caption == "normal" || s.caption == "down held" || s.caption == "dragging")
            shots.push_back({s.caption + " (h)", s.image});
    EXPECT_TRUE(save(sheet(shots, 3), "ctlScrollbar_edges"));
}

TEST(ControlsScreenshots, ScrollbarWithSkin)
{
    const auto skin = [](ctlScrollbar &b) {
        testskin::apply(b);
        // Comes after the skin so that this track colour is the one that stays.
        b.setTrackColor(widgets::oleRgb(24, 27, 32));
    };
    std::vector<Shot> shots = scrollbarShots(false, skin);
    for (Shot &s : scrollbarShots(true, skin))
        if (s.caption == "normal" || s.caption == "over up" || s.caption == "dragging")
            shots.push_back({s.caption + " (h)", s.image});
    EXPECT_TRUE(save(sheet(shots, 3), "ctlScrollbar_skin"));
}

TEST(ControlsScreenshots, HoldValue)
{
    platform::FakeClock clock;
    QWidget host;
    host.setAutoFillBackground(true);
    // The labels inherit this light text colour from the host, so none of them sets its own.
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(18, 20, 24));
    pal.setColor(QPalette::WindowText, QColor(170, 176, 186));
    host.setPalette(pal);
    auto *grid = new QGridLayout(&host);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    struct Row { const char *caption; const char *unit; float value; qint16 decimals; };
    // Covers more digits than places (47.25 with one, 3.2 with none) and fewer (62.5 with four).
    const Row rows[] = {
        {"Temperature", "°C", 47.25f, 1},
        {"Pressure", "dB SPL", 118.37f, 2},
        {"Output", "V", 62.5f, 4},
        {"Excursion", "mm", 3.2f, 0},
    };
    int line = 0;
    for (const Row &r : rows) {
        auto *caption = new QLabel(QString::fromLatin1(r.caption), &host);
        caption->setFont(widgets::designFont(QStringLiteral("Arial"), 8.25));
        auto *value = new ctlHoldValue(&host);
        value->setObjectName(QStringLiteral("ctlHoldValue%1").arg(line + 1));
        value->setFixedSize(96, 20);
        value->setNumDecimalPlaces(r.decimals);
        value->setValue(r.value);
        // Read as UTF-8, unlike the captions: the degree sign takes two bytes and would become two
        // characters through fromLatin1.
        auto *unit = new QLabel(QString::fromUtf8(r.unit), &host);
        unit->setFont(widgets::designFont(QStringLiteral("Arial"), 8.25));
        grid->addWidget(caption, line, 0);
        grid->addWidget(value, line, 1);
        grid->addWidget(unit, line, 2);
        // Ends at 4, the grid row that the held peak takes below.
        ++line;
    }
    // A held peak in the amber of a warning readout.
    auto *peak = new ctlHoldValue(&host);
    peak->setFixedSize(96, 20);
    peak->setForeColor(widgets::oleRgb(255, 176, 0));
    peak->setNumDecimalPlaces(1);
    peak->setValue(88.4f);
    clock.advance(300);
    peak->setValue(61.0f); // inside the hold: the peak stays
    auto *peakCaption = new QLabel(QStringLiteral("Peak (held)"), &host);
    peakCaption->setFont(widgets::designFont(QStringLiteral("Arial"), 8.25));
    grid->addWidget(peakCaption, line, 0);
    grid->addWidget(peak, line, 1);
    grid->addWidget(new QLabel(QStringLiteral("°C"), &host), line, 2);
    host.show();
    // Fails if the lower 61.0 replaced the peak, in which case the picture would not show a held
    // value.
    EXPECT_EQ(peak->Value(), 88.4f);
    EXPECT_FALSE(testenv::saveScreenshot(&host, QStringLiteral("ctlHoldValue")).isEmpty());
}

TEST(ControlsScreenshots, StatusButton)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::black);
    host.setPalette(pal);
    auto *row = new QHBoxLayout(&host);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    const auto add = [&](const std::function<void(ctlStatusButton &)> &setUp) {
        auto *b = new ctlStatusButton(&host);
        // Pins the design size set by the constructor, which the row layout could otherwise
        // change.
        b->setFixedSize(b->size());
        setUp(*b);
        row->addWidget(b);
    };
    add([](ctlStatusButton &) {});
    add([](ctlStatusButton &b) { b.setStatus(true); });
    add([](ctlStatusButton &b) {
        b.setTitle("Mute");
        b.setActivationString("Mute");
        // With the status on, the button offers the opposite state and reads "Unmute". The order
        // of these setters does not matter, since both text setters apply the status again.
        b.setDisactivationString("Unmute");
        b.setStatus(true);
    });
    // Disabled is shown both off and on, because the title greys while the LED keeps its picture.
    add([](ctlStatusButton &b) { b.setEnabled(false); });
    add([](ctlStatusButton &b) {
        b.setStatus(true);
        b.setEnabled(false);
    });
    host.show();
    EXPECT_FALSE(testenv::saveScreenshot(&host, QStringLiteral("ctlStatusButton")).isEmpty());
}
