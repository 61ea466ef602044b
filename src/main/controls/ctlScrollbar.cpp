/*
 * Draws a skinned scroll bar and turns mouse and timer events into steps of its model. The boxes
 * for the two buttons, the thumb and the track hand their mouse events to partMouse, which sorts
 * them into arrow, thumb and track handlers. These change the model, raise Change or Scroll where
 * a step or drag calls for it, and redraw. RedrawScrollbar gives the model the current size and
 * the part under the pointer, then places the boxes and renders their pictures. A held flag in the
 * model and its repeat timer belong together: a timer that ticks without its flag switches itself
 * off.
 */
#include "ctlScrollbar.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

using widgets::PropertyEntry;
using widgets::SystemColor::ButtonFace;

namespace {

// The interval between repeated steps while a button or the track is held, about ten a second. It
// is also the wait before the first repeat, as there is no longer initial delay.
constexpr int RepeatMs = 100;
// A part that shows its hover look is polled at this short interval, so the look goes soon after
// the pointer leaves.
constexpr int TrackingMs = 1;

// The stored settings, in the order they are written and read.
const PropertyEntry<qint32> kStateOver{"StateOver", 0};
const PropertyEntry<qint32> kStateNormal{"StateNormal", 0};
// In the model's EdgeStyle numbers 1 is Sunken, while the 0 of the other two states is Raised;
// these match the model's initial fields.
const PropertyEntry<qint32> kStateDown{"StateDown", 1};
const PropertyEntry<double> kMin{"Min", 0.0};
const PropertyEntry<double> kMax{"Max", 100.0};
const PropertyEntry<double> kValue{"Value", 0.0};
const PropertyEntry<quint32> kTrackColor{"TrackColor", widgets::SystemColor::Highlight3D};
// Both steps are stored as doubles although their public setters take 16-bit integers, so a
// fractional step in a stored entry survives loading.
const PropertyEntry<double> kSmallChange{"SmallChange", 1.0};
const PropertyEntry<double> kLargeChange{"LargeChange", 10.0};
const PropertyEntry<bool> kUsePictureUp{"UsePictureUp", false};
const PropertyEntry<bool> kUsePictureDown{"UsePictureDown", false};
const PropertyEntry<bool> kUsePictureThumb{"UsePictureThumb", false};
const PropertyEntry<QImage> kUpButtonNormal{"UpButtonNormal", QImage()};
const PropertyEntry<QImage> kUpButtonHover{"UpButtonHover", QImage()};
const PropertyEntry<QImage> kUpButtonDown{"UpButtonDown", QImage()};
const PropertyEntry<QImage> kDownButtonNormal{"DownButtonNormal", QImage()};
const PropertyEntry<QImage> kDownButtonHover{"DownButtonHover", QImage()};
const PropertyEntry<QImage> kDownButtonDown{"DownButtonDown", QImage()};
const PropertyEntry<QImage> kThumbButtonNormal{"ThumbButtonNormal", QImage()};
const PropertyEntry<QImage> kThumbButtonHover{"ThumbButtonHover", QImage()};
const PropertyEntry<QImage> kThumbButtonDown{"ThumbButtonDown", QImage()};
const PropertyEntry<QImage> kBackgroundPicture{"BackgroundPicture", QImage()};
const PropertyEntry<qint32> kOrientation{"Orientation", 0};

// Mouse buttons as the platform numbers them.
int buttonCode(Qt::MouseButtons b)
{
    // The codes add up: left and right together give 3. A test for 1 against the held buttons
    // therefore means the left button alone, and buttons other than these three count as none.
    int code = 0;
    if (b & Qt::LeftButton)
        code |= 1;
    if (b & Qt::RightButton)
        code |= 2;
    if (b & Qt::MiddleButton)
        code |= 4;
    return code;
}

QColor sys(widgets::OleColor c) { return widgets::toQColor(c); }

// A segment without its end point; the segments here are horizontal or vertical.
void segment(QPainter &p, const QLine &l, const QColor &c)
{
    if (l.y1() == l.y2()) {
        const int x0 = std::min(l.x1(), l.x2());
        const int len = std::abs(l.x2() - l.x1());
        // The start pixel is drawn and the end pixel is not, whichever way the segment runs. From
        // x 2 to 5 it fills 2, 3 and 4; from 5 to 2 it starts at 2 + 1 and fills 3, 4 and 5. Equal
        // end points give length 0 and draw nothing.
        p.fillRect(QRect(l.x1() < l.x2() ? x0 : x0 + 1, l.y1(), len, 1), c);
    } else {
        const int y0 = std::min(l.y1(), l.y2());
        const int len = std::abs(l.y2() - l.y1());
        p.fillRect(QRect(l.x1(), l.y1() < l.y2() ? y0 : y0 + 1, 1, len), c);
    }
}

// One ring of a 3D edge: top and left in one colour, then bottom and right
// in the other, which therefore own the two far corners.
void edgeRing(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    const int l = r.left(), t = r.top(), w = r.width(), h = r.height();
    p.fillRect(QRect(l, t, w, 1), topLeft);
    p.fillRect(QRect(l, t, 1, h), topLeft);
    // These two strips must come after the top and left ones, because they overpaint the
    // bottom-left and top-right corner pixels.
    p.fillRect(QRect(l, t + h - 1, w, 1), bottomRight);
    p.fillRect(QRect(l + w - 1, t, 1, h), bottomRight);
}

// The platform's 3D edge on all four sides of the rectangle: an outer and an
// inner ring, each raised or sunken.
void drawEdge(QPainter &p, const QRect &r, int flags)
{
    using M = ScrollbarModel;
    using namespace widgets::SystemColor;
    const QColor light = sys(Flag | 22), hilight = sys(Highlight3D), shadow = sys(ButtonShadow),
                 dark = sys(DarkShadow3D);
    if (flags & M::RaisedOuterFlag)
        edgeRing(p, r, light, dark);
    else if (flags & M::SunkenOuterFlag)
        edgeRing(p, r, shadow, hilight);
    // The inner ring lies one pixel inside the outer one, so a 17-pixel side leaves 15. A side of
    // 2 pixels or less leaves nothing, and then only the outer ring is drawn.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (inner.isEmpty())
        return;
    if (flags & M::RaisedInnerFlag)
        edgeRing(p, inner, hilight, shadow);
    else if (flags & M::SunkenInnerFlag)
        edgeRing(p, inner, dark, light);
}

} // namespace

