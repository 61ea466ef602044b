#include "frmGroupDetails.h"

#include "app/Artwork.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Twips.h"
#include "Ui.h"
#include "frmGroup.h"

#include <LedPicture.h>
#include <LocaleNumber.h>
#include <PicToggle.h>
#include <VexaSlider.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace {

// Design of the panel, in twips.
constexpr double kWidth = 1800;
constexpr double kFaderLeft = 540, kFaderTop = 120, kFaderWidth = 720, kFaderHeight = 2880;
constexpr double kLabelLeft = 90, kLabelWidth = 1000, kRowHeight = 255;
constexpr double kValueLeft = 1150, kToggleWidth = 390, kToggleHeight = 240;
constexpr double kButtonWidth = 480, kButtonHeight = 285;
// The group's name above the fader, across the panel.
constexpr double kNameLeft = 60, kNameTop = 60, kNameGap = 60;

// The expand button's faces: a chevron up (collapse) while expanded, down
// (expand) while collapsed.
QImage chevron(bool up)
{
    const QSize px = twips::toPixels(QSizeF(kButtonWidth - 120, kButtonHeight - 90));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double w = px.width(), h = px.height();
    QPolygonF line;
    if (up)
        line << QPointF(w * 0.2, h * 0.75) << QPointF(w * 0.5, h * 0.25) << QPointF(w * 0.8, h * 0.75);
    else
        line << QPointF(w * 0.2, h * 0.25) << QPointF(w * 0.5, h * 0.75) << QPointF(w * 0.8, h * 0.25);
    p.drawPolyline(line);
    return image;
}

