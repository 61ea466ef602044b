// The control's frame: its child controls, their creation settings and the
// layout that runs on every resize; and the two views as far as the structure's
// members need them (building the tree from the structure, filling the list
// with a node's children).
#include "GroupAdministrator.h"
#include "GroupPictures.h"

#include <TransPicBox.h>
#include <Twips.h>
#include <UiFonts.h>
#include <VexaSlider.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace group;

namespace {

// Creation size of the control, in twips.
constexpr float DesignWidth = 15360;
constexpr float DesignHeight = 5850;

const QColor LabelColour(71, 70, 94);

const QString Microgramma = QStringLiteral("MicrogrammaDMedExt");
const QString Arial = QStringLiteral("Arial");

QFont boldFont(const QString &family, double points)
{
    QFont f = widgets::designFont(family, points);
    f.setBold(true);
    return f;
}

} // namespace

// The order of the steps matters. The controls must exist before they are connected, and the
// values they are given at creation, such as the checked OptionButton1, must not reach the
// handlers yet. Clear() then starts from a complete control.
GroupAdministrator::GroupAdministrator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GroupAdministrator"));
    createControls();
    connectControls();
    // Initialize: the structure reset to the root, then the list's columns set
    // from the list's width as created.
    Clear();
    ListView1->setColumnWidths(place(ListView1).Width());
    // Comes after the column widths, which are meant to see the 11295 twips the list is created
    // with. The resize event leads to ResizeControl, which gives the list 15360 - (2985 + 250) =
    // 12125 at this size.
    resize(twips::toPixels(QSizeF(DesignWidth, DesignHeight)));
}

GroupAdministrator::~GroupAdministrator()
{
    endDrag();
    // The children go after this destructor, and their focus moves with them:
    // no more of it reaches this object.
    disconnect(qApp, nullptr, this, nullptr);
}

// Gives write access to a control's place, so a change through the reference moves the control at
// once. A control that was never entered gets an empty Extender without a widget, and setting its
// numbers would move nothing. ResizeControl also holds many of these references together, so the
// controls it names have to be in m_places beforehand; an insertion could make the references
// invalid.
Extender &GroupAdministrator::place(QWidget *control)
{
    return m_places[control];
}

// The look-up for readers: an unknown control gives null and, unlike place(), adds no entry. The
// pointer leads into m_places, so it should not be kept across changes to that container.
const Extender *GroupAdministrator::placeOf(const QWidget *control) const
{
    const auto it = m_places.constFind(control);
    return it == m_places.constEnd() ? nullptr : &*it;
}

QLabel *GroupAdministrator::makeLabel(const QString &name, const QString &caption, const QFont &font, float left,
                                      float top, float width, float height, bool visible, Qt::Alignment align)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(align);
    setTextColour(label, LabelColour);
    // Constructing the Extender already puts the label at its pixel position. The map keeps a copy
    // that refers to the same label, and later layout goes through that copy.
    m_places.insert(label, Extender(label, left, top, width, height));
    label->setVisible(visible);
    return label;
}

QPushButton *GroupAdministrator::makeButton(const QString &name, const QString &caption, float left, float top,
                                            float width, float height, bool visible)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setFont(widgets::designFont(Arial, 6.75));
    // A mouse click on one of these buttons doesn't take the focus. The tree or the list keeps it,
    // so followFocus is not triggered and m_focusedView still names the view the operator was
    // working in.
    button->setFocusPolicy(Qt::TabFocus);
    m_places.insert(button, Extender(button, left, top, width, height));
    button->setVisible(visible);
    return button;
}

QCheckBox *GroupAdministrator::makeBox(const QString &name, float left, float top, bool visible)
{
    auto *box = new QCheckBox(this);
    box->setObjectName(name);
    // Boxes are a fixed 195 by 195 twips; their captions are separate labels, which is why the
    // layout has to move box and label together.
    m_places.insert(box, Extender(box, left, top, 195, 195));
    box->setVisible(visible);
    return box;
}