namespace scrollbar_detail {

// One part of the bar: shows the picture last drawn into it and hands its
// mouse notifications to the bar.
class PictureBox : public QWidget
{
public:
    PictureBox(ctlScrollbar *owner, QWidget *parent, const char *name) : QWidget(parent), m_owner(owner)
    {
        setObjectName(QLatin1String(name));
        // Qt does not clear the background of such a widget before painting, so paintEvent has to
        // cover every pixel itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Moves without a button held show the hover look.
        setMouseTracking(true);
    }
    void setPicture(const QImage &img)
    {
        m_picture = img;
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The face colour fills whatever the picture does not reach, for instance when the box has
        // grown since the picture was rendered.
        p.fillRect(rect(), sys(ButtonFace));
        p.drawImage(0, 0, m_picture);
    }
    void mousePressEvent(QMouseEvent *e) override { m_owner->partMouse(this, e); }
    // Qt sends the second press of a double click as this event instead of a press, so it must be
    // passed on for quick clicks on a button to count.
    void mouseDoubleClickEvent(QMouseEvent *e) override { m_owner->partMouse(this, e); }
    void mouseMoveEvent(QMouseEvent *e) override { m_owner->partMouse(this, e); }
    void mouseReleaseEvent(QMouseEvent *e) override { m_owner->partMouse(this, e); }

private:
    ctlScrollbar *m_owner;
    QImage m_picture;
};

} // namespace scrollbar_detail

using scrollbar_detail::PictureBox;

