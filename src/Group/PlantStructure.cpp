/*
 * Holds the plant as one flat list in pre-order, in which records name their parent by key, and
 * answers questions about amplifiers, names and groups from it. A group and all it contains form
 * one unbroken run of records, whose end blockEnd() finds; collecting, removing and moving groups
 * rest on this, so an edit must keep the pre-order. Methods for a single amplifier take its id and
 * find the record through ampIndex(). An insertion, removal or move shifts indices, so callers
 * should look them up again by key afterwards.
 */
#include "PlantStructure.h"

#include <QSet>

using namespace group;

PlantStructure::PlantStructure()
{
    clear();
}

void PlantStructure::clear()
{
    Albero root;
    root.strReference = rootKey();
    root.strName = QStringLiteral("System");
    root.blnIsGroup = true;
    // Element 0 is a blank filler, so that items count from 1 and the root is always element 1.
    m_items = {Albero(), root};
}

qint16 PlantStructure::keyId(const QString &key)
{
    // Drops the leading letter: "G12" gives 12. A rest that is no number, or does not fit 16 bits,
    // gives 0.
    return key.mid(1).toShort();
}

int PlantStructure::FindIndex(const QString &strKey) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).strReference == strKey)
            return i;
    return -1;
}

int PlantStructure::ampIndex(int id) const
{
    return FindIndex(ampKey(id));
}

QString PlantStructure::GetDeviceName(int intIdDevice) const
{
    const int i = ampIndex(intIdDevice);
    return i < 0 ? QString() : m_items.at(i).strName;
}

QString PlantStructure::GetDeviceParent(int intIdDevice) const
{
    const int i = ampIndex(intIdDevice);
    if (i < 0)
        return QString();
    const int p = FindIndex(m_items.at(i).strParent);
    return isItem(p) ? m_items.at(p).strName : QString();
}

bool PlantStructure::GetBridged(int intIdDevice, bool &blnBridged12, bool &blnBridged34) const
{
    const int i = ampIndex(intIdDevice);
    if (i < 0)
        return false;
    blnBridged12 = m_items.at(i).blnBridged12;
    blnBridged34 = m_items.at(i).blnBridged34;
    return true;
}

void PlantStructure::GetDeviceLoadParameter(int intIdDevice, float &sngLoadCh1, float &sngLoadCh2,
                                            float &sngMaxLoadCh1, float &sngMinLoadCh1,
                                            float &sngMaxLoadCh2, float &sngMinLoadCh2) const
{
    const int i = ampIndex(intIdDevice);
    // For an unknown id the caller's variables keep what they held.
    if (i < 0)
        return;
    const Albero &a = m_items.at(i);
    sngLoadCh1 = a.sngLoad1;
    sngLoadCh2 = a.sngLoad2;
    sngMaxLoadCh1 = a.sngMaxLoad1;
    sngMinLoadCh1 = a.sngMinLoad1;
    sngMaxLoadCh2 = a.sngMaxLoad2;
    sngMinLoadCh2 = a.sngMinLoad2;
}

bool PlantStructure::NameExist(const QString &strName) const
{
    return nameTakenByOther(strName, -1);
}

// Ignores case. The loop includes element 0, whose name is empty, so an empty name counts as
// taken. An exceptIndex of -1 leaves out no record.
bool PlantStructure::nameTakenByOther(const QString &strName, int exceptIndex) const
{
    const QString wanted = strName.toUpper();
    for (int i = 0; i < m_items.size(); ++i)
        if (i != exceptIndex && m_items.at(i).strName.toUpper() == wanted)
            return true;
    return false;
}

QHash<QString, int> PlantStructure::indexByKey() const
{
    QHash<QString, int> index;
    index.reserve(m_items.size());
    // From the end, so that the first record of a key is the one kept.
    for (int i = upperBound(); i >= 0; --i)
        index.insert(m_items.at(i).strReference, i);
    return index;
}