void GroupAdministrator::createControls()
{
    // Created bottom-up: the background first, the frames over it, the controls on top.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(brushedMetal()));
    // The picture is stretched to the label, and ResizeControl sets the label to the control's
    // full width at each resize.
    Image1->setScaledContents(true);
    m_places.insert(Image1, Extender(Image1, -30, 15, 15360, 5865));

    Shape1 = new RectShape(QStringLiteral("Shape1"), LabelColour, this);
    m_places.insert(Shape1, Extender(Shape1, 120, 120, 2715, 5655));
    Shape2 = new RectShape(QStringLiteral("Shape2"), LabelColour, this);
    m_places.insert(Shape2, Extender(Shape2, 2820, 120, 12270, 5655));
    // The line has no entry in m_places: it keeps its two end points itself, and each setter
    // places it again. Calling place() for it would only create an empty entry.
    Line1 = new LineShape(QStringLiteral("Line1"), LabelColour, this);
    Line1->setX1(14385);
    Line1->setY1(120);
    Line1->setX2(14385);
    Line1->setY2(5760);

    const QFont title = boldFont(Microgramma, 11.25);
    const QFont caption = widgets::designFont(Microgramma, 9);
    const QFont panel = widgets::designFont(Arial, 8.25);
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Network"), title, 240, 165, 1200, 270, true);
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Status"), title, 5895, 165, 945, 270, true);

    tv1 = new GroupTree(this);
    m_places.insert(tv1, Extender(tv1, 240, 540, 2475, 3720));
    ListView1 = new StatusList(this);
    m_places.insert(ListView1, Extender(ListView1, 2985, 540, 11295, 4575));
    // The views' small face, so that a header and its cells fit the widths
    // the columns are given.
    tv1->setFont(widgets::designFont(Arial, 8.25));
    ListView1->setFont(widgets::designFont(Arial, 8.25));
    // The signal belongs to the application and reports every focus change in the program, not
    // just those in this control. It is connected after both views are created, because
    // followFocus uses tv1 and ListView1 without checking them for null. The destructor
    // disconnects it again.
    connect(qApp, &QApplication::focusChanged, this, &GroupAdministrator::followFocus);

    cmdSearch = makeButton(QStringLiteral("cmdSearch"), QStringLiteral("Find amplifiers"), 240, 4590, 2475, 285, true);
    prbAvanzamento = new QProgressBar(this);
    prbAvanzamento->setObjectName(QStringLiteral("prbAvanzamento"));
    prbAvanzamento->setTextVisible(false);
    m_places.insert(prbAvanzamento, Extender(prbAvanzamento, 210, 4395, 2475, 270));
    prbAvanzamento->setVisible(false);

    const Qt::Alignment centred = Qt::AlignCenter;
    Label[0] = makeLabel(QStringLiteral("Label(0)"), QStringLiteral("Structure"), caption, 675, 4980, 990, 225, true,
                         centred);
    OptionButton1 = new QRadioButton(this);
    OptionButton1->setObjectName(QStringLiteral("OptionButton1"));
    m_places.insert(OptionButton1, Extender(OptionButton1, 375, 4995, 195, 195));
    // Both option buttons have the same parent, so Qt lets only one of them be checked. Done
    // before connectControls, this doesn't start buildStructureView.
    OptionButton1->setChecked(true);
    Label[2] = makeLabel(QStringLiteral("Label(2)"), QStringLiteral("All"), caption, 2295, 4980, 360, 225, true);
    optButtonAll = new QRadioButton(this);
    optButtonAll->setObjectName(QStringLiteral("optButtonAll"));
    m_places.insert(optButtonAll, Extender(optButtonAll, 1920, 4995, 195, 195));
    Label[1] = makeLabel(QStringLiteral("Label(1)"), QStringLiteral("Apply settings to sub-groups"), caption, 3360,
                         5340, 2850, 225, false);
    optSubFolder = makeBox(QStringLiteral("optSubFolder"), 3000, 5355, false);
    chkOnLine = makeBox(QStringLiteral("chkOnLine"), 360, 5400, true);
    Label[4] = makeLabel(QStringLiteral("Label(4)"), QStringLiteral("On-Line"), caption, 675, 5385, 810, 225, true);
    Label[3] = makeLabel(QStringLiteral("Label(3)"), QStringLiteral("Tx"), caption, 2295, 5385, 345, 225, true);

    picTxStatus = new TransPicBox(this);
    picTxStatus->setObjectName(QStringLiteral("picTxStatus"));
    picTxStatus->setAutoSize(false);
    m_places.insert(picTxStatus, Extender(picTxStatus, 1840, 5310, 360, 360));
    // These labels serve as storage for the four transmission pictures. They stay hidden and get
    // no entry in m_places, since the layout has nothing to do with them; picTxStatus is the box
    // that displays a copy.
    auto hiddenPicture = [this](const QString &name, TxPicture which) {
        auto *box = new QLabel(this);
        box->setObjectName(name);
        box->setPixmap(QPixmap::fromImage(txPicture(which)));
        box->setVisible(false);
        return box;
    };
    picTxNo = hiddenPicture(QStringLiteral("picTxNo"), TxPicture::No);
    picTxInProgress = hiddenPicture(QStringLiteral("picTxInProgress"), TxPicture::InProgress);
    picTxFailed = hiddenPicture(QStringLiteral("picTxFailed"), TxPicture::Failed);
    picTxOk = hiddenPicture(QStringLiteral("picTxOk"), TxPicture::Ok);
    // Until the host reports a transmission: nothing sent yet.
    picTxStatus->setPicture(picTxNo->pixmap().toImage());

    // The group command panel, created hidden.
    LabelVolumeEnable[0] = makeLabel(QStringLiteral("LabelVolumeEnable(0)"), QStringLiteral("Enable Group Functions"),
                                     panel, 14400, 1200, 870, 645, false, centred);
    LabelVolumeEnable[0]->setWordWrap(true);
    CheckBoxVolumeEnable = makeBox(QStringLiteral("CheckBoxVolumeEnable"), 14715, 1830, false);
    LabelVolumeEnable[1] = makeLabel(QStringLiteral("LabelVolumeEnable(1)"), QStringLiteral("Output attenuation"),
                                     panel, 14310, 2235, 1080, 420, false, centred);
    LabelVolumeEnable[1]->setWordWrap(true);
    cmbVolume = new QComboBox(this);
    cmbVolume->setObjectName(QStringLiteral("cmbVolume"));
    // Being editable is what gives the box a line edit. connectControls installs an event filter
    // on cmbVolume->lineEdit(), which would be null without this.
    cmbVolume->setEditable(true);
    cmbVolume->setEditText(QStringLiteral("-30"));
    m_places.insert(cmbVolume, Extender(cmbVolume, 14520, 2655, 615, 315));
    cmbVolume->setVisible(false);
    VexaSlider1 = new VexaSlider(this);
    VexaSlider1->setObjectName(QStringLiteral("VexaSlider1"));
    m_places.insert(VexaSlider1, Extender(VexaSlider1, 14640, 360, 375, 855));
    VexaSlider1->setVisible(false);
    lblVolume = makeLabel(QStringLiteral("lblVolume"), QStringLiteral("-30db"), widgets::designFont(Arial, 6.75), 12480,
                          4680, 375, 225, true, centred);
    // A label paints no background of its own by default; without this the black set below would
    // not appear. The palette change also replaces the text colour makeLabel has just given it.
    lblVolume->setAutoFillBackground(true);
    {
        QPalette pal = lblVolume->palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, Qt::white);
        lblVolume->setPalette(pal);
    }
    lblPower = makeLabel(QStringLiteral("lblPower"), QStringLiteral("Power"), panel, 14610, 3015, 480, 210, false);
    cmdPowerOn = makeButton(QStringLiteral("cmdPowerOn"), QStringLiteral("On"), 14460, 3240, 735, 300, false);
    cmdPowerOff = makeButton(QStringLiteral("cmdPowerOff"), QStringLiteral("Standby"), 14460, 3540, 735, 300, false);
    lblMute = makeLabel(QStringLiteral("lblMute"), QStringLiteral("Mute"), panel, 14685, 3900, 345, 210, false);
    cmdMuteOn = makeButton(QStringLiteral("cmdMuteOn"), QStringLiteral("On"), 14460, 4125, 735, 300, false);
    cmdMuteOff = makeButton(QStringLiteral("cmdMuteOff"), QStringLiteral("Off"), 14460, 4425, 735, 300, false);

    tmrRefresh = new platform::Timer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    tmrRefresh->setInterval(2000);
    // The timer is created and connected here, but this method doesn't start it.
    connect(tmrRefresh, &platform::Timer::timeout, this, &GroupAdministrator::refreshPass);
}