ctlScrollbar::ctlScrollbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlScrollbar"));
    m_picture1 = new PictureBox(this, this, "Picture1");
    m_picture3 = new PictureBox(this, this, "Picture3");
    m_picture4 = new PictureBox(this, this, "Picture4");
    // The thumb's box is a child of the track's box, so Picture4 has to be created first. The
    // thumb is thereby clipped to the track and placed in track coordinates.
    m_picture2 = new PictureBox(this, m_picture4, "Picture2");
    // Skin pictures smaller than the bar leave its own face showing.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, sys(ButtonFace));
    // Setting the palette sends a PaletteChange event, which changeEvent answers with a redraw.
    // The four boxes must therefore exist before this call.
    setPalette(pal);

    const char *names[] = {"tmUp", "tmDn", "tmUp2", "tmDn2"};
    // The order has to match the names above, since the loop pairs the two arrays by index.
    platform::Timer *repeats[] = {&m_tmUp, &m_tmDn, &m_tmUp2, &m_tmDn2};
    for (int i = 0; i < 4; ++i) {
        repeats[i]->setObjectName(QLatin1String(names[i]));
        repeats[i]->setInterval(RepeatMs);
    }
    connect(&m_tmUp, &platform::Timer::timeout, this, [this] { arrowTick(Arrow::First); });
    connect(&m_tmDn, &platform::Timer::timeout, this, [this] { arrowTick(Arrow::Second); });
    connect(&m_tmUp2, &platform::Timer::timeout, this, [this] { pageTick(true); });
    connect(&m_tmDn2, &platform::Timer::timeout, this, [this] { pageTick(false); });
    for (Part p : {Part::First, Part::Thumb, Part::Second}) {
        platform::Timer &t = m_tracking[static_cast<size_t>(p)];
        // Part numbers start at 0 and the names at 1, so the thumb, part 1, gets Tracking2.
        t.setObjectName(QStringLiteral("Tracking%1").arg(static_cast<int>(p) + 1));
        t.setInterval(TrackingMs);
        connect(&t, &platform::Timer::timeout, this, [this, p] { trackingTick(p); });
    }

    m_model.initProperties();
    resize(ScrollbarModel::DesignSize);
    // The resize above sends no event while the bar is hidden, so the first layout and pictures
    // are made here.
    RedrawScrollbar();
}

ctlScrollbar::~ctlScrollbar() = default;

QWidget *ctlScrollbar::part(Part p) const
{
    // The box numbers do not follow the order of the parts: the thumb is Picture2 and the second
    // button Picture3. Picture4, the track, is no Part and is reached through track().
    switch (p) {
    case Part::First: return m_picture1;
    case Part::Thumb: return m_picture2;
    case Part::Second: return m_picture3;
    }
    return nullptr;
}

QWidget *ctlScrollbar::track() const { return m_picture4; }

bool ctlScrollbar::tracking(Part p) const { return m_tracking[static_cast<size_t>(p)].enabled(); }

QSize ctlScrollbar::sizeHint() const
{
    const QSize d = ScrollbarModel::DesignSize;
    // A vertical bar asks for 17 by 81 pixels, a horizontal one for 81 by 17.
    return m_model.vertical() ? d : d.transposed();
}

QSize ctlScrollbar::minimumSizeHint() const
{
    const int length = m_model.minimumLength();
    // Only the length along the bar has a real minimum; across it the bar may shrink to one pixel.
    return m_model.vertical() ? QSize(1, length) : QSize(length, 1);
}

// --- properties ------------------------------------------------------------

template <typename Apply>
void ctlScrollbar::changed(const char *name, Apply apply)
{
    // The common path of the property setters: store, announce, redraw. A handler of
    // PropertyChanged already reads the new property, but boxes, pictures and whatever the redraw
    // derives are still those of the previous one. The signal is sent even when the new value
    // equals the old.
    apply();
    emit PropertyChanged(QLatin1String(name));
    RedrawScrollbar();
}

void ctlScrollbar::setOrientation(qint32 v)
{
    changed("Orientation", [&] { m_model.setOrientation(v); });
    // The size hints swap width and height with the orientation, so a surrounding layout has to
    // ask for them again.
    updateGeometry();
}

