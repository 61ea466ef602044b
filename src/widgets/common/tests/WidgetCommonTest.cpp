#include <LedPicture.h>
#include <OleColor.h>
#include <ProgramLook.h>
#include <SystemScheme.h>
#include <PropertyBag.h>
#include <SharedPaletteStyle.h>
#include <Twips.h>
#include <UiFonts.h>

#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <cstdlib>
#include <memory>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace widgets;

TEST(Twips, ConvertAtTheLogicalResolution)
{
    twips::setDpiOverride(96);
    EXPECT_DOUBLE_EQ(twips::perPixelX(), 15.0);
    struct Row { double tw; int px; };
    const Row rows[] = {{0, 0}, {15, 1}, {375, 25}, {7.5, 0}, {22.5, 2}, {-270, -18}, {1635, 109}};
    for (const Row &r : rows) {
        EXPECT_EQ(twips::toPixelsX(r.tw), r.px) << r.tw;
        EXPECT_EQ(twips::toPixelsY(r.tw), r.px) << r.tw;
    }
    EXPECT_DOUBLE_EQ(twips::fromPixelsY(109), 1635.0);

    twips::setDpiOverride(120);
    EXPECT_DOUBLE_EQ(twips::perPixelY(), 12.0);
    EXPECT_EQ(twips::toPixelsX(375), 31); // 31.25
    twips::setDpiOverride(0);
    EXPECT_GT(twips::dpiX(), 0.0);
}

TEST(Twips, RectanglesThatTouchStillTouch)
{
    twips::setDpiOverride(96);
    // Segments 195 twips high starting one twip down: 13 px each, no gaps.
    QRect previous;
    for (int i = 0; i < 10; ++i) {
        const QRect r = twips::toPixels(QRectF(0, 1 + i * 195.0, 255, 195));
        if (i > 0) {
            EXPECT_EQ(r.top(), previous.bottom() + 1);
        }
        previous = r;
    }
    twips::setDpiOverride(0);
}

TEST(PropertyBag, DefaultsAreNotWrittenAndReadBack)
{
    PropertyBag bag;
    const PropertyEntry<qint16> stati{"Stati", 16};
    const PropertyEntry<quint32> colour{"Color", 16777215u};
    const PropertyEntry<bool> drop{"EnableAutoDrop", false};
    const PropertyEntry<QImage> picture{"Picture", QImage()};

    stati.write(bag, 16);
    colour.write(bag, 0);
    drop.write(bag, true);
    picture.write(bag, QImage());
    EXPECT_EQ(bag.names(), (QStringList{"Color", "EnableAutoDrop"}));

    EXPECT_EQ(stati.read(bag), 16);
    EXPECT_EQ(colour.read(bag), 0u);
    EXPECT_TRUE(drop.read(bag));
    EXPECT_TRUE(picture.read(bag).isNull());
    EXPECT_EQ(bag.readOrder(), (QStringList{"Stati", "Color", "EnableAutoDrop", "Picture"}));

    // Writing the default again removes a stored value.
    drop.write(bag, false);
    EXPECT_FALSE(bag.contains("EnableAutoDrop"));
    // A setting without a default is always written.
    bag.WriteProperty("Altezza", 135);
    EXPECT_TRUE(bag.contains("altezza"));
}

TEST(PropertyBag, ValuesCompareByValue)
{
    QImage a(4, 4, QImage::Format_RGB32);
    a.fill(Qt::red);
    QImage b = a.copy();
    EXPECT_TRUE(PropertyBag::sameValue(QVariant::fromValue(a), QVariant::fromValue(b)));
    EXPECT_FALSE(PropertyBag::sameValue(QVariant::fromValue(a), QVariant::fromValue(QImage())));
    EXPECT_TRUE(PropertyBag::sameValue(QVariant(16), QVariant::fromValue<qint16>(16)));
    EXPECT_TRUE(PropertyBag::sameValue(QVariant(-1), QVariant(true)));
    EXPECT_FALSE(PropertyBag::sameValue(QVariant(1.5), QVariant(1)));
    EXPECT_FALSE(PropertyBag::sameValue(QVariant("10"), QVariant(10)));
}

TEST(PropertyBag, AHostsStoredSettings)
{
    const PropertyBag bag{{"Stati", 31}, {"StatiBassi", 18}, {"Color", 0}};
    EXPECT_EQ(bag.ReadProperty("Stati", 16).toInt(), 31);
    EXPECT_EQ(bag.ReadProperty("Forma", 0).toInt(), 0);
}

