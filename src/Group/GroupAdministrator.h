#pragma once
// The group control: the plant as a tree of groups and amplifiers beside a
// status list, the network switches, a group command panel that is carried
// hidden, and the group file. It never talks to an amplifier, a port or the
// network control: the host pushes live state in and receives the operator's
// actions as signals.
//
// Editing members report no errors to the host; a step on a view that cannot
// be carried out is skipped. Operations on "the selected item" act on the view
// (tree or status list) that holds the input focus inside the control, or last
// held it. Amplifiers are always found by id or key, never by their name.
#include "Albero.h"
#include "Extender.h"
#include "GroupTree.h"
#include "PlantStructure.h"
#include "StatusList.h"

#include <Timer.h>

#include <QHash>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TransPicBox;
class VexaSlider;

class GroupAdministrator : public QWidget
{
    Q_OBJECT
public:
    explicit GroupAdministrator(QWidget *parent = nullptr);
    ~GroupAdministrator() override;

    // The selected tree or list item is a group (written by the views' handlers).
    bool blnGroupSelected = false;

    // --- plant structure ---
    void setActiveSolo(qint16 id) { m_activeSolo = id; }
    qint16 ActiveSolo() const { return m_activeSolo; }
    QVector<Albero> SystemStructure() const { return m_structure.items(); }
    const PlantStructure &structure() const { return m_structure; }
    qint16 FindIndex(const QString &strKey) const { return static_cast<qint16>(m_structure.FindIndex(strKey)); }
    QString GetDeviceName(qint16 intIdDevice) const { return m_structure.GetDeviceName(intIdDevice); }
    QString GetDeviceParent(qint16 intIdDevice) const { return m_structure.GetDeviceParent(intIdDevice); }
    bool GetBridged(qint16 intIdDevice, bool &blnBridged12, bool &blnBridged34) const;
    void GetDeviceLoadParameter(qint16 intIdDevice, float &sngLoadCh1, float &sngLoadCh2, float &sngMaxLoadCh1,
                                float &sngMinLoadCh1, float &sngMaxLoadCh2, float &sngMinLoadCh2) const;
    bool NameExist(const QString &strName) const { return m_structure.NameExist(strName); }
    void GetGroupElement(qint16 intIndex, IdArray &arrIntDevice, qint16 &intFine) const;
    void GetGroupElementWithGroup(qint16 intIndex, IdArray &arrIntDevice, QVector<QString> &arrStrGroup,
                                  qint16 &intFine) const;
    // The amplifiers of the first item bearing the name; none for a name that
    // no item bears (also the empty name).
    void GetGroupElementByName(const QString &strName, IdArray &arrIntDevice, qint16 &intFine) const;
    void GetGroup(qint16 intIndex, IdArray &arrIntDevice) const;

    // --- structure editing ---
    // Adds an amplifier to the group of the tree's selection (the root when
    // nothing is selected or blnAddInRoot). False when the operator declines
    // the alignment question, and when the id is already in the plant.
    bool NewAmp(qint16 intIdDevice, const QString &strName, bool blnBridged12, bool blnBridged34,
                bool blnAddInRoot, bool blnForce, qint16 intNChannels, const QString &strModel);
    // Adds a group as the last child of the root.
    void NewFolder(const QString &strName);
    // Deletes the selected item with everything below it; the ids of the
    // amplifiers deleted. The root is never deleted.
    IdArray Delete();
    void Rename(const QString &strNewName);
    // Changes id, name and bridging of the amplifier intOldIdDevice, all or
    // nothing: false when the new id is taken ("Id not available."), the new
    // name is another item's, or the amplifier is missing.
    bool ChangeAmpParameters(qint16 intNewIdDevice, qint16 intOldIdDevice, const QString &strNewName,
                             bool blnBridged12, bool blnBridged34);
    bool ChangeIdAmp(qint16 intOldId, qint16 intNewId);
    // False when the amplifier is missing or another item bears the name
    // (names are compared without regard to case).
    bool ChangeNameAmp(qint16 intId, const QString &strNewName);
    bool ChangeBridged(qint16 intId, bool blnBridged12, bool blnBridged34);
    void SetGroup(qint16 intIndex, bool blnOn, bool blnReady, bool blnOk);
    void Clear();

    // --- item status store (an id that is not in the plant changes nothing) ---
    void SetItemStatus(qint16 intItem, const ItemStatus &status);
    void SetItemPreset(qint16 intItem, const QString &strPreset);
    void SetScheduledAmp(qint16 intIdDevice, const QString &strDateOn, const QString &strDateOff);
    void SetItemOn(qint16 intItem, bool blnOnOff);
    void SetItemOk(qint16 intItem, bool blnOk);
    void SetItemReady(qint16 intItem, bool blnReady);
    void SetItemIdle(qint16 intItem, bool blnIdleCh1, bool blnIdleCh2);
    void GetItemStaus(qint16 intItem, bool &blnOnOff, bool &blnReady, bool &blnOk) const;
    void SetAlertOnItem(qint16 intItem, bool blnAlert);
    void EnableParallelOnItem(qint16 intItem, bool blnEnable);
    void SetMismatch(qint16 intItem, bool blnMismatch);
    // -1 nothing sent yet, 0 in progress, 1 answered, 2 failed; others ignored.
    void SetTxStatus(qint16 intStatus);