void ctlScrollbar::setBackgroundPicture(const QImage &v)
{
    changed("BackgroundPicture", [&] { m_model.setBackgroundPicture(v); });
}

void ctlScrollbar::setUsePictureUp(bool v) { changed("UsePictureUp", [&] { m_model.setUsePicture(Part::First, v); }); }
void ctlScrollbar::setUsePictureDown(bool v) { changed("UsePictureDown", [&] { m_model.setUsePicture(Part::Second, v); }); }
void ctlScrollbar::setUsePictureThumb(bool v) { changed("UsePictureThumb", [&] { m_model.setUsePicture(Part::Thumb, v); }); }

void ctlScrollbar::setUpButtonNormal(const QImage &v) { changed("UpButtonNormal", [&] { m_model.setPicture(Part::First, Look::Normal, v); }); }
void ctlScrollbar::setUpButtonHover(const QImage &v) { changed("UpButtonHover", [&] { m_model.setPicture(Part::First, Look::Hover, v); }); }
void ctlScrollbar::setUpButtonDown(const QImage &v) { changed("UpButtonDown", [&] { m_model.setPicture(Part::First, Look::Pressed, v); }); }
void ctlScrollbar::setDownButtonNormal(const QImage &v) { changed("DownButtonNormal", [&] { m_model.setPicture(Part::Second, Look::Normal, v); }); }
void ctlScrollbar::setDownButtonHover(const QImage &v) { changed("DownButtonHover", [&] { m_model.setPicture(Part::Second, Look::Hover, v); }); }
void ctlScrollbar::setDownButtonDown(const QImage &v) { changed("DownButtonDown", [&] { m_model.setPicture(Part::Second, Look::Pressed, v); }); }
void ctlScrollbar::setThumbButtonNormal(const QImage &v) { changed("ThumbButtonNormal", [&] { m_model.setPicture(Part::Thumb, Look::Normal, v); }); }
void ctlScrollbar::setThumbButtonHover(const QImage &v) { changed("ThumbButtonHover", [&] { m_model.setPicture(Part::Thumb, Look::Hover, v); }); }
void ctlScrollbar::setThumbButtonDown(const QImage &v) { changed("ThumbButtonDown", [&] { m_model.setPicture(Part::Thumb, Look::Pressed, v); }); }

void ctlScrollbar::setStateOver(qint32 v) { changed("StateOver", [&] { m_model.setStateOver(v); }); }
void ctlScrollbar::setStateNormal(qint32 v) { changed("StateNormal", [&] { m_model.setStateNormal(v); }); }
void ctlScrollbar::setStateDown(qint32 v) { changed("StateDown", [&] { m_model.setStateDown(v); }); }

void ctlScrollbar::setValue(double v) { changed("Value", [&] { m_model.setValue(v); }); }
// A new Min or Max does not move the thumb here. The redraw derives the value from the thumb's
// place, so Value can change along with the range.
void ctlScrollbar::setMin(double v) { changed("Min", [&] { m_model.setMin(v); }); }
void ctlScrollbar::setMax(double v) { changed("Max", [&] { m_model.setMax(v); }); }
void ctlScrollbar::setSmallChange(qint16 v) { changed("SmallChange", [&] { m_model.setSmallChange(v); }); }
void ctlScrollbar::setLargeChange(qint16 v) { changed("LargeChange", [&] { m_model.setLargeChange(v); }); }
void ctlScrollbar::setTrackColor(widgets::OleColor v) { changed("TrackColor", [&] { m_model.setTrackColor(v); }); }