QString PlantStructure::GetNameByReference(const QString &key) const
{
    // Searches from the end, so with a repeated key the last record answers, whereas FindIndex()
    // returns the first.
    for (int i = upperBound(); i >= 0; --i)
        if (m_items.at(i).strReference == key)
            return m_items.at(i).strName;
    return QString();
}

// Index of the last record in the block that starts at s; s itself for a record without children,
// -1 when s is no item. Example: group G1 at 2, its amplifier at 3, another amplifier under the
// root at 4. Record 3 has G1 as parent and joins; record 4 does not, so the result is 3.
int PlantStructure::blockEnd(int s) const
{
    if (!isItem(s))
        return -1;
    // A record belongs to the block while its parent is one of the block's keys.
    QSet<QString> keys{m_items.at(s).strReference};
    int i = s + 1;
    while (i <= upperBound() && keys.contains(m_items.at(i).strParent)) {
        keys.insert(m_items.at(i).strReference);
        ++i;
    }
    return i - 1;
}

// Collects the ids of the amplifiers in the whole block, nested groups included, and the index
// where it ends. Element 0 of the array is a filler, so a size of 1 means no amplifiers. If
// intIndex is itself an amplifier, its id is the one collected.
void PlantStructure::GetGroupElement(int intIndex, IdArray &arrIntDevice, int &intFine) const
{
    arrIntDevice = IdArray{0};
    if (!isItem(intIndex)) {
        intFine = intIndex;
        return;
    }
    intFine = blockEnd(intIndex);
    for (int j = intIndex; j <= intFine; ++j)
        if (isAmpKey(m_items.at(j).strReference))
            arrIntDevice.append(keyId(m_items.at(j).strReference));
}

void PlantStructure::GetGroupElementWithGroup(int intIndex, IdArray &arrIntDevice,
                                              QVector<QString> &arrStrGroup, int &intFine) const
{
    GetGroupElement(intIndex, arrIntDevice, intFine);
    if (arrIntDevice.size() <= 1)
        return;
    // Runs parallel to the ids: element n names the parent of amplifier n, and stays empty when
    // that parent is not found. With no amplifiers the caller's array is left as it was.
    arrStrGroup = QVector<QString>(arrIntDevice.size());
    for (int n = 1; n < arrIntDevice.size(); ++n) {
        const int a = ampIndex(arrIntDevice.at(n));
        const int p = a < 0 ? -1 : FindIndex(m_items.at(a).strParent);
        if (isItem(p))
            arrStrGroup[n] = m_items.at(p).strName;
    }
}

// The first exact match wins. Case counts here, unlike in NameExist().
void PlantStructure::GetGroupElementByName(const QString &strName, IdArray &arrIntDevice,
                                           int &intFine) const
{
    // Element 0 bears the empty name; it is no item, so an empty or unknown name
    // selects nothing rather than the whole plant.
    for (int i = 1; i <= upperBound(); ++i) {
        if (m_items.at(i).strName == strName) {
            GetGroupElement(i, arrIntDevice, intFine);
            return;
        }
    }
    arrIntDevice = IdArray{0};
    intFine = -1;
}

// Direct children only, unlike GetGroupElement(). The search runs to the end of the list because
// nested blocks may lie between two children.
void PlantStructure::GetGroup(int intIndex, IdArray &arrIntDevice) const
{
    arrIntDevice = IdArray{0};
    if (!isItem(intIndex))
        return;
    const QString key = m_items.at(intIndex).strReference;
    for (int j = intIndex + 1; j <= upperBound(); ++j) {
        const Albero &a = m_items.at(j);
        if (a.strParent == key && isAmpKey(a.strReference))
            arrIntDevice.append(keyId(a.strReference));
    }
}