    // --- group file ---
    // Writes the plant to the file (a new file, replacing the old one whole)
    // and makes it the current file. False when nothing was written: the old
    // file and the current file name then stay, and LastFileError() tells why.
    // The empty name writes nothing and empties the current file name (the
    // host's way to start a new plant). presetBlocks: what the host keeps
    // after the sections (its preset blocks), written in the same write so
    // the file is never left with the one and without the other.
    bool SaveGroup(const QString &strFileName, const QByteArray &presetBlocks = QByteArray());
    // SaveGroup to the current file; false when there is none or the write failed.
    bool Save(const QByteArray &presetBlocks = QByteArray());
    // Reads a plant. The file is checked whole before anything changes: false,
    // with the plant, its information and the current file name as they were,
    // when it cannot be used (LastFileError() tells why).
    bool LoadGroup(const QString &strFileName);
    QString FileName() const { return m_fileName; }
    QString LastFileError() const { return m_lastFileError; }

    // --- selection and plant information ---
    QString IdSelected() const { return m_idSelected; }
    QString GetSelectedKey() const;
    QString GetSelectedName() const;
    bool IsSelectedInGroup() const;
    void SubGroupSelected(IdArray &arrintDevices) const;
    void SetPlantInformations(const PlantInfo &PlantInformations);
    PlantInfo GetPlantInformations() const { return m_plantInfo; }
    QString GetPlantName() const;

    // --- switches and panel ---
    bool ViewingModeAll() const;
    // Unticks the On-Line box as the operator would, so the host hears of it
    // (OnLineChanged false); an unticked box stays as it is, and nothing is raised.
    void forceOffline();
    QProgressBar *Progress() const { return prbAvanzamento; }
    bool OnLine() const;
    void setOnLine(bool value);
    void setSliderEnable(bool value);
    void setMuteEnable(bool value);
    bool EnableAutoSearch() const { return m_plantInfo.blnEnableAutoSearch; }

    // --- list refresh ---
    // Arms the one-shot refresh of the status list; a request while one is
    // armed leaves its countdown running, so a stream of requests cannot put
    // the redraw off for good.
    void RefreshList();
    // Draws every amplifier row of the list at once, whatever the rows show.
    void ForceRedraw();

    // --- layout ---
    void ResizeControl();
    // The twips place of a child control (for the layout's readers and tests).
    const Extender *placeOf(const QWidget *control) const;