void ctlScrollbar::ReadProperties(const widgets::PropertyBag &bag)
{
    // Loading writes straight into the model, so it sends no PropertyChanged and does not redraw
    // for each entry.
    m_model.setStateOver(kStateOver.read(bag));
    m_model.setStateNormal(kStateNormal.read(bag));
    m_model.setStateDown(kStateDown.read(bag));
    m_model.setMin(kMin.read(bag));
    m_model.setMax(kMax.read(bag));
    // Kept in a local because the first redraw below overwrites the model's value.
    const double loadedValue = kValue.read(bag);
    m_model.setStoredValue(loadedValue);
    m_model.setTrackColor(kTrackColor.read(bag));
    m_model.setSmallChange(kSmallChange.read(bag));
    m_model.setLargeChange(kLargeChange.read(bag));
    m_model.setUsePicture(Part::First, kUsePictureUp.read(bag));
    m_model.setUsePicture(Part::Second, kUsePictureDown.read(bag));
    m_model.setUsePicture(Part::Thumb, kUsePictureThumb.read(bag));
    m_model.setPicture(Part::First, Look::Normal, kUpButtonNormal.read(bag));
    m_model.setPicture(Part::First, Look::Hover, kUpButtonHover.read(bag));
    m_model.setPicture(Part::First, Look::Pressed, kUpButtonDown.read(bag));
    m_model.setPicture(Part::Second, Look::Normal, kDownButtonNormal.read(bag));
    m_model.setPicture(Part::Second, Look::Hover, kDownButtonHover.read(bag));
    m_model.setPicture(Part::Second, Look::Pressed, kDownButtonDown.read(bag));
    m_model.setPicture(Part::Thumb, Look::Normal, kThumbButtonNormal.read(bag));
    m_model.setPicture(Part::Thumb, Look::Hover, kThumbButtonHover.read(bag));
    m_model.setPicture(Part::Thumb, Look::Pressed, kThumbButtonDown.read(bag));
    m_model.setBackgroundPicture(kBackgroundPicture.read(bag));
    m_model.setOrientation(kOrientation.read(bag));
    updateGeometry();
    // Needed before the value can be placed: it finds the pixels per unit for the loaded range,
    // orientation and pictures. With those of a range of 0 to 100, a value from a range of 0 to 10
    // would put the thumb in the wrong place.
    RedrawScrollbar();
    // That redraw derived a value from the thumb; the pixels per unit it
    // found place the thumb of the loaded value.
    m_model.setValue(loadedValue);
    RedrawScrollbar();
}

void ctlScrollbar::WriteProperties(widgets::PropertyBag &bag)
{
    kStateOver.write(bag, m_model.StateOver());
    kStateNormal.write(bag, m_model.StateNormal());
    kStateDown.write(bag, m_model.StateDown());
    kMin.write(bag, m_model.Min());
    kMax.write(bag, m_model.Max());
    kValue.write(bag, m_model.Value());
    kTrackColor.write(bag, m_model.TrackColor());
    // The stored doubles are written, not the rounded 16-bit properties: a step of 2.5 reads as 2
    // through SmallChange and would lose its half on each save and load.
    kSmallChange.write(bag, m_model.smallChangeStored());
    kLargeChange.write(bag, m_model.largeChangeStored());
    kUsePictureUp.write(bag, m_model.usePicture(Part::First));
    kUsePictureDown.write(bag, m_model.usePicture(Part::Second));
    kUsePictureThumb.write(bag, m_model.usePicture(Part::Thumb));
    kUpButtonNormal.write(bag, UpButtonNormal());
    kUpButtonHover.write(bag, UpButtonHover());
    kUpButtonDown.write(bag, UpButtonDown());
    kDownButtonNormal.write(bag, DownButtonNormal());
    kDownButtonHover.write(bag, DownButtonHover());
    kDownButtonDown.write(bag, DownButtonDown());
    kThumbButtonNormal.write(bag, ThumbButtonNormal());
    kThumbButtonHover.write(bag, ThumbButtonHover());
    kThumbButtonDown.write(bag, ThumbButtonDown());
    kBackgroundPicture.write(bag, BackgroundPicture());
    kOrientation.write(bag, m_model.Orientation());
    RedrawScrollbar();
}

// --- lifecycle -------------------------------------------------------------

void ctlScrollbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The redraw comes before the length check because it settles the part sizes on which the
    // minimum length depends.
    RedrawScrollbar();
    // Never shorter than its parts plus a little track.
    const int need = m_model.minimumLength();
    if (need <= m_model.along(size()))
        return;
    // On a visible bar this calls resizeEvent again from within; that inner call finds the length
    // sufficient and returns at the check above, which ends the recursion. The size across the bar
    // is kept.
    resize(m_model.vertical() ? QSize(width(), need) : QSize(need, height()));
    RedrawScrollbar();
}

void ctlScrollbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A hidden part never counts as being under the pointer, so hover looks can be found only once
    // the bar is shown.
    RedrawScrollbar();
}

void ctlScrollbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // What the container passes down (font, palette, style) redraws.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        RedrawScrollbar();
        break;
    default:
        break;
    }
}

// --- drawing ---------------------------------------------------------------

bool ctlScrollbar::IsMouseOver(const QWidget *w) const
{
    // The window under the pointer, not merely the rectangle: the thumb lies
    // inside the track, and over the thumb is not over the track.
    return w && w->isVisible() && QApplication::widgetAt(QCursor::pos()) == w;
}

// Brings the widgets in line with the model. Handlers call it after changing properties, flags or
// the thumb, and it also refreshes the value, which the model derives from the thumb's place.
void ctlScrollbar::RedrawScrollbar()
{
    // The size as it is now: a hidden bar hears of a resize only when shown.
    m_model.setControlSize(size());
    // The pointer test runs before the boxes are moved below, so hover is judged by where the
    // parts stood after the previous redraw.
    const ScrollbarModel::Frame frame = m_model.redraw([this](Part p) { return IsMouseOver(part(p)); });

    m_picture1->setGeometry(m_model.firstRect());
    m_picture3->setGeometry(m_model.secondRect());
    m_picture4->setGeometry(m_model.trackRect());
    // The thumb's rectangle is in track pixels, which fits because its box is a child of the
    // track's box.
    m_picture2->setGeometry(m_model.partRect(Part::Thumb));

    for (Part p : {Part::First, Part::Thumb, Part::Second}) {
        const auto &look = frame.parts[static_cast<size_t>(p)];
        m_looks[static_cast<size_t>(p)] = look.look;
        static_cast<PictureBox *>(part(p))->setPicture(renderPart(p, look));
        // A redraw only starts the watch on a hovered part; stopping it is left to trackingTick.
        if (look.tracking)
            m_tracking[static_cast<size_t>(p)].setEnabled(true);
    }
    m_picture4->setPicture(renderTrack());
}

QImage ctlScrollbar::renderPart(Part p, const ScrollbarModel::PartLook &look) const
{
    const QSize size = m_model.partRect(p).size();
    // A painter cannot work on an empty image, so a part without area still gets one pixel.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(sys(ButtonFace));
    QPainter painter(&img);
    if (look.skin) {
        // With the skin on but no picture for this state, the part stays a plain face: neither
        // arrow nor edge is drawn in its place.
        if (!look.picture.isNull())
            painter.drawImage(0, 0, look.picture);
        return img;
    }
    // The thumb carries no arrow. On the buttons the pressed state is passed along because the
    // glyph depends on it.
    if (p != Part::Thumb) {
        const QColor glyph = sys(widgets::SystemColor::ButtonText);
        for (const QLine &l : m_model.arrowSegments(p == Part::First, look.look == Look::Pressed))
            segment(painter, l, glyph);
    }
    // Drawn after the arrow, so the edge wins where the two meet.
    drawEdge(painter, QRect(QPoint(0, 0), size), look.edgeFlags);
    return img;
}

QImage ctlScrollbar::renderTrack() const
{
    const QSize size = m_model.trackRect().size();
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(sys(m_model.TrackColor()));
    QPainter painter(&img);
    const QColor line = sys(widgets::SystemColor::ButtonShadow);
    const int w = size.width(), h = size.height();
    if (m_model.vertical()) {
        segment(painter, QLine(0, 0, 0, h), line);
        // The lines run along the two long sides, in columns 0 and 16 for a track 17 pixels wide.
        // Since a segment leaves out its end point, ending at h fills rows 0 to h - 1.
        segment(painter, QLine(w - 1, 0, w - 1, h), line);
    } else {
        segment(painter, QLine(0, 0, w, 0), line);
        segment(painter, QLine(0, h - 1, w, h - 1), line);
    }
    // The tiles are painted last and cover the track colour and the side lines wherever they fall.
    for (const QPoint &at : m_model.backgroundTiles())
        painter.drawImage(at, m_model.BackgroundPicture());
    return img;
}

