#pragma once
// The plant structure: the root, the groups and the amplifiers as one array of
// Albero records in pre-order (every item's descendants follow it without a
// gap), element 0 unused and element 1 the root. This is the single source the
// views are drawn from and the group file stores; it knows nothing of the views.
//
// Lookups are linear scans: a plant holds at most a few hundred items.
#include "Albero.h"

#include <QHash>
#include <QString>
#include <QVector>

// The values a status reply brings for one amplifier, in the order the host
// passes them.
struct ItemStatus
{
    bool blnOnOff = false;
    bool blnReady = false;
    bool blnOk = false;
    bool blnConnection = false;
    bool blnMains = false;
    qint16 intNumCanali = 0;
    bool blnMute[6] = {};
    qint16 intTemperature = 0;
    float sngLoadCh1 = 0;
    float sngLoadCh2 = 0;
    float sngAverageLoadCh1 = 0;
    float sngAverageLoadCh2 = 0;
    float sngPercentageLoad = 0;
    bool blnEnableParallel = false;
    bool blnIdleCh1 = false;
    bool blnIdleCh2 = false;
    bool blnChPres[6] = {};
    bool blnMismatch = false;
    QString strModelDesc;
    bool blnIdle = false; // the model can go idle (not an idle state)
    bool blnCanZ = false;
    qint16 intOrId = 0;
    bool blnEthernet = false;
    QString strIpAddress;
    bool blnShowSolo = false;
    bool blnShowMains = false;
};

class PlantStructure
{
public:
    PlantStructure(); // as clear() leaves it

    // Element 0 and the root "R" named "System", nothing else.
    void clear();
    // Takes over a structure that satisfies the invariants (the group file
    // checks them before it hands one over).
    void replace(QVector<Albero> items) { m_items = std::move(items); }

    const QVector<Albero> &items() const { return m_items; }
    // The number of items, the root included (the array's upper bound).
    int upperBound() const { return static_cast<int>(m_items.size()) - 1; }
    // An index that names an item (element 0 names none).
    bool isItem(int index) const { return index >= 1 && index <= upperBound(); }
    const Albero &at(int index) const { return m_items.at(index); }
    Albero &at(int index) { return m_items[index]; }

    // The id an amplifier key holds ("A-101" gives -101).
    static qint16 keyId(const QString &key);

    // --- queries ---
    // First record, from element 0, whose key is strKey; -1 when none. The empty
    // key finds element 0.
    int FindIndex(const QString &strKey) const;
    // Every key with the index FindIndex gives for it, for passes that look
    // up many keys at once. Valid until the structure next changes.
    QHash<QString, int> indexByKey() const;
    // The amplifier item of the id, or -1.
    int ampIndex(int id) const;
    QString GetDeviceName(int intIdDevice) const;
    QString GetDeviceParent(int intIdDevice) const;
    bool GetBridged(int intIdDevice, bool &blnBridged12, bool &blnBridged34) const;
    void GetDeviceLoadParameter(int intIdDevice, float &sngLoadCh1, float &sngLoadCh2,
                                float &sngMaxLoadCh1, float &sngMinLoadCh1,
                                float &sngMaxLoadCh2, float &sngMinLoadCh2) const;
    // Any record (element 0 with its empty name included) named so, ignoring case.
    bool NameExist(const QString &strName) const;
    // As NameExist, leaving the item at exceptIndex out.
    bool nameTakenByOther(const QString &strName, int exceptIndex) const;
    // Name of the last record whose key is the given key.
    QString GetNameByReference(const QString &key) const;

    // Last index of the block of the item at index s (s itself when nothing
    // follows it); -1 when s names no item.
    int blockEnd(int s) const;
    // Ids of every amplifier of the block of the item (sub-groups included);
    // intFine the block's last index. An index that names no item gives no id
    // and leaves intFine at the index.
    void GetGroupElement(int intIndex, IdArray &arrIntDevice, int &intFine) const;
    // As GetGroupElement, with the name of each amplifier's parent beside it.
    void GetGroupElementWithGroup(int intIndex, IdArray &arrIntDevice, QVector<QString> &arrStrGroup,
                                  int &intFine) const;
    // As GetGroupElement from the first item bearing the name; a name no item
    // bears gives no id.
    void GetGroupElementByName(const QString &strName, IdArray &arrIntDevice, int &intFine) const;
    // Ids of the amplifiers directly under the item, sub-groups left out.
    void GetGroup(int intIndex, IdArray &arrIntDevice) const;

    // --- edits ---
    // Inserts one record directly after its parent (ahead of the parent's older
    // children). Returns its index, or -1 when the parent is missing, the
    // parent is an amplifier or the key is taken; nothing changes then.
    int insertItemRecord(const QString &parentKey, const QString &key, const QString &name,
                         bool isGroup, bool bridged12, bool bridged34, qint16 channels,
                         const QString &model);
    // Removes the items s to blockEnd(s) and returns the ids of the amplifiers
    // among them. The root and element 0 are never removed (no id, no change).
    IdArray removeBlock(int s);
    // Moves the block of s directly after t and makes t its parent. False, and
    // nothing changed, when the array would not change, when t lies inside the
    // block, when t is an amplifier or either index names no item.
    bool moveItemBlock(int s, int t);
    bool changeIdAmp(int intOldId, int intNewId);
    // False when the amplifier is missing or another item bears the name.
    bool changeNameAmp(int intId, const QString &strNewName);
    bool changeBridged(int intId, bool blnBridged12, bool blnBridged34);
    void setGroup(int intIndex, bool blnOn, bool blnReady, bool blnOk);

    // --- live status ---
    bool setItemStatus(int intItem, const ItemStatus &status);
    // The load window of both channels from the learned averages.
    static void computeLoadWindow(Albero &item);

private:
    QVector<Albero> m_items;
};