// A text on as many lines as the width needs, broken between words where it
// can and inside a word longer than a line: a name is never cut or elided.
QString wrapped(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

QLabel *label(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A lamp that the operator switches: lit while checked.
PicToggle *ledToggle(QWidget *parent, const QString &name, const QColor &colour)
{
    const QSize px = twips::toPixels(QSizeF(kToggleWidth, kToggleHeight));
    auto *t = new PicToggle(parent);
    t->setObjectName(name);
    t->setCheckBoxMode(true);
    t->setUpPicture(widgets::ledPicture(px, colour, true));
    t->setDownPicture(widgets::ledPicture(px, colour, false));
    return t;
}

void place(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(QRect(twips::toPixels(QPointF(left, top)), twips::toPixels(QSizeF(width, height))));
}

double topOf(const QWidget *w)
{
    return twips::fromPixelsY(w->y());
}

double bottomOf(const QWidget *w)
{
    return twips::fromPixelsY(w->y() + w->height());
}

} // namespace

frmGroupDetails::frmGroupDetails(frmGroup *owner) : QWidget(nullptr, Qt::Window), m_owner(owner)
{
    setObjectName(QStringLiteral("frmGroupDetails"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(Artwork::programIcon());
    setWindowTitle(QStringLiteral("Group details"));
    setFixedWidth(twips::toPixelsX(kWidth));

    lblGroupName = new QLabel(this);
    lblGroupName->setObjectName(QStringLiteral("lblGroupName"));
    lblGroupName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont bold = lblGroupName->font();
    bold.setBold(true);
    lblGroupName->setFont(bold);
    place(lblGroupName, kNameLeft, kNameTop, kWidth - 2 * kNameLeft, kRowHeight);

    sldOutputAtt = new VexaSlider(this);
    sldOutputAtt->setObjectName(QStringLiteral("sldOutputAtt"));

    m_lblLevelCaption = label(this, QStringLiteral("Level (dB):"));
    lblLevel = new QLabel(this);
    lblLevel->setObjectName(QStringLiteral("lblLevel"));
    lblLevel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_lblMute = label(this, QStringLiteral("Mute"));
    chkMuteStatus = ledToggle(this, QStringLiteral("chkMuteStatus"), QColor(220, 30, 30));

    m_lblSBy = label(this, QStringLiteral("StandBy"));
    chkSBy = ledToggle(this, QStringLiteral("chkSBy"), QColor(240, 170, 0));

    chkEnable = new QCheckBox(this);
    chkEnable->setObjectName(QStringLiteral("chkEnable"));
    m_lblEnable = label(this, QStringLiteral("Enable"));

    m_pic[0] = chevron(true);
    m_pic[1] = chevron(false);
    cmdExpanded = new QToolButton(this);
    cmdExpanded->setObjectName(QStringLiteral("cmdExpanded"));
    cmdExpanded->setIconSize(m_pic[0].size());

    connect(sldOutputAtt, &VexaSlider::SliderChange, this, &frmGroupDetails::sldOutputAtt_SliderChange);
    connect(chkEnable, &QCheckBox::clicked, this, &frmGroupDetails::chkEnable_Click);
    connect(chkMuteStatus, &PicToggle::click, this, &frmGroupDetails::chkMuteStatus_Click);
    connect(chkSBy, &PicToggle::click, this, &frmGroupDetails::chkSBy_Click);
    connect(cmdExpanded, &QToolButton::clicked, this, &frmGroupDetails::cmdExpanded_Click);

    platform::OpenWindows::add(this);
}

frmGroupDetails::~frmGroupDetails()
{
    platform::OpenWindows::remove(this);
}

void frmGroupDetails::Form_Load()
{
    m_loaded = true;
    m_suppressEvents = true;
    PlaceForm(this, m_arrayIndex, 0);
    setWindowTitle(m_groupName);
    sldOutputAtt->setValori(MaxAttenuation);
    refreshLevelText();
    SetTopMost(this, true);
    m_suppressEvents = false;
}

void frmGroupDetails::setGroupName(const QString &name)
{
    m_groupName = name;
    // The first use of the window loads it.
    if (!m_loaded)
        Form_Load();
    setWindowTitle(name);
    showGroupName();
}

void frmGroupDetails::showGroupName()
{
    const int width = lblGroupName->width();
    lblGroupName->setText(wrapped(m_groupName, lblGroupName->font(), width));
    const int height = std::max(twips::toPixelsY(kRowHeight), lblGroupName->sizeHint().height());
    if (height == lblGroupName->height())
        return;
    lblGroupName->resize(width, height);
    // A name that takes another number of lines moves the rows below it.
    if (isVisible() && isEnabled())
        resize(this->width(), placeRows());
}

void frmGroupDetails::setArrayIndex(qint16 index)
{
    m_arrayIndex = index;
    m_suppressEvents = false;
}

void frmGroupDetails::setEnableGroupFunction(bool value)
{
    m_enableGroupFunction = value;
    quietly([&] { chkEnable->setChecked(value); });
}

bool frmGroupDetails::Mute() const
{
    return chkMuteStatus->Value();
}

void frmGroupDetails::setMute(bool value)
{
    quietly([&] { chkMuteStatus->setValue(value); });
}

bool frmGroupDetails::Standby() const
{
    return chkSBy->Value();
}

void frmGroupDetails::setStandby(bool value)
{
    quietly([&] { chkSBy->setValue(value); });
}

qint16 frmGroupDetails::OutputAttenuation() const
{
    return qint16(MaxAttenuation - sldOutputAtt->Value());
}

void frmGroupDetails::setOutputAttenuation(qint16 value)
{
    quietly([&] {
        sldOutputAtt->setValue(qint16(MaxAttenuation - value));
        refreshLevelText();
    });
}

void frmGroupDetails::setExpanded(bool value)
{
    m_expanded = value;
    m_suppressEvents = false;
    ArrangePanel();
}

void frmGroupDetails::refreshLevelText()
{
    const int att = MaxAttenuation - sldOutputAtt->Value();
    // "-12" for 12 dB, "0" without a sign, in the user's digits.
    lblLevel->setText(platform::localeNumber(-double(att), 'f', 0));
}

void frmGroupDetails::sldOutputAtt_SliderChange()
{
    const qint16 att = qint16(MaxAttenuation - sldOutputAtt->Value());
    refreshLevelText();
    if (!m_suppressEvents)
        m_owner->SetGroupSettingsOutputAttenuation(m_arrayIndex, att);
}

void frmGroupDetails::chkEnable_Click()
{
    if (m_suppressEvents)
        return;
    QPointer<frmGroupDetails> self(this);
    if (chkEnable->isChecked()) {
        const auto answer = platform::Ui::msgBox(
            QStringLiteral("Original device settings will be aligned to the group settings. Continue? "),
            platform::MsgButtons::YesNo, platform::MsgIcon::Question, QStringLiteral("Align amplifiers to group?"));
        if (!self)
            return;
        if (answer != platform::MsgResult::Yes) {
            quietly([&] { chkEnable->setChecked(false); });
            return;
        }
    }
    m_owner->SetGroupSettingsEnable(m_arrayIndex, chkEnable->isChecked());
}

void frmGroupDetails::chkMuteStatus_Click()
{
    // The toggle flips after this handler: ask for the state it is about to show.
    if (!m_suppressEvents)
        m_owner->SetGroupSettingsMute(m_arrayIndex, !chkMuteStatus->Value());
}

void frmGroupDetails::chkSBy_Click()
{
    // The standby state shown before the click becomes the power state.
    if (!m_suppressEvents)
        m_owner->SetGroupSettingsSBy(m_arrayIndex, chkSBy->Value());
}

void frmGroupDetails::cmdExpanded_Click()
{
    m_expanded = !m_expanded;
    QPointer<frmGroupDetails> self(this);
    m_owner->SetGroupSettingsExpanded(m_arrayIndex, m_expanded);
    if (self)
        ArrangePanel();
}

int frmGroupDetails::placeRows()
{
    sldOutputAtt->setVisible(m_expanded);
    cmdExpanded->setIcon(QIcon(QPixmap::fromImage(m_pic[m_expanded ? 0 : 1])));
    // The fader, and the rows in its place when it is folded, start below the name.
    place(sldOutputAtt, kFaderLeft, bottomOf(lblGroupName) + kNameGap, kFaderWidth, kFaderHeight);

    const double levelTop = m_expanded ? bottomOf(sldOutputAtt) + 30 : topOf(sldOutputAtt);
    place(m_lblLevelCaption, kLabelLeft, levelTop, kLabelWidth, kRowHeight);
    place(lblLevel, kValueLeft, levelTop, kToggleWidth + 120, kRowHeight);
    const double muteTop = levelTop + kRowHeight + 30;
    place(m_lblMute, kLabelLeft, muteTop, kLabelWidth, kRowHeight);
    place(chkMuteStatus, kValueLeft, muteTop + (kRowHeight - kToggleHeight) / 2, kToggleWidth, kToggleHeight);
    const double sbyTop = muteTop + kRowHeight + 30;
    place(m_lblSBy, kLabelLeft, sbyTop, kLabelWidth, kRowHeight);
    place(chkSBy, kValueLeft, sbyTop + (kRowHeight - kToggleHeight) / 2, kToggleWidth, kToggleHeight);
    const double enableTop = sbyTop + kRowHeight + 60;
    place(m_lblEnable, kLabelLeft, enableTop, kLabelWidth, kRowHeight);
    place(chkEnable, kValueLeft, enableTop, kToggleWidth, kRowHeight);
    const double buttonTop = enableTop + kRowHeight + 60;
    place(cmdExpanded, (kWidth - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight);

    // Heights here are of the client area: the window system adds its frame
    // and caption, which the design's 400 twips below the button made room for.
    const int target = twips::toPixelsY(buttonTop + kButtonHeight + 120);
    return target;
}

void frmGroupDetails::ArrangePanel()
{
    QPointer<frmGroupDetails> self(this);
    setEnabled(false);
    if (m_owner)
        m_owner->activateWindow();
    const int rememberedTop = y();

    const int target = placeRows();
    // The first layout, before the window is on the screen, only sizes it: an
    // unfolding that grows upwards from nowhere would put its title bar above
    // the screen's top, and the window opens where the program places it.
    if (!isVisible()) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        resize(width(), target);
        setEnabled(true);
        setVisible(true);
        return;
    }
    const int step = twips::toPixelsY(m_expanded ? 500 : 200);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    // Each step lets the window system draw; a step the window system does not
    // carry out ends the animation rather than looping on it.
    const auto stepTo = [&](int top, int h) {
        const int before = height();
        setGeometry(x(), top, width(), h);
        QApplication::processEvents();
        return self && height() != before;
    };
    if (m_expanded) {
        while (height() < target && stepTo(y() - step, height() + step)) {
        }
        if (!self)
            return;
        resize(width(), target);
    } else {
        while (height() > target && stepTo(y() + step, height() - step)) {
        }
        if (!self)
            return;
    }
    // The rows move by the fader's height as it folds, so that the bottom edge
    // stays about where it was; the name above it stays put.
    const int shift = twips::toPixelsY(kFaderTop + kFaderHeight - 30);
    move(x(), m_expanded ? rememberedTop - shift : rememberedTop + shift);
    setEnabled(true);
    setVisible(true);
}

void frmGroupDetails::closeEvent(QCloseEvent *event)
{
    SaveFormPosition(this, m_arrayIndex, 0);
    platform::OpenWindows::remove(this);
    event->accept();
}
