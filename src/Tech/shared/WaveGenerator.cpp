/*
 * Builds and paints the test-signal panel of one channel pair and turns a press of its button into
 * one start() signal. The constructor places the radio buttons from name tables picked by pair and
 * caption tables picked by family, then buildDiagram creates the line segments that join the
 * selectors to the channels. From then on a selector that becomes checked runs halfChosen, which
 * rewrites the colour and visibility of those segments, and paintEvent draws them from that state.
 * onStart reads the radio buttons afresh, so the diagram only mirrors the choice.
 */
#include "WaveGenerator.h"

#include <LocaleNumber.h>
#include <Twips.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

using tech::place;

namespace {

// Geometry of the diagram in twips.
constexpr double FrameX = 2900;        // half-wave selectors
constexpr double FrameY = 300;
constexpr double ButtonW = 195;
constexpr double ButtonH = 255;
constexpr double ButtonStep = 270;
constexpr double PivotX = 2450;
constexpr double LabelLineX = 2150;
constexpr double PulseStart = FrameX + ButtonW + 100;
constexpr double PulseEnd = PulseStart + 300;
// Has to stay below half of ButtonStep, or neighbouring pulses meet: the N pulse of slot 1 goes
// down to 697.5 + 110 = 807.5 and the P pulse of slot 2 goes up to 967.5 - 110 = 857.5.
constexpr double PulseHeight = 110;
constexpr double MergeX = PulseEnd + 200;
constexpr double ChannelEndX = 3950;

// Slots 0 to 3 run downwards: P and N of the first channel, then P and N of the second. Slot 0
// gives 300 + 127.5 = 427.5 and slot 3 gives 300 + 810 + 127.5 = 1237.5.
double buttonCentreY(int slot) { return FrameY + slot * ButtonStep + ButtonH / 2.0; }

// Object names of one pair's widgets and lines. Qt looks names up case-sensitively and the tests
// search by them, so irregular spellings such as Lin4 and lin4Pselect have to stay.
struct PairNames
{
    const char *halfFrame, *typeFrame, *start, *fixed[2];
    const char *types[WaveGenerator::WaveTypes];
    const char *select[2][2];     // [channel][P, N]
    const char *path[2][2];       // [channel][p, n]
    const char *channel[2];
};

const PairNames kNames[2] = {
    {"Frame11", "Frame12", "cmdGo12", {"Line1", "Line8"},
     {"opt100hz_ch12", "opt1000hz_ch12", "opt10000hz_ch12", "optEIAJ_ch12", "optLineIn12"},
     {{"lin1PSelect", "lin1NSelect"}, {"lin2PSelect", "lin2NSelect"}},
     {{"lin1p", "lin1n"}, {"lin2p", "lin2n"}},
     {"lin1", "lin2"}},
    {"Frame14", "Frame13", "cmdGo34", {"Line4", "Line5"},
     {"opt100hz_Ch34", "opt1000hz_Ch34", "opt10000hz_Ch34", "optEIAJ_Ch34", "optLineIn34"},
     {{"lin3PSelect", "lin3NSelect"}, {"lin4Pselect", "lin4NSelect"}},
     {{"lin3p", "lin3n"}, {"lin4p", "lin4n"}},
     {"lin3", "Lin4"}},
};

const char *const kHalfNames[2][4] = {
    {"optP1", "optN1", "optP2", "optN2"},
    {"optP3", "optN3", "optP4", "optN4"},
};

const char *const kLabelsVW[WaveGenerator::WaveTypes] = {"100Hz", "1000Hz", "10KHz", "EIAJ (1KHz)", "LINE IN"};
// Same slots as the V/W captions: slot 3 sends type 3 in both families, though it reads 20 KHz
// here and EIAJ there.
const char *const kLabelsR[WaveGenerator::WaveTypes] = {"100Hz", "1 KHz", "10 KHz", "20 KHz", "LINE IN"};

} // namespace

DiagramLine::DiagramLine(const QString &name, int index, const QLineF &twipsLine, QObject *parent)
    : QObject(parent), m_line(twipsLine)
{
    setObjectName(name);
    // Segments that share a name are told apart by this property; a negative index leaves it unset
    // for a line that has its name to itself.
    if (index >= 0)
        setProperty("Index", index);
}