// --- mouse and timers ------------------------------------------------------

bool ctlScrollbar::raise(void (ctlScrollbar::*event)())
{
    // A handler may close the window the bar sits in.
    QPointer<ctlScrollbar> self(this);
    emit(this->*event)();
    // False means the bar was destroyed during the signal. The caller must then return at once
    // without touching a member, the model or a timer.
    return !self.isNull();
}

void ctlScrollbar::partMouse(PictureBox *box, QMouseEvent *event)
{
    // An ignored event would travel on to the parent widget, and for the thumb that is the track,
    // which would take it as a press of its own.
    event->accept();
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress;
    const bool dblClick = type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    // This is the button that changed, and a move has none, so it gives 0. Moves are judged by the
    // held buttons of the next line instead.
    const int button = buttonCode(event->button());
    const int buttons = buttonCode(event->buttons());
    // The position is local to the box that got the event: thumb pixels for a drag, track pixels
    // for a press on the track.
    const double along = m_model.along(event->position());

    if (box == m_picture1 || box == m_picture3) {
        const Arrow a = box == m_picture1 ? Arrow::First : Arrow::Second;
        // The second click of a double click presses again, so it steps at its release.
        if (press || dblClick)
            arrowDown(a);
        else if (release)
            arrowUp(a, button);
        else
            arrowMove(a, buttons);
    } else if (box == m_picture2) {
        if (press)
            thumbDown(button, along);
        else if (release)
            thumbUp();
        else if (!dblClick)
            thumbMove(buttons, along);
    } else {
        // The second press of a double click is dropped for the track. Its release then finds no
        // page flag set and does not page.
        if (press)
            trackDown(button, along);
        else if (release)
            trackUp(button, along);
        else if (!dblClick)
            RedrawScrollbar();
    }
}

bool &ctlScrollbar::held(Arrow a) { return a == Arrow::First ? m_model.held().up : m_model.held().down; }

void ctlScrollbar::step(Arrow a)
{
    if (a == Arrow::First)
        m_model.stepTowardMin(m_model.smallStep());
    else
        m_model.stepTowardMax(m_model.smallStep());
}

void ctlScrollbar::arrowDown(Arrow a)
{
    // A press only arms the button. The first step comes from the repeat timer or from the left
    // release, whichever is earlier; held for about 250 ms, the button steps at 100, at 200 and
    // once more at the release.
    held(a) = true;
    repeat(a).setEnabled(true);
    RedrawScrollbar();
}

void ctlScrollbar::arrowMove(Arrow a, int buttons)
{
    // A move with no button held shows that the press is over even though no release came through
    // here, so the repeat must not go on.
    if (buttons == 0) {
        held(a) = false;
        repeat(a).setEnabled(false);
    }
    RedrawScrollbar();
}

void ctlScrollbar::arrowUp(Arrow a, int button)
{
    // A left release steps wherever the pointer is.
    if (button == 1) {
        step(a);
        if (!raise(&ctlScrollbar::Change))
            return;
    }
    held(a) = false;
    repeat(a).setEnabled(false);
    RedrawScrollbar();
}

void ctlScrollbar::arrowTick(Arrow a)
{
    if (!held(a)) {
        // The hold has ended since the timer was started, so it stops without a step or a redraw.
        repeat(a).setEnabled(false);
        return;
    }
    // Off the button the repeat pauses; back on it, it goes on.
    if (IsMouseOver(a == Arrow::First ? m_picture1 : m_picture3)) {
        step(a);
        if (!raise(&ctlScrollbar::Change))
            return;
    }
    RedrawScrollbar();
}