// Puts the new record straight after its parent, as its first child, which keeps the pre-order
// without searching for the end of the block. Returns the new index, or -1 with nothing changed
// when the parent is missing or no group, or the key is empty or in use. Later records move up by
// one.
int PlantStructure::insertItemRecord(const QString &parentKey, const QString &key, const QString &name,
                                     bool isGroup, bool bridged12, bool bridged34, qint16 channels,
                                     const QString &model)
{
    const int p = FindIndex(parentKey);
    if (!isItem(p) || !m_items.at(p).blnIsGroup || key.isEmpty() || FindIndex(key) >= 0)
        return -1;
    Albero a;
    a.strParent = parentKey;
    a.strReference = key;
    a.strName = name;
    a.blnIsGroup = isGroup;
    a.blnBridged12 = bridged12;
    a.blnBridged34 = bridged34;
    a.intNumCanali = channels;
    a.strModelDescription = model;
    // No load has been measured yet, so the limits hold the marker that computeLoadWindow() also
    // uses.
    a.sngMinLoad1 = a.sngMaxLoad1 = a.sngMinLoad2 = a.sngMaxLoad2 = NoLoadValue;
    m_items.insert(p + 1, a);
    return p + 1;
}

IdArray PlantStructure::removeBlock(int s)
{
    // Starting at 2 protects the filler and the root, which the other methods count on.
    if (s < 2 || s > upperBound())
        return IdArray{0};
    IdArray ids;
    int fine = 0;
    // The ids must be read before the records go. With s = 3 and fine = 5, three records are
    // removed.
    GetGroupElement(s, ids, fine);
    m_items.remove(s, fine - s + 1);
    return ids;
}

bool PlantStructure::moveItemBlock(int s, int t)
{
    if (s < 2 || !isItem(s) || !isItem(t) || !m_items.at(t).blnIsGroup)
        return false;
    const int f = blockEnd(s);
    if (t >= s && t <= f)
        return false; // a block cannot move into itself
    // The edit is made on a copy, so that m_items remains for the comparison at the end. Only the
    // top record of the block gets a new parent; the others refer to keys that move along with
    // them.
    QVector<Albero> copy = m_items;
    copy[s].strParent = m_items.at(t).strReference;
    QVector<Albero> moved;
    moved.reserve(m_items.size());
    auto take = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            moved.append(copy.at(i));
    };
    // The block lands directly after t. With seven records, s = 4, f = 5 and t = 2 give the order
    // 0 1 2 4 5 3 6.
    if (s > t) {
        take(0, t);
        take(s, f);
        take(t + 1, s - 1);
        take(f + 1, upperBound());
    } else {
        // With s = 2, f = 3 and t = 5 the order becomes 0 1 4 5 2 3 6. Runs whose end lies before
        // their start copy nothing.
        take(0, s - 1);
        take(f + 1, t);
        take(s, f);
        take(t + 1, upperBound());
    }
    // Equal when the block already was the first child of t; the caller then learns that nothing
    // moved.
    if (moved == m_items)
        return false;
    m_items = std::move(moved);
    return true;
}

bool PlantStructure::changeIdAmp(int intOldId, int intNewId)
{
    if (intOldId == intNewId)
        return true;
    const int i = ampIndex(intOldId);
    if (i < 0 || ampIndex(intNewId) >= 0)
        return false;
    // Only this record changes, since insertItemRecord() and moveItemBlock() accept nothing but
    // groups as parents.
    m_items[i].strReference = ampKey(intNewId);
    return true;
}

bool PlantStructure::changeNameAmp(int intId, const QString &strNewName)
{
    const int i = ampIndex(intId);
    // The amplifier's own record is left out, so a change of case in its name is allowed.
    if (i < 0 || nameTakenByOther(strNewName, i))
        return false;
    m_items[i].strName = strNewName;
    return true;
}

bool PlantStructure::changeBridged(int intId, bool blnBridged12, bool blnBridged34)
{
    const int i = ampIndex(intId);
    if (i < 0)
        return false;
    m_items[i].blnBridged12 = blnBridged12;
    m_items[i].blnBridged34 = blnBridged34;
    return true;
}