// Any pair other than 2 becomes 1, which keeps m_pair - 1 a valid index into the name tables. No
// half is checked here, so until one is chosen every line keeps its white, visible default.
WaveGenerator::WaveGenerator(int pair, tech::Family family, QWidget *parent)
    : QWidget(parent), m_pair(pair == 2 ? 2 : 1), m_family(family)
{
    const PairNames &names = kNames[m_pair - 1];
    setObjectName(m_pair == 1 ? QStringLiteral("WaveGenerator12") : QStringLiteral("WaveGenerator34"));
    resize(twips::toPixels(designSize()));

    // Test signals, one below the other, each with its own label.
    auto *typeFrame = new QWidget(this);
    typeFrame->setObjectName(QLatin1String(names.typeFrame));
    place(typeFrame, QRectF(60, 60, 1700, 1260));
    const char *const *texts = family == tech::Family::R ? kLabelsR : kLabelsVW;
    const QString labelArray = family == tech::Family::R ? QStringLiteral("lbl") : QStringLiteral("Lbl");
    for (int t = 0; t < WaveTypes; ++t) {
        auto *opt = new QRadioButton(typeFrame);
        opt->setObjectName(QLatin1String(names.types[t]));
        place(opt, QRectF(0, 60 + t * 240, 240, 240));
        QLabel *lbl = tech::label(typeFrame, platform::captionInLocaleDigits(QLatin1String(texts[t])),
                                  QRectF(270, 60 + t * 240, 1400, 240), labelArray);
        // The label array runs over both pairs.
        lbl->setProperty("Index", (m_pair - 1) * WaveTypes + t);
        m_types.append(opt);
        m_typeLabels.append(lbl);
    }
    // Radio buttons with the same parent exclude each other in Qt, so typeFrame is what limits the
    // choice to one type.
    m_types[1]->setChecked(true);
    // Hidden rather than left out, so that m_types keeps five entries and LineIn stays a valid
    // index for chosenType.
    if (family == tech::Family::R) {
        m_types[LineIn]->setVisible(false);
        m_typeLabels[LineIn]->setVisible(false);
    }

    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_start->setObjectName(QLatin1String(names.start));
    m_start->setFont(tech::panelFont(8, true));
    place(m_start, QRectF(120, 1420, 1100, 380));
    connect(m_start, &QPushButton::clicked, this, &WaveGenerator::onStart);

    QLabel *title = tech::label(this, QStringLiteral("Wave generator"), QRectF(1750, 30, 1500, 240));
    title->setFont(tech::panelFont(8, true));

    // The half-wave selectors share a frame and so exclude each other.
    auto *halfFrame = new QWidget(this);
    halfFrame->setObjectName(QLatin1String(names.halfFrame));
    place(halfFrame, QRectF(FrameX, FrameY, ButtonW, 3 * ButtonStep + ButtonH));
    for (int slot = 0; slot < 4; ++slot) {
        auto *opt = new QRadioButton(halfFrame);
        opt->setObjectName(QLatin1String(kHalfNames[m_pair - 1][slot]));
        place(opt, QRectF(0, slot * ButtonStep, ButtonW, ButtonH));
        opt->setToolTip(slot % 2 == 0 ? QStringLiteral("P") : QStringLiteral("N"));
        // Slot 3 of pair 2 gives channel 3 + 3 / 2 = 4 and the negative half.
        const int channel = firstChannel() + slot / 2;
        const int half = slot % 2 == 0 ? Positive : Negative;
        // A change of choice toggles two buttons, one off and one on. Only the one going on
        // redraws, because halfChosen resets the other three halves itself.
        connect(opt, &QRadioButton::toggled, this, [this, channel, half](bool on) {
            if (on)
                halfChosen(channel, half);
        });
        m_halves.append(opt);
    }
    // Has to run before any selector is checked, as halfChosen dereferences the lines made here,
    // and only once, as a second run would append five more segments to each path.
    buildDiagram();

    // Channel tags at the ends of the channel lines.
    for (int c = 0; c < 2; ++c) {
        const double y = (buttonCentreY(2 * c) + buttonCentreY(2 * c + 1)) / 2.0;
        tech::label(this, platform::captionInLocaleDigits(QStringLiteral("Ch. %1").arg(firstChannel() + c)),
                    QRectF(ChannelEndX + 40, y - 130, 460, 260));
    }
}