    enum class FocusedView { None, Tree, List };
    FocusedView focusedView() const { return m_focusedView; }

signals:
    void AmpSelected(qint16 intIdDevice);
    void GroupSelected(const QString &strGroupName);
    void VolumeChange(const IdArray &intDevices, qint16 intValue);
    void OnLineChanged(bool blnValue);
    void Mute(const IdArray &intDevices, bool blnStatus);
    void MouseDown(qint16 Button);
    void AllSelected();
    void StructureSelected();
    void NewItem(qint16 intIdDevice);
    void ItemClick();
    void PowerOn(const IdArray &intDevices, bool blnValue);
    void FolderChanged(const IdArray &intDevices, qint16 blnMute, qint16 intVolume); // never raised
    void StructureChanged();
    void GroupChanged(qint16 intDevice, const QString &strGroupName);
    void SearchRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A press on the background or its picture.
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void followFocus(QWidget *before, QWidget *now);
    Extender &place(QWidget *control);
    QLabel *makeLabel(const QString &name, const QString &caption, const QFont &font, float left, float top,
                      float width, float height, bool visible, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    QPushButton *makeButton(const QString &name, const QString &caption, float left, float top, float width,
                            float height, bool visible);
    QCheckBox *makeBox(const QString &name, float left, float top, bool visible);

    // Structure edits that keep the views in step.
    bool InsertItemRecord(const QString &parentKey, const QString &key, const QString &name, bool isGroup,
                         bool bridged12, bool bridged34, qint16 channels, const QString &model);
    // Moves the block of s directly after the group t (its first child in the
    // array) and raises StructureChanged; false, with nothing changed and
    // nothing raised, when the move would change nothing or is not possible.
    bool MoveItemBlock(int s, int t);
    // The selected item of the focused view: its key and tree node.
    bool focusedSelection(QString &key, GroupTree::Node *&node) const;
    void resetGroupPanel();
    // "Align amplifier to group?": true for Yes.
    static bool confirmAlignment();

    void connectControls();

    // Tree and list fill.
    void AddTreeNode(int index);
    void buildStructureView();
    void buildAllView();
    void nodeClick(GroupTree::Node *node);
    void ShowNodeInList(GroupTree::Node *node);
    void ShowSelectedInList();
    void AddListItem(GroupTree::Node *node);
    static QString KeyToId(const QString &key);

    // Status list drawing.
    void UpdateListItem(int index, StatusList::Item *item, bool force);
    int GetItemIcon(int index) const;
    void UpdateNodeIcon(const QString &key, int index);
    QString GetLoadText(float load, float maximum, float minimum, bool canMeasure) const;
    QString GetLoadWindowText(float average, float maximum, float minimum, bool canMeasure) const;
    void drawAmplifierRows(bool force);
    void refreshPass();
    void RefreshTreeIcons();

    // Mouse and keys on the two views.
    void treeMouseDown(Qt::MouseButton button, const QPoint &pos);
    void treeMouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &global, bool endsDoubleClick);
    void treeClick();
    void treeDoubleClick();
    void treeKeyNavigated();
    void listMouseDown(Qt::MouseButton button, const QPoint &pos);
    void listMouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &global, bool endsDoubleClick);
    void listClick();
    void listDoubleClick();
    void listKeyNavigated();

    // Drag and drop.
    enum class DragSource { None, Tree, List };
    enum class MoveResult { Moved, Declined, NotMoved };
    void viewMouseMoved(DragSource from, Qt::MouseButtons buttons, const QPoint &pos, const QPoint &global);
    void beginDrag(DragSource from, const QString &text, int picture);
    void endDrag();
    // Ends a drag that no drop will finish (Escape, the view lost the focus).
    void cancelDrag();
    void dragOverTree(GroupTree::Node *node);
    void RevealNodeAbove(GroupTree::Node *node);
    // The release that ends a drag: a drop on the tree or the list, or nothing elsewhere.
    void dropAt(const QPoint &global);
    void dropOnTree(GroupTree::Node *target);
    void dropOnList();
    MoveResult moveToGroup(const QString &sourceKey, const QString &targetKey);

    // Network switches and the group command panel.
    void volumeEnableClicked();
    void attenuationChosen();
    void faderSettled();
    void groupMute(bool blnMute);
    void groupPower(bool blnOn);
    void updateVolumeReadout();
    // The group the panel's commands address (the list's shown node); -1 for none.
    int targetGroup() const;
    bool subGroupsRule() const;
    IdArray commandIds(int g, bool withSubGroups) const;
    void ApplyGroupAttenuation(int g, qint16 v, bool s);
    void ApplyGroupMute(int g, bool m, bool s);
    static void FilterAttenuationKey(int &keyAscii);

    PlantStructure m_structure;
    PlantInfo m_plantInfo;
    qint16 m_itemCounter = 1;
    qint16 m_activeSolo = 0;
    QString m_fileName;
    QString m_lastFileError;
    QString m_idSelected;
    bool m_blnOnLineByCode = false;
    FocusedView m_focusedView = FocusedView::None;

    // Drag sources, by key, so that a view rebuilt meanwhile leaves nothing
    // dangling: the amplifier node last pressed in the tree, the list row last
    // pressed (its tag). Empty for none.
    QString objDragNode;
    QString objDragItem;
    // Where the button went down in the view it went down in, and the key of
    // the item there (empty over empty space).
    QPoint m_pressPos;
    QString m_pressKey;
    DragSource m_dragging = DragSource::None;
    // A drag ended without a drop: the release that follows is no click either.
    bool m_dragCancelled = false;

    QHash<const QWidget *, Extender> m_places;

public:
    // Child controls, named as the design names them.
    QLabel *Image1 = nullptr;
    RectShape *Shape1 = nullptr;
    RectShape *Shape2 = nullptr;
    LineShape *Line1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    GroupTree *tv1 = nullptr;
    StatusList *ListView1 = nullptr;
    QPushButton *cmdSearch = nullptr;
    QProgressBar *prbAvanzamento = nullptr;
    QLabel *Label[5] = {};
    QRadioButton *OptionButton1 = nullptr;
    QRadioButton *optButtonAll = nullptr;
    QCheckBox *optSubFolder = nullptr;
    QCheckBox *chkOnLine = nullptr;
    TransPicBox *picTxStatus = nullptr;
    QLabel *picTxNo = nullptr;
    QLabel *picTxInProgress = nullptr;
    QLabel *picTxFailed = nullptr;
    QLabel *picTxOk = nullptr;
    QLabel *LabelVolumeEnable[2] = {};
    QCheckBox *CheckBoxVolumeEnable = nullptr;
    QComboBox *cmbVolume = nullptr;
    VexaSlider *VexaSlider1 = nullptr;
    QLabel *lblVolume = nullptr;
    QLabel *lblPower = nullptr;
    QPushButton *cmdPowerOn = nullptr;
    QPushButton *cmdPowerOff = nullptr;
    QLabel *lblMute = nullptr;
    QPushButton *cmdMuteOn = nullptr;
    QPushButton *cmdMuteOff = nullptr;
    platform::Timer *tmrRefresh = nullptr;
};