void GroupAdministrator::connectControls()
{
    for (DragSource view : {DragSource::Tree, DragSource::List}) {
        // The cast gives both branches the common base type; the tree and the list are different
        // classes, and the conditional needs one type for its result.
        GroupItemView *v = view == DragSource::Tree ? static_cast<GroupItemView *>(tv1) : ListView1;
        connect(v, &GroupItemView::mouseMoved, this,
                [this, view](Qt::MouseButtons buttons, const QPoint &pos, const QPoint &global) {
                    viewMouseMoved(view, buttons, pos, global);
                });
        connect(v, &GroupItemView::escapePressed, this, &GroupAdministrator::cancelDrag);
    }
    connect(tv1, &GroupItemView::mouseDown, this, &GroupAdministrator::treeMouseDown);
    connect(tv1, &GroupItemView::mouseUp, this, &GroupAdministrator::treeMouseUp);
    connect(tv1, &GroupItemView::keyNavigated, this, &GroupAdministrator::treeKeyNavigated);
    // Activating an item by key takes the same path as a double click with the left button; the
    // double-click connection below filters out the other buttons.
    connect(tv1, &GroupItemView::keyActivated, this, &GroupAdministrator::treeDoubleClick);
    connect(tv1, &GroupItemView::mouseDoubleClicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            treeDoubleClick();
    });
    connect(ListView1, &GroupItemView::mouseDown, this, &GroupAdministrator::listMouseDown);
    connect(ListView1, &GroupItemView::mouseUp, this, &GroupAdministrator::listMouseUp);
    connect(ListView1, &GroupItemView::keyNavigated, this, &GroupAdministrator::listKeyNavigated);
    connect(ListView1, &GroupItemView::keyActivated, this, &GroupAdministrator::listDoubleClick);
    connect(ListView1, &GroupItemView::mouseDoubleClicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            listDoubleClick();
    });

    // Switching between the two options makes both of them emit toggled, one with false and one
    // with true. Reacting to true alone means one switch builds one view.
    connect(OptionButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            buildStructureView();
    });
    connect(optButtonAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            buildAllView();
    });
    // The box's toggle covers the operator's click and forceOffline; the
    // host's own OnLine let is no news to the host.
    connect(chkOnLine, &QCheckBox::toggled, this, [this](bool on) {
        // The toggled signal runs inside setChecked, so the flag has to be set before the box is
        // changed by code and cleared after it. Set too late, the host would be told about its own
        // change.
        if (!m_blnOnLineByCode)
            emit OnLineChanged(on);
    });
    connect(cmdSearch, &QPushButton::clicked, this, &GroupAdministrator::SearchRequested);

    connect(CheckBoxVolumeEnable, &QCheckBox::toggled, this, &GroupAdministrator::volumeEnableClicked);
    // The activated signal comes from a choice by the user, not from code that changes the current
    // entry, so setting the box by program doesn't count as a choice.
    connect(cmbVolume, &QComboBox::activated, this, &GroupAdministrator::attenuationChosen);
    // Two filters are needed: in an editable box the text is typed into the inner line edit, a
    // widget of its own whose events don't pass through the box's filter.
    cmbVolume->installEventFilter(this);
    cmbVolume->lineEdit()->installEventFilter(this);
    // Movement and the finished change go separate ways: SliderMove refreshes the readout, and
    // SliderChange is what leads to faderSettled.
    connect(VexaSlider1, &VexaSlider::SliderMove, this, &GroupAdministrator::updateVolumeReadout);
    connect(VexaSlider1, &VexaSlider::SliderChange, this, &GroupAdministrator::faderSettled);
    connect(cmdMuteOn, &QPushButton::clicked, this, [this] { groupMute(true); });
    connect(cmdMuteOff, &QPushButton::clicked, this, [this] { groupMute(false); });
    connect(cmdPowerOn, &QPushButton::clicked, this, [this] { groupPower(true); });
    connect(cmdPowerOff, &QPushButton::clicked, this, [this] { groupPower(false); });
}