TEST(OleColor, NumbersAreBlueGreenRed)
{
    EXPECT_EQ(toQColor(65280), QColor(0, 255, 0));
    EXPECT_EQ(toQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(32896), QColor(128, 128, 0));
    EXPECT_EQ(fromQColor(QColor(71, 70, 94)), oleRgb(71, 70, 94));
    EXPECT_EQ(oleRgb(71, 70, 94), 94u * 65536 + 70 * 256 + 71);
    EXPECT_EQ(toQColor(SystemColor::ButtonFace), QColor(240, 240, 240));
    EXPECT_EQ(toQColor(SystemColor::Flag | 200), QColor(Qt::black));
}

TEST(UiFonts, MissingFacesAreReplacedByInstalledOnes)
{
    const QFont arial = designFont("Arial", 6);
    EXPECT_EQ(arial.family(), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(arial.pointSizeF(), 6.0);
    EXPECT_EQ(QFontInfo(arial).family(), "DejaVu Sans");
    const QFont caption = designFont("MicrogrammaDMedExt", 6.75);
    EXPECT_EQ(caption.family(), "DejaVu Sans");
    EXPECT_GT(caption.stretch(), 100);
    EXPECT_EQ(QFontInfo(designFont("MS Serif", 6)).family(), "DejaVu Serif");
    EXPECT_EQ(substituteFamily("Courier New"), "Courier New");
}

TEST(LedPicture, LitAndDarkDiffer)
{
    const QImage lit = ledPicture(QSize(12, 14), LedColour::Green, true);
    const QImage dark = ledPicture(QSize(12, 14), LedColour::Green, false);
    EXPECT_EQ(lit.size(), QSize(12, 14));
    EXPECT_NE(lit, dark);
    const QColor centreLit = lit.pixelColor(6, 7);
    const QColor centreDark = dark.pixelColor(6, 7);
    EXPECT_GT(centreLit.green(), centreDark.green() + 80);
}

TEST(OleColor, SystemColoursFollowTheProgramsLookOnceItIsGiven)
{
    using namespace widgets;
    EXPECT_EQ(toQColor(SystemColor::ButtonFace), QColor(240, 240, 240));
    const QPalette look = programPalette();
    useSystemScheme(look);
    // A form's face, its labels, a field and its text take the look's roles;
    // plain colours stay what they are.
    EXPECT_EQ(toQColor(SystemColor::ButtonFace), look.color(QPalette::Window));
    EXPECT_EQ(toQColor(SystemColor::ButtonText), look.color(QPalette::WindowText));
    EXPECT_EQ(toQColor(SystemColor::WindowBackground), look.color(QPalette::Base));
    EXPECT_EQ(toQColor(SystemColor::WindowText), look.color(QPalette::Text));
    EXPECT_EQ(toQColor(oleRgb(0, 0, 255)), QColor(0, 0, 255));
    // Text on the look's faces reads: well apart in lightness.
    EXPECT_GT(std::abs(look.color(QPalette::Window).lightness() - look.color(QPalette::WindowText).lightness()), 120);
    EXPECT_GT(std::abs(look.color(QPalette::Base).lightness() - look.color(QPalette::Text).lightness()), 120);
    useClassicSystemScheme();
    EXPECT_EQ(toQColor(SystemColor::ButtonFace), QColor(240, 240, 240));
}

// The look's own pairs of text and background read in every state: 4.5:1
// when enabled (active or not), 3:1 when disabled; and a colour of a cell or
// a box is made readable on what it stands on.
TEST(ProgramLook, EveryTextOfTheLookReadsOnItsBackground)
{
    using namespace widgets;
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);

    const QPalette look = programPalette();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase}, {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::ToolTipText, QPalette::ToolTipBase}};
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const double needed = group == QPalette::Disabled ? DisabledContrast : TextContrast;
        for (const auto &[text, back] : pairs) {
            EXPECT_GE(contrastRatio(look.color(group, text), look.color(group, back)), needed)
                << group << " " << text << " on " << back;
        }
    }
    EXPECT_GE(contrastRatio(look::fieldText(), look::field()), TextContrast);
    EXPECT_GE(contrastRatio(look::disabledText(), look::disabledField()), DisabledContrast);
    EXPECT_GE(contrastRatio(look::caption(), look.color(QPalette::Window)), TextContrast);
    EXPECT_GE(contrastRatio(look::disabledCaption(), look.color(QPalette::Window)), DisabledContrast);
    // The small captions keep the small-text ratio on what they stand on, and
    // the lesser ones stay a step dimmer than the captions.
    EXPECT_GE(contrastRatio(look::dimCaption(), look.color(QPalette::Window)), SmallTextContrast);
    EXPECT_LT(look::dimCaption().lightness(), look::caption().lightness());
    EXPECT_GE(contrastRatio(look::plateCaption(), look::plate()), SmallTextContrast);

    // A near-black or a pure red cell on the list's dark rows; black on white stays.
    const QColor row = look.color(QPalette::AlternateBase);
    for (const QColor &cell : {QColor(6, 6, 7), QColor(255, 0, 0), QColor(0, 0, 0)})
        EXPECT_GE(contrastRatio(readableOn(cell, row), row), TextContrast) << cell.name().toStdString();
    EXPECT_EQ(readableOn(Qt::black, Qt::white), QColor(Qt::black));
    EXPECT_GE(contrastRatio(readableOn(Qt::white, QColor(0xE0, 0xE0, 0xE0)), QColor(0xE0, 0xE0, 0xE0)), TextContrast);

    QLineEdit box;
    for (BoxState state : {BoxState::Editable, BoxState::ReadOnly, BoxState::Replaced}) {
        paintLightBox(&box, state);
        const QPalette p = box.palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            EXPECT_GE(contrastRatio(p.color(group, QPalette::Text), p.color(group, QPalette::Base)), TextContrast);
        EXPECT_GE(contrastRatio(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base)),
                  DisabledContrast);
    }
}

