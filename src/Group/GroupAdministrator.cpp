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
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace group;

namespace {

// Creation size of the control, in twips.
constexpr float DesignWidth = 15360;
constexpr float DesignHeight = 5850;

const QColor LabelColour(71, 70, 94);
const QColor PanelEnabled(255, 255, 255);
const QColor PanelDisabled(155, 155, 155);

const QString Microgramma = QStringLiteral("MicrogrammaDMedExt");
const QString Arial = QStringLiteral("Arial");

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

QFont boldFont(const QString &family, double points)
{
    QFont f = widgets::designFont(family, points);
    f.setBold(true);
    return f;
}

} // namespace

GroupAdministrator::GroupAdministrator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GroupAdministrator"));
    createControls();
    // Initialize: the structure reset to the root, then the list's columns set
    // from the list's width as created.
    Clear();
    ListView1->setColumnWidths(place(ListView1).Width());
    resize(twips::toPixels(QSizeF(DesignWidth, DesignHeight)));
}

GroupAdministrator::~GroupAdministrator()
{
    // The children go after this destructor, and their focus moves with them:
    // no more of it reaches this object.
    disconnect(qApp, nullptr, this, nullptr);
}

Extender &GroupAdministrator::place(QWidget *control)
{
    return m_places[control];
}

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
    button->setFocusPolicy(Qt::TabFocus);
    m_places.insert(button, Extender(button, left, top, width, height));
    button->setVisible(visible);
    return button;
}

QCheckBox *GroupAdministrator::makeBox(const QString &name, float left, float top, bool visible)
{
    auto *box = new QCheckBox(this);
    box->setObjectName(name);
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
    Image1->setScaledContents(true);
    m_places.insert(Image1, Extender(Image1, -30, 15, 15360, 5865));

    Shape1 = new RectShape(QStringLiteral("Shape1"), LabelColour, this);
    m_places.insert(Shape1, Extender(Shape1, 120, 120, 2715, 5655));
    Shape2 = new RectShape(QStringLiteral("Shape2"), LabelColour, this);
    m_places.insert(Shape2, Extender(Shape2, 2820, 120, 12270, 5655));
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
    connect(tmrRefresh, &platform::Timer::timeout, this, &GroupAdministrator::refreshPass);
}

void GroupAdministrator::resizeEvent(QResizeEvent *)
{
    ResizeControl();
}

void GroupAdministrator::followFocus(QWidget *, QWidget *now)
{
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
    Extender &image = place(Image1), &shape1 = place(Shape1), &shape2 = place(Shape2);
    Extender &list = place(ListView1), &tree = place(tv1), &search = place(cmdSearch);
    Extender &label0 = place(Label[0]), &label3 = place(Label[3]), &label4 = place(Label[4]);
    Extender &option1 = place(OptionButton1), &txStatus = place(picTxStatus), &slider = place(VexaSlider1);

    VexaSlider1->setVisible(false);
    lblVolume->setVisible(false);

    image.setTop(0);
    image.setHeight(H + 100);
    image.setLeft(0);
    image.setWidth(W);

    shape1.setLeft(70);
    shape1.setTop(70);
    shape2.setTop(70);
    shape1.setHeight(H - 2 * shape1.Top());
    shape2.setHeight(H - 2 * shape2.Top());
    shape2.setWidth(W - (shape2.Left() + 50));

    list.setWidth(W - (list.Left() + 250));

    Line1->setX1(list.Left() + list.Width() + 150);
    Line1->setX2(Line1->X1());
    Line1->setY1(shape2.Top());
    Line1->setY2(Line1->Y1() + shape2.Height());

    tree.setHeight((shape1.Height() + shape1.Top()) - (txStatus.Height() + tree.Top() + search.Height() + 650));
    search.setTop(tree.Top() + tree.Height() + 50);
    place(prbAvanzamento).setTop(search.Top());

    list.setHeight(H - list.Top() - 200);

    label0.setTop(search.Top() + search.Height() + label0.Height() / 2);
    place(Label[2]).setTop(label0.Top());
    option1.setTop(label0.Top() + label0.Height() / 2 - option1.Height() / 2);
    place(optButtonAll).setTop(option1.Top());
    place(optSubFolder).setTop(option1.Top());
    place(chkOnLine).setTop(label0.Top() + 405);
    label4.setTop(label0.Top() + 405);

    // The (hidden) group command panel, centred right of the divider and
    // stacked up from the bottom of the list.
    const float centre = Line1->X1() + ((shape2.Left() + shape2.Width()) - Line1->X1()) / 2;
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
    muteOff.setTop(list.Top() + list.Height() - muteOff.Height());
    muteOn.setTop(muteOff.Top() - muteOn.Height());
    mute.setTop(muteOn.Top() - mute.Height());
    powerOff.setTop(mute.Top() - powerOff.Height());
    powerOn.setTop(powerOff.Top() - powerOn.Height());
    power.setTop(powerOn.Top() - power.Height());

    slider.setHeight(power.Top() - slider.Top());
    VexaSlider1->setValue(VexaSlider1->Value());

    label3.setTop(label4.Top());
    txStatus.setTop(label3.Top() + label3.Height() / 2 - txStatus.Height() / 2);

    Extender &volume = place(cmbVolume), &attenuation = place(LabelVolumeEnable[1]);
    Extender &enable = place(CheckBoxVolumeEnable), &enableLabel = place(LabelVolumeEnable[0]);
    volume.setTop(power.Top() - volume.Height());
    attenuation.setTop(volume.Top() - attenuation.Height());
    enable.setTop(attenuation.Top() - enable.Height());
    enableLabel.setTop(enable.Top() - enableLabel.Height());
}