void GroupAdministrator::resizeEvent(QResizeEvent *)
{
    ResizeControl();
}

void GroupAdministrator::mousePressEvent(QMouseEvent *event)
{
    // The number passed on is Qt's own value for the button: 1 for left, 2 for right, 4 for
    // middle.
    emit MouseDown(static_cast<qint16>(event->button()));
}

// Either pointer can be null, when the focus comes from or goes to another program. The view
// losing the focus is dealt with first, and the early return follows after it, so a drag is
// dropped even when the focus leaves the control altogether.
void GroupAdministrator::followFocus(QWidget *before, QWidget *now)
{
    // A view that loses the focus drops what it was dragging.
    const bool treeLost = before && (before == tv1 || tv1->isAncestorOf(before));
    // The focus may sit on a widget inside the list, so descendants count as the list too; the
    // tree is treated the same way.
    const bool listLost = before && (before == ListView1 || ListView1->isAncestorOf(before));
    if (treeLost || listLost)
        cancelDrag();
    // The remembered drag node belongs to the tree alone, so losing the focus from the list leaves
    // it as it is.
    if (treeLost)
        objDragNode.clear();
    // Focus that leaves the control keeps the view that last held it; focus
    // on another control inside it means neither view.
    if (!now || !isAncestorOf(now))
        return;
    if (now == tv1 || tv1->isAncestorOf(now))
        m_focusedView = FocusedView::Tree;
    else if (now == ListView1 || ListView1->isAncestorOf(now))
        m_focusedView = FocusedView::List;
    else
        m_focusedView = FocusedView::None;
}