void ctlScrollbar::thumbDown(int button, double along)
{
    if (button == 1) {
        // The grab point must be stored before the first move, because the drag is measured
        // against it.
        m_model.grabThumb(along);
        m_model.held().thumb = true;
    }
    RedrawScrollbar();
}

void ctlScrollbar::thumbMove(int buttons, double along)
{
    // The pointer is read in the thumb's own pixels and the redraw moves the
    // thumb under it, so each move gives the way gone since the last one.
    if (buttons == 1 && m_model.held().thumb && m_model.dragThumb(along)) {
        if (!raise(&ctlScrollbar::Scroll))
            return;
    }
    // Puts the thumb back under the pointer. Grabbed at 5 and then read at 8, the thumb goes 3
    // pixels on, after which the same pointer position reads 5 again; without the redraw those 3
    // pixels would be counted twice.
    RedrawScrollbar();
}

void ctlScrollbar::thumbUp()
{
    // The release of any button ends the drag, and later moves only redraw.
    m_model.held().thumb = false;
    RedrawScrollbar();
}

void ctlScrollbar::trackDown(int button, double c)
{
    if (button == 1 && IsMouseOver(m_picture4)) {
        // A press level with the thumb, neither before nor after it, starts no paging. Otherwise
        // just one direction is armed, and the page step itself waits for the timer or the
        // release.
        if (m_model.beforeThumb(c)) {
            m_model.held().pageUp = true;
            m_tmUp2.setEnabled(true);
        } else if (m_model.afterThumb(c)) {
            m_model.held().pageDown = true;
            m_tmDn2.setEnabled(true);
        }
    }
    RedrawScrollbar();
}

void ctlScrollbar::trackUp(int button, double c)
{
    if (button == 1 && IsMouseOver(m_picture4)) {
        // The release pages only while the pointer is still on the side it was pressed.
        bool stepped = false;
        // The comparison uses the thumb's present place, which the timer may have changed since
        // the press. Once the thumb has reached the pointer, the release adds no further page.
        if (m_model.held().pageUp && m_model.beforeThumb(c)) {
            m_model.stepTowardMin(m_model.pageStep());
            stepped = true;
        } else if (m_model.held().pageDown && m_model.afterThumb(c)) {
            m_model.stepTowardMax(m_model.pageStep());
            stepped = true;
        }
        // Change is raised only when the release really paged, not for one that merely ends the
        // hold.
        if (stepped && !raise(&ctlScrollbar::Change))
            return;
    }
    // Both directions are cleared on every release, also one of another button or away from the
    // track, so paging cannot outlast the press.
    m_model.held().pageUp = false;
    m_model.held().pageDown = false;
    m_tmDn2.setEnabled(false);
    m_tmUp2.setEnabled(false);
    RedrawScrollbar();
}

void ctlScrollbar::pageTick(bool towardMin)
{
    const bool flag = towardMin ? m_model.held().pageUp : m_model.held().pageDown;
    // The flag and the timer have to belong to the same direction, as the tick stops this timer
    // when that flag is down.
    platform::Timer &timer = towardMin ? m_tmUp2 : m_tmDn2;
    if (!flag) {
        timer.setEnabled(false);
        return;
    }
    // Paging stops by itself once the thumb has come under the pointer: the
    // pointer is then over the thumb, not over the track.
    if (IsMouseOver(m_picture4)) {
        if (towardMin)
            m_model.stepTowardMin(m_model.pageStep());
        else
            m_model.stepTowardMax(m_model.pageStep());
        if (!raise(&ctlScrollbar::Change))
            return;
    }
    // Moves the thumb's box to its new place, so that the next tick can tell whether it now lies
    // under the pointer.
    RedrawScrollbar();
}

void ctlScrollbar::trackingTick(Part p)
{
    // The boxes pass on no leave event, so leaving is found by polling. While the pointer stays on
    // the part, the timer simply runs on.
    if (IsMouseOver(part(p)))
        return;
    // The pointer is gone, so this redraw takes the hover look away, and the watch can end after
    // it.
    RedrawScrollbar();
    m_tracking[static_cast<size_t>(p)].setEnabled(false);
}