void PlantStructure::setGroup(int intIndex, bool blnOn, bool blnReady, bool blnOk)
{
    // For an index that is no item this is -1, and the isItem() test ends the loop before its
    // first pass.
    const int fine = blockEnd(intIndex);
    for (int j = intIndex; isItem(j) && j <= fine; ++j) {
        Albero &a = m_items[j];
        if (isAmpKey(a.strReference)) {
            a.blnOk = blnOk;
            a.blnOn = blnOn;
            a.blnReady = blnReady;
        }
    }
}

bool PlantStructure::setItemStatus(int intItem, const ItemStatus &s)
{
    const int i = ampIndex(intItem);
    if (i < 0)
        return false;
    Albero &a = m_items[i];
    a.blnOn = s.blnOnOff;
    a.blnReady = s.blnReady;
    a.blnOk = s.blnOk;
    a.blnConnection = s.blnConnection;
    a.blnMains = s.blnMains;
    a.intNumCanali = s.intNumCanali;
    // The pointer tables map the numbered fields to array positions: index 0 is channel 1, index 5
    // channel 6.
    bool *mutes[6] = {&a.blnMute1, &a.blnMute2, &a.blnMute3, &a.blnMute4, &a.blnMute5, &a.blnMute6};
    bool *presence[6] = {&a.blnSignalPresence1, &a.blnSignalPresence2, &a.blnSignalPresence3,
                         &a.blnSignalPresence4, &a.blnSignalPresence5, &a.blnSignalPresence6};
    for (int c = 0; c < 6; ++c) {
        *mutes[c] = s.blnMute[c];
        *presence[c] = s.blnChPres[c];
    }
    a.intTemp = s.intTemperature;
    a.sngLoad1 = s.sngLoadCh1;
    a.sngLoad2 = s.sngLoadCh2;
    a.sngAverageLoad1 = s.sngAverageLoadCh1;
    a.sngAverageLoad2 = s.sngAverageLoadCh2;
    a.sngPercentAdmitted = s.sngPercentageLoad;
    a.blnEnableParallel = s.blnEnableParallel;
    a.blnIdleCh1 = s.blnIdleCh1;
    a.blnIdleCh2 = s.blnIdleCh2;
    a.blnMismatch = s.blnMismatch;
    a.strModelDescription = s.strModelDesc;
    a.blnCanBeInIdle = s.blnIdle;
    a.blnCanComputeZ = s.blnCanZ;
    a.intOriginalId = s.intOrId;
    a.blnEthernet = s.blnEthernet;
    a.strIpAddress = s.strIpAddress;
    a.blnShowSolo = s.blnShowSolo;
    a.blnShowMains = s.blnShowMains;
    // Must follow the assignments above, because it works from the averages and the percentage
    // just stored.
    computeLoadWindow(a);
    return true;
}

// Derives the admitted load range of both channels from the average and the percentage. An average
// of 8 with 25 percent gives a delta of 2, so a maximum of 10 and a minimum of 6.
void PlantStructure::computeLoadWindow(Albero &item)
{
    const double percent = item.sngPercentAdmitted;
    auto window = [percent](float average, float &maximum, float &minimum) {
        // Tested first, so that the marker for no load is passed on and never treated as a
        // measured value. Above HighImpedanceOhms the range is fixed and the percentage plays no
        // part.
        if (average == NoLoadValue) {
            maximum = minimum = NoLoadValue;
        } else if (average > HighImpedanceOhms) {
            maximum = HighImpedanceTop;
            minimum = HighImpedanceOhms;
        } else {
            // Not reordered: a negative percentage gives a minimum above the maximum.
            const double delta = double(average) * percent / 100.0;
            maximum = static_cast<float>(average + delta);
            minimum = static_cast<float>(average - delta);
        }
    };
    window(item.sngAverageLoad1, item.sngMaxLoad1, item.sngMinLoad1);
    window(item.sngAverageLoad2, item.sngMaxLoad2, item.sngMinLoad2);
}