void GroupAdministrator::ResizeControl()
{
    // Every value in single precision from the places as they stand, each step
    // seeing the results of the steps before it. A negative size is refused by
    // its control, which keeps its place; the later steps still run.
    const float W = static_cast<float>(twips::fromPixelsX(width()));
    const float H = static_cast<float>(twips::fromPixelsY(height()));
    // These are references into m_places and not copies: a setTop here is seen by every later
    // Top() in this method, which is what the chain of steps is built on.
    Extender &image = place(Image1), &shape1 = place(Shape1), &shape2 = place(Shape2);
    Extender &list = place(ListView1), &tree = place(tv1), &search = place(cmdSearch);
    Extender &label0 = place(Label[0]), &label3 = place(Label[3]), &label4 = place(Label[4]);
    Extender &option1 = place(OptionButton1), &txStatus = place(picTxStatus), &slider = place(VexaSlider1);

    // Nothing further down shows the fader and its readout again; the layout leaves both hidden.
    VexaSlider1->setVisible(false);
    lblVolume->setVisible(false);

    image.setTop(0);
    image.setHeight(H + 100);
    image.setLeft(0);
    image.setWidth(W);

    shape1.setLeft(70);
    shape1.setTop(70);
    shape2.setTop(70);
    // Uses the top set just above, so the frame has the same margin of 70 above and below. A
    // control 5850 high gives 5850 - 140 = 5710.
    shape1.setHeight(H - 2 * shape1.Top());
    shape2.setHeight(H - 2 * shape2.Top());
    // The left edge stays where it is and the right edge ends 50 twips before the control's. At a
    // width of 15360 that is 15360 - 2870 = 12490.
    shape2.setWidth(W - (shape2.Left() + 50));

    list.setWidth(W - (list.Left() + 250));

    // Must follow the new list width. At a width of 15360 the list ends at 2985 + 12125 = 15110
    // and the divider stands at 15260, which leaves 50 twips up to the right side of Shape2.
    Line1->setX1(list.Left() + list.Width() + 150);
    Line1->setX2(Line1->X1());
    Line1->setY1(shape2.Top());
    Line1->setY2(Line1->Y1() + shape2.Height());

    // The tree takes what the frame leaves after the button, the transmission picture and 650
    // twips for the gaps and rows below. At a height of 5850 that is 5780 - (360 + 540 + 285 +
    // 650) = 3945. Below a height of 1905 the result is negative, so the tree keeps its last
    // height and the rows under it stay where that height puts them.
    tree.setHeight((shape1.Height() + shape1.Top()) - (txStatus.Height() + tree.Top() + search.Height() + 650));
    search.setTop(tree.Top() + tree.Height() + 50);
    // The progress bar shares the button's row, so the two cover each other and are not meant to
    // be visible together.
    place(prbAvanzamento).setTop(search.Top());

    // Leaves 200 twips under the list. The command panel is stacked from this lower edge, so the
    // height has to be settled before the panel is placed.
    list.setHeight(H - list.Top() - 200);

    // Half a label height is the gap under the button. With the button at 540 + 3945 + 50 = 4535,
    // the label goes to 4535 + 285 + 112.5 = 4932.5.
    label0.setTop(search.Top() + search.Height() + label0.Height() / 2);
    place(Label[2]).setTop(label0.Top());
    // Aligns the middles and not the tops, because the button is lower than the label: 4932.5 +
    // 112.5 - 97.5 = 4947.5.
    option1.setTop(label0.Top() + label0.Height() / 2 - option1.Height() / 2);
    place(optButtonAll).setTop(option1.Top());
    place(optSubFolder).setTop(option1.Top());
    // The second row keeps the distance it was created with, 5385 - 4980 = 405 twips between the
    // two labels.
    place(chkOnLine).setTop(label0.Top() + 405);
    label4.setTop(label0.Top() + 405);

    // The (hidden) group command panel, centred right of the divider and
    // stacked up from the bottom of the list.
    const float centre = Line1->X1() + ((shape2.Left() + shape2.Width()) - Line1->X1()) / 2;
    // Only the left edges change here. At a width of 15360 the centre is 15260 + 50 / 2 = 15285,
    // so the fader, 375 wide, starts at 15097.5. Controls of different widths end up with a common
    // middle.
    for (QWidget *w : {static_cast<QWidget *>(LabelVolumeEnable[0]), static_cast<QWidget *>(CheckBoxVolumeEnable),
                       static_cast<QWidget *>(VexaSlider1), static_cast<QWidget *>(lblVolume),
                       static_cast<QWidget *>(cmdMuteOff), static_cast<QWidget *>(cmdMuteOn),
                       static_cast<QWidget *>(lblMute), static_cast<QWidget *>(lblPower),
                       static_cast<QWidget *>(cmdPowerOff), static_cast<QWidget *>(cmdPowerOn),
                       static_cast<QWidget *>(cmbVolume), static_cast<QWidget *>(LabelVolumeEnable[1])}) {
        Extender &x = place(w);
        x.setLeft(centre - x.Width() / 2);
    }
    Extender &muteOff = place(cmdMuteOff), &muteOn = place(cmdMuteOn), &mute = place(lblMute);
    Extender &powerOff = place(cmdPowerOff), &powerOn = place(cmdPowerOn), &power = place(lblPower);
    // The stack is built upwards, each top taken from the control below it, so these lines can't
    // be swapped. At a height of 5850 the list ends at 5650, which puts cmdMuteOff at 5350,
    // cmdMuteOn at 5050, and the later steps reach lblPower at 4030.
    muteOff.setTop(list.Top() + list.Height() - muteOff.Height());
    muteOn.setTop(muteOff.Top() - muteOn.Height());
    mute.setTop(muteOn.Top() - mute.Height());
    powerOff.setTop(mute.Top() - powerOff.Height());
    powerOn.setTop(powerOff.Top() - powerOn.Height());
    power.setTop(powerOn.Top() - power.Height());

    // The top stays fixed and the fader stretches down to the power caption, here 4030 - 360 =
    // 3670. In a control less than 2180 high, with the list following the height, the result is
    // negative and the old height remains.
    slider.setHeight(power.Top() - slider.Top());
    VexaSlider1->setValue(VexaSlider1->Value());

    label3.setTop(label4.Top());
    // The picture is taller than its label, 360 against 225, so it is centred on the label's
    // middle and reaches above it: 5337.5 + 112.5 - 180 = 5270.
    txStatus.setTop(label3.Top() + label3.Height() / 2 - txStatus.Height() / 2);

    Extender &volume = place(cmbVolume), &attenuation = place(LabelVolumeEnable[1]);
    Extender &enable = place(CheckBoxVolumeEnable), &enableLabel = place(LabelVolumeEnable[0]);
    // A second stack grows upwards from the power caption over the same stretch as the fader. From
    // 4030 it places the attenuation box at 3715, its caption at 3295, the enabling box at 3100
    // and the caption of that at 2455.
    volume.setTop(power.Top() - volume.Height());
    attenuation.setTop(volume.Top() - attenuation.Height());
    enable.setTop(attenuation.Top() - enable.Height());
    enableLabel.setTop(enable.Top() - enableLabel.Height());
}