// The style keeps what it drew under the palette's cache key: every palette
// of the same colours reaches it as one, so the next window finds what the
// last one drew, and a palette of other colours stays apart.
TEST(SharedPaletteStyle, EqualColoursAreDrawnUnderOneKeyOthersUnderTheirOwn)
{
    // Notes the palette key of every drawing that reaches the base style.
    class Recorder : public QProxyStyle
    {
    public:
        using QProxyStyle::QProxyStyle;
        void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const override
        {
            keys.append(option->palette.cacheKey());
            groups.append(option->palette.currentColorGroup());
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
        mutable QList<qint64> keys;
        mutable QList<QPalette::ColorGroup> groups;
    };
    auto *recorder = new Recorder(QStyleFactory::create(QStringLiteral("Fusion")));
    widgets::SharedPaletteStyle style(recorder);
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const auto draw = [&](const QPalette &palette) {
        QStyleOption option;
        option.rect = QRect(0, 0, 16, 16);
        option.palette = palette;
        style.drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
        EXPECT_EQ(option.palette.cacheKey(), palette.cacheKey()) << "the caller's option is given back as it was";
    };
    const QPalette first(QColor(40, 44, 52));
    const QPalette second(QColor(40, 44, 52));
    const QPalette other(QColor(200, 44, 52));
    ASSERT_NE(first.cacheKey(), second.cacheKey());
    draw(first);
    draw(second);
    draw(other);
    ASSERT_EQ(recorder->keys.size(), 3);
    EXPECT_EQ(recorder->keys[1], recorder->keys[0]);
    EXPECT_NE(recorder->keys[2], recorder->keys[0]);

    // Drawn disabled, the same colours come in their disabled group, under a
    // key of their own (the style names its pixmaps after the key and the
    // state, not the group), shared by every disabled one; and the enabled
    // ones keep theirs.
    QPalette firstOff = first;
    firstOff.setCurrentColorGroup(QPalette::Disabled);
    QPalette secondOff = second;
    secondOff.setCurrentColorGroup(QPalette::Disabled);
    draw(firstOff);
    draw(secondOff);
    draw(second);
    ASSERT_EQ(recorder->keys.size(), 6);
    EXPECT_EQ(recorder->groups, (QList<QPalette::ColorGroup>{QPalette::Active, QPalette::Active, QPalette::Active,
                                                             QPalette::Disabled, QPalette::Disabled, QPalette::Active}));
    EXPECT_NE(recorder->keys[3], recorder->keys[0]);
    EXPECT_NE(recorder->keys[3], recorder->keys[2]);
    EXPECT_EQ(recorder->keys[4], recorder->keys[3]);
    EXPECT_EQ(recorder->keys[5], recorder->keys[0]);

    // A bounded number is held: past it a palette is drawn as it comes.
    for (int n = style.heldPalettes(); n < widgets::SharedPaletteStyle::MaxPalettes; ++n)
        style.shared(QPalette(QColor(n % 256, n / 256, 7)));
    EXPECT_EQ(style.heldPalettes(), widgets::SharedPaletteStyle::MaxPalettes);
    const QPalette late(QColor(1, 2, 3));
    EXPECT_EQ(style.shared(late).cacheKey(), late.cacheKey());
    EXPECT_EQ(style.shared(QPalette(QColor(40, 44, 52))).cacheKey(), first.cacheKey()) << "the ones held still are";
    EXPECT_EQ(style.heldPalettes(), widgets::SharedPaletteStyle::MaxPalettes);
}

namespace {

// The controls Fusion keeps in the pixmap cache under names made of the
// palette's cache key, the size and the state, but not the colour group.
enum class Cached { ComboBox, SpinBox, Slider };

const char *nameOf(Cached c)
{
    return c == Cached::ComboBox ? "combo box" : c == Cached::SpinBox ? "spin box" : "slider";
}

// The control drawn enabled, its window not the active one (a window behind
// another, or one drawn while hidden), on an image of its own.
QImage drawCached(const QStyle &style, Cached control, const QPalette &palette, int width)
{
    QImage image(width, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    const auto setUp = [&](QStyleOptionComplex &o) {
        o.rect = QRect(0, 0, width, 24);
        o.palette = palette;
        o.state = QStyle::State_Enabled;
        o.subControls = QStyle::SC_All;
    };
    switch (control) {
    case Cached::ComboBox: {
        QStyleOptionComboBox o;
        setUp(o);
        o.currentText = QStringLiteral("12");
        style.drawComplexControl(QStyle::CC_ComboBox, &o, &painter);
        break;
    }
    case Cached::SpinBox: {
        QStyleOptionSpinBox o;
        setUp(o);
        o.frame = true;
        style.drawComplexControl(QStyle::CC_SpinBox, &o, &painter);
        break;
    }
    case Cached::Slider: {
        QStyleOptionSlider o;
        setUp(o);
        o.maximum = 10;
        o.sliderPosition = 4;
        o.orientation = Qt::Horizontal;
        style.drawComplexControl(QStyle::CC_Slider, &o, &painter);
        break;
    }
    }
    return image;
}

// A palette whose button colour differs between the active and the inactive
// group; each call makes one with a cache key of its own.
QPalette buttonsApartByGroup(QPalette::ColorGroup group)
{
    QPalette p(QColor(43, 46, 52));
    p.setColor(QPalette::Active, QPalette::Button, QColor(90, 120, 200));
    p.setColor(QPalette::Inactive, QPalette::Button, QColor(200, 90, 60));
    p.setCurrentColorGroup(group);
    return p;
}

QPalette inGroup(QPalette palette, QPalette::ColorGroup group)
{
    palette.setCurrentColorGroup(group);
    return palette;
}

constexpr Cached kCached[] = {Cached::ComboBox, Cached::SpinBox, Cached::Slider};

} // namespace

// A palette reaches the style in one group, and then the same palette (one
// cache key) in another: it is held twice, and the second must not keep the
// first one's key. Otherwise a third palette of those colours, which Fusion
// would draw under a key of its own, is handed the second and finds what the
// first drew at its size: an inactive control in the active colours.
TEST(SharedPaletteStyle, APixmapDrawnInOneColourGroupIsNeverFoundForAnother)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (Cached control : kCached) {
        SCOPED_TRACE(nameOf(control));
        QPixmapCache::clear();
        const QImage plain = drawCached(*fusion, control, buttonsApartByGroup(QPalette::Inactive), 60);
        QPixmapCache::clear();
        ASSERT_NE(plain, drawCached(*fusion, control, buttonsApartByGroup(QPalette::Active), 60))
            << "the groups look alike in Fusion: the case shows nothing";

        widgets::SharedPaletteStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QPixmapCache::clear();
        const QPalette first = buttonsApartByGroup(QPalette::Active);
        drawCached(style, control, first, 60);
        drawCached(style, control, inGroup(first, QPalette::Inactive), 50);
        EXPECT_EQ(style.heldPalettes(), 2);
        EXPECT_TRUE(drawCached(style, control, buttonsApartByGroup(QPalette::Inactive), 60) == plain)
            << "drawn in the active group's colours";
    }
    QPixmapCache::clear();
}

// Which colours were set on a control and which it took from its window does
// not change a pixel of what the style draws: a palette that sets a colour and
// one that inherits the same colour are drawn as one, under one key.
TEST(SharedPaletteStyle, WhatWasSetOnTheControlDoesNotKeepEqualColoursApart)
{
    QPalette inherits(QColor(43, 46, 52));
    inherits.setResolveMask(0);
    QPalette sets = inherits;
    sets.setResolveMask(QPalette::ResolveMask(1) << QPalette::Button);
    ASSERT_EQ(inherits, sets);
    ASSERT_NE(inherits.cacheKey(), sets.cacheKey());

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    widgets::SharedPaletteStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (Cached control : kCached) {
        SCOPED_TRACE(nameOf(control));
        QPixmapCache::clear();
        const QImage plainInherits = drawCached(*fusion, control, inherits, 60);
        QPixmapCache::clear();
        const QImage plainSets = drawCached(*fusion, control, sets, 60);
        EXPECT_TRUE(plainInherits == plainSets) << "Fusion draws them apart: the mask must stay in the key";
        QPixmapCache::clear();
        EXPECT_TRUE(drawCached(style, control, inherits, 60) == plainInherits);
        EXPECT_TRUE(drawCached(style, control, sets, 60) == plainSets);
    }
    EXPECT_EQ(style.shared(sets).cacheKey(), style.shared(inherits).cacheKey());
    EXPECT_EQ(style.heldPalettes(), 1);
    QPixmapCache::clear();
}