void WaveGenerator::buildDiagram()
{
    const PairNames &names = kNames[m_pair - 1];
    // Halfway between the outer buttons: (427.5 + 1237.5) / 2 = 832.5.
    const double pivotY = (buttonCentreY(0) + buttonCentreY(3)) / 2.0;
    new DiagramLine(QLatin1String(names.fixed[0]), -1, QLineF(LabelLineX, 270, LabelLineX, pivotY), this);
    new DiagramLine(QLatin1String(names.fixed[1]), -1, QLineF(LabelLineX, pivotY, PivotX, pivotY), this);

    for (int c = 0; c < 2; ++c) {
        ChannelLines &lines = m_lines[c];
        const double mergeY = (buttonCentreY(2 * c) + buttonCentreY(2 * c + 1)) / 2.0;
        for (int h = 0; h < 2; ++h) {
            const double y = buttonCentreY(2 * c + h);
            // The blade from the pivot to the button.
            lines.select[h] = new DiagramLine(QLatin1String(names.select[c][h]), -1,
                                              QLineF(PivotX, pivotY, FrameX, y), this);
            // A half-wave pulse, up for the positive half, down for the negative.
            const double peak = h == 0 ? y - PulseHeight : y + PulseHeight;
            // Six points give five joined segments. The last one slants to the merge height, for
            // the upper channel from 427.5 or 697.5 to 562.5, so both halves end in the same
            // point.
            const QPointF pts[6] = {{FrameX + ButtonW, y}, {PulseStart, y},  {PulseStart, peak},
                                    {PulseEnd, peak},      {PulseEnd, y},    {MergeX, mergeY}};
            for (int s = 0; s < 5; ++s)
                lines.path[h].append(
                    new DiagramLine(QLatin1String(names.path[c][h]), s, QLineF(pts[s], pts[s + 1]), this));
        }
        lines.channel = new DiagramLine(QLatin1String(names.channel[c]), -1,
                                        QLineF(MergeX, mergeY, ChannelEndX, mergeY), this);
    }
}

// Null for a channel of the other pair or an unknown half.
QRadioButton *WaveGenerator::halfSelector(int channel, int half) const
{
    const int c = channel - firstChannel();
    if (c < 0 || c > 1 || (half != Positive && half != Negative))
        return nullptr;
    return m_halves.at(c * 2 + (half == Negative ? 1 : 0));
}

// The channel has to belong to this pair, since linesOf indexes without a check; the connections
// made in the constructor pass no other.
void WaveGenerator::halfChosen(int channel, int half)
{
    const int chosen = half == Negative ? 1 : 0;
    ChannelLines &own = linesOf(channel);
    const int partnerChannel = channel == firstChannel() ? channel + 1 : firstChannel();
    ChannelLines &partner = linesOf(partnerChannel);

    for (int h = 0; h < 2; ++h) {
        const QColor c = h == chosen ? selectedColour() : unselectedColour();
        for (DiagramLine *seg : own.path[h])
            seg->setBorderColor(c);
        own.select[h]->setVisible(h == chosen);
    }
    own.channel->setBorderColor(selectedColour());

    for (int h = 0; h < 2; ++h) {
        for (DiagramLine *seg : partner.path[h])
            seg->setBorderColor(unselectedColour());
        partner.select[h]->setVisible(false);
    }
    partner.channel->setBorderColor(unselectedColour());
    // The setters of DiagramLine only store values, so the repaint has to be asked for here.
    update();
}

int WaveGenerator::chosenType() const
{
    if (m_types[LineIn]->isChecked())
        return LineIn;
    for (int t = 0; t < LineIn; ++t)
        if (m_types[t]->isChecked())
            return t;
    return 0;
}

void WaveGenerator::onStart()
{
    const qint16 type = static_cast<qint16>(chosenType());
    // One of the four is selected at most, so one press raises one event.
    for (int slot = 0; slot < 4; ++slot) {
        if (!m_halves[slot]->isChecked())
            continue;
        const qint16 channel = static_cast<qint16>(firstChannel() + slot / 2);
        emit start(channel, type, slot % 2 == 0 ? Positive : Negative);
        return;
    }
}

QList<QWidget *> WaveGenerator::commandControls() const
{
    QList<QWidget *> out;
    for (QRadioButton *t : m_types)
        out.append(t);
    out.append(m_start);
    for (QRadioButton *h : m_halves)
        out.append(h);
    return out;
}

void WaveGenerator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The lines are plain objects, not widgets, so nothing paints them but this loop. They are
    // found because buildDiagram makes them direct children.
    for (const DiagramLine *line : findChildren<DiagramLine *>(Qt::FindDirectChildrenOnly)) {
        if (!line->Visible())
            continue;
        p.setPen(QPen(line->BorderColor(), 1.5));
        const QLineF tw = line->twipsLine();
        // Dividing in doubles keeps fractions of a pixel: at 15 twips a pixel, 2900 becomes
        // 193.33.
        const double kx = twips::perPixelX(), ky = twips::perPixelY();
        p.drawLine(QLineF(tw.x1() / kx, tw.y1() / ky, tw.x2() / kx, tw.y2() / ky));
    }
}