void GroupAdministrator::resetGroupPanel()
{
    cmbVolume->clear();
    for (int db = 0; db >= -30; db -= 2)
        cmbVolume->addItem(QString::number(db));
    cmbVolume->setCurrentIndex(-1);
    cmbVolume->setEditText(QStringLiteral("-30"));
    VexaSlider1->setTimeRepeat(500);
    VexaSlider1->setEnabled(false);
    setTextColour(LabelVolumeEnable[0], PanelEnabled);
    for (QLabel *l : {LabelVolumeEnable[1], lblVolume, lblPower, lblMute})
        setTextColour(l, PanelDisabled);
    for (QPushButton *b : {cmdPowerOn, cmdPowerOff, cmdMuteOn, cmdMuteOff})
        b->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Views

void GroupAdministrator::AddTreeNode(int start)
{
    // An explicit stack rather than recursion, and a record's children only
    // when its own node could be added, so that no structure, however deep or
    // broken, can run the walk without end.
    QVector<int> pending{start};
    while (!pending.isEmpty()) {
        const int i = pending.takeLast();
        if (!m_structure.isItem(i))
            continue;
        const Albero &a = m_structure.at(i);
        GroupTree::Node *node = nullptr;
        if (a.strReference == rootKey()) {
            node = tv1->addNode(nullptr, a.strReference, a.strName, Pic::Root, Pic::Root);
        } else if (GroupTree::Node *parent = tv1->nodeByKey(a.strParent)) {
            if (a.strReference.contains(QLatin1Char('G'))) {
                node = tv1->addNode(parent, a.strReference, a.strName, Pic::Group, Pic::GroupSelected);
            } else {
                const int pic = a.blnMismatch ? Pic::AmpMismatch : Pic::AmpOffline;
                node = tv1->addNode(parent, a.strReference, a.strName, pic, pic);
            }
        }
        if (!node)
            continue;
        const QString key = a.strReference;
        // Pushed last to first so that they are added first to last.
        for (int j = m_structure.upperBound(); j >= 1; --j)
            if (m_structure.at(j).strParent == key)
                pending.append(j);
    }
}

void GroupAdministrator::buildStructureView()
{
    QPointer<GroupAdministrator> self(this);
    optSubFolder->setEnabled(true);
    ListView1->clear();
    tv1->clearNodes();
    AddTreeNode(1);
    tv1->expandAllNodes(true);
    emit StructureSelected();
    if (!self)
        return;
    tv1->setSelectedNode(tv1->nodeByKey(rootKey()));
    ShowNodeInList(tv1->selectedNode());
}

void GroupAdministrator::buildAllView()
{
    optSubFolder->setEnabled(false);
    if (tv1->nodeCount() > 0) {
        ListView1->clear();
        tv1->clearNodes();
        GroupTree::Node *root = tv1->addNode(nullptr, rootKey(), m_structure.at(1).strName, Pic::Root, Pic::Root);
        ListView1->setTag(QStringLiteral("1"));
        for (int j = 1; j <= m_structure.upperBound(); ++j) {
            const Albero &a = m_structure.at(j);
            if (!a.strReference.contains(QLatin1Char('A')))
                continue;
            const QString text = a.strName + QStringLiteral(" (") + m_structure.GetNameByReference(a.strParent) +
                                 QLatin1Char(')');
            const int pic = a.blnMismatch ? Pic::AmpMismatch : Pic::AmpOffline;
            tv1->addNode(root, a.strReference, text, pic, pic);
        }
    }
    tv1->expandAllNodes(true);
    nodeClick(tv1->nodeAt(1));
    ListView1->viewport()->update();
    emit AllSelected();
}

void GroupAdministrator::nodeClick(GroupTree::Node *node)
{
    ShowNodeInList(node);
}

void GroupAdministrator::ShowNodeInList(GroupTree::Node *node)
{
    bool tagIsNumber = false;
    const int tagIndex = ListView1->Tag().toInt(&tagIsNumber);
    if (!node && tagIsNumber)
        node = tv1->nodeAt(tagIndex);
    if (!node || GroupTree::isAmpNode(node) || GroupTree::key(node).contains(QLatin1Char('A')))
        return;
    ListView1->clear();
    ListView1->setTag(QString::number(tv1->indexOf(node)));
    const int record = m_structure.FindIndex(GroupTree::key(node));
    if (m_structure.isItem(record)) {
        VexaSlider1->setValue(m_structure.at(record).intVolume);
        updateVolumeReadout();
    }
    for (int c = 0; c < node->childCount(); ++c)
        AddListItem(node->child(c));
    ListView1->viewport()->update();
}

void GroupAdministrator::AddListItem(GroupTree::Node *node)
{
    StatusList::Item *item = ListView1->addItem(node->text(0), GroupTree::image(node), GroupTree::key(node));
    if (GroupTree::isAmpNode(node))
        UpdateListItem(m_structure.FindIndex(GroupTree::key(node)), item, false);
}

int GroupAdministrator::GetItemIcon(int index) const
{
    const Albero &a = m_structure.at(index);
    if (a.blnOnAlert && !a.blnMismatch)
        return Pic::AmpAlert;
    if (!a.blnConnection)
        return Pic::AmpOffline;
    if (a.blnMismatch)
        return Pic::AmpMismatch;
    return OnLine() ? Pic::AmpOnline : Pic::AmpOffline;
}

void GroupAdministrator::UpdateListItem(int index, StatusList::Item *item, bool force)
{
    // The row's name, tooltip and picture; its node follows the picture. The
    // cells of the live state are drawn beside these.
    if (!item || !m_structure.isItem(index))
        return;
    const Albero &a = m_structure.at(index);
    bool changed = false;
    if (item->text(0) != a.strName) {
        item->setText(0, a.strName);
        changed = true;
    }
    const QString tip = a.strActivePreset.isEmpty() ? QStringLiteral("Model: ") + a.strModelDescription
                                                    : a.strActivePreset;
    if (item->toolTip(0) != tip) {
        item->setToolTip(0, tip);
        changed = true;
    }
    const int pic = GetItemIcon(index);
    if (force || StatusList::smallPicture(item) != pic) {
        StatusList::setSmallPicture(item, pic);
        item->setForeground(0, pic == Pic::AmpAlert ? QColor(255, 0, 0) : QColor(0, 0, 0));
        changed = true;
    }
    if (changed) {
        if (GroupTree::Node *node = tv1->nodeByKey(a.strReference))
            tv1->setImages(node, pic, pic);
    }
}

void GroupAdministrator::updateVolumeReadout()
{
    const int attenuation = 2 * (15 - VexaSlider1->Value());
    lblVolume->setText((attenuation > 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(attenuation) +
                       QStringLiteral("db"));
}

void GroupAdministrator::RefreshList()
{
    if (tmrRefresh->isActive())
        return;
    tmrRefresh->setInterval(1000);
    tmrRefresh->setEnabled(true);
}

void GroupAdministrator::refreshPass()
{
    tmrRefresh->setEnabled(false);
    for (int row = 0; row < ListView1->itemCount(); ++row) {
        StatusList::Item *item = ListView1->itemAt(row);
        const QString tag = StatusList::tag(item);
        if (isAmpKey(tag))
            UpdateListItem(m_structure.FindIndex(tag), item, false);
    }
    for (int n = 1; n <= tv1->nodeCount(); ++n) {
        GroupTree::Node *node = tv1->nodeAt(n);
        const int index = m_structure.FindIndex(GroupTree::key(node));
        if (!GroupTree::isAmpNode(node) || !m_structure.isItem(index))
            continue;
        const int pic = GetItemIcon(index);
        if (GroupTree::image(node) != pic || GroupTree::selectedImage(node) != pic)
            tv1->setImages(node, pic, pic);
    }
}

// ---------------------------------------------------------------------------
// Switches

bool GroupAdministrator::ViewingModeAll() const
{
    return optButtonAll->isChecked();
}

bool GroupAdministrator::OnLine() const
{
    return chkOnLine->isChecked();
}

void GroupAdministrator::setOnLine(bool value)
{
    m_blnOnLineByCode = true;
    chkOnLine->setChecked(value);
    m_blnOnLineByCode = false;
}

void GroupAdministrator::setSliderEnable(bool value)
{
    cmbVolume->setEnabled(value);
}

void GroupAdministrator::setMuteEnable(bool value)
{
    cmdMuteOn->setEnabled(value);
    cmdMuteOff->setEnabled(value);
}
