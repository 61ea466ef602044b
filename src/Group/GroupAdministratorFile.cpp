// The group file and the host's questions about the selection and the plant.
#include "GroupAdministrator.h"
#include "GroupFile.h"

#include <ProfileIni.h>
#include <SafeFile.h>
#include <Ui.h>

#include <QRadioButton>
#include <QSignalBlocker>

using namespace group;

bool GroupAdministrator::SaveGroup(const QString &strFileName, const QByteArray &presetBlocks)
{
    m_lastFileError.clear();
    if (strFileName.isEmpty()) {
        // Saving under an empty name also forgets the current file, so a later Save reports that
        // there is none instead of writing to the old one.
        m_fileName.clear();
        m_lastFileError = QStringLiteral("No file name was given: nothing was written.");
        return false;
    }
    const QString path = platform::ProfileIni(strFileName).resolvedPath();
    // The plant is checked before the file is opened, so one that cannot be stored leaves an
    // existing file as it was.
    QString why = groupfile::unwritable(m_plantInfo, m_structure.items());
    if (!why.isEmpty()) {
        m_lastFileError = QStringLiteral("Nothing was written to %1. %2").arg(strFileName, why);
        return false;
    }
    // The preset blocks are appended as they come, after the composed plant, and both go out in
    // one atomic write, so a failure does not leave half a file.
    if (!platform::saveFileAtomically(path, groupfile::compose(m_plantInfo, m_structure.items()) + presetBlocks, &why)) {
        m_lastFileError = QStringLiteral("Could not write %1: %2").arg(strFileName, why);
        return false;
    }
    // The name is taken over only after a successful write: a failed save under a new name leaves
    // Save pointing at the previous file.
    m_fileName = strFileName;
    return true;
}

bool GroupAdministrator::Save(const QByteArray &presetBlocks)
{
    if (m_fileName.isEmpty()) {
        m_lastFileError = QStringLiteral("The plant has no file yet: nothing was written.");
        return false;
    }
    return SaveGroup(m_fileName, presetBlocks);
}

bool GroupAdministrator::LoadGroup(const QString &strFileName)
{
    platform::BusyCursor busy;
    m_lastFileError.clear();
    QByteArray contents;
    const QString path = platform::ProfileIni(strFileName).resolvedPath();
    QString unread;
    if (strFileName.isEmpty() || !platform::readWholeFile(path, contents, &unread)) {
        m_lastFileError = QStringLiteral("Could not read %1.").arg(strFileName);
        if (!unread.isEmpty())
            m_lastFileError += QLatin1Char(' ') + unread + QLatin1Char('.');
        return false;
    }
    // Parsing fills a local plant. If it fails, the current plant, its file name and the views
    // stay as they were; the members are replaced only below, where no step can refuse any more.
    groupfile::Plant plant;
    QString why;
    if (!groupfile::parse(contents, plant, &why)) {
        m_lastFileError = QStringLiteral("%1 cannot be used: %2").arg(strFileName, why);
        return false;
    }
    m_fileName = strFileName;
    m_plantInfo = plant.info;
    m_structure.replace(std::move(plant.items));
    // NewFolder goes on counting from the loaded value and still skips any key in use.
    m_itemCounter = plant.groupCounter;

    ListView1->clear();
    tv1->clearNodes();
    ListView1->setTag(QStringLiteral("1"));
    // The tree shows the structure now; the view option says so (without
    // building the view a second time).
    {
        const QSignalBlocker quiet(OptionButton1);
        OptionButton1->setChecked(true);
    }
    buildStructureView();
    return true;
}

// --- selection and plant information ---

QString GroupAdministrator::GetSelectedKey() const
{
    QString key;
    GroupTree::Node *node = nullptr;
    return focusedSelection(key, node) ? key : QString();
}

QString GroupAdministrator::GetSelectedName() const
{
    const int i = m_structure.FindIndex(GetSelectedKey());
    return i >= 0 ? m_structure.at(i).strName : QString();
}

// Goes by the tree selection alone, whichever view has the focus. A group counts as being in
// itself, so only the root and amplifiers directly under it give false.
bool GroupAdministrator::IsSelectedInGroup() const
{
    const GroupTree::Node *node = tv1->selectedNode();
    if (!node)
        return false;
    if (GroupTree::isAmpNode(node))
        return GroupTree::key(node->parent()) != rootKey();
    return GroupTree::key(node) != rootKey();
}

void GroupAdministrator::SubGroupSelected(IdArray &arrintDevices) const
{
    // The group meant is the one the list shows, taken from the list's tag, and not the selected
    // node. Without such a node the structure is asked for index -1.
    const GroupTree::Node *shown = tv1->nodeAt(ListView1->Tag().toInt());
    int fine = 0;
    m_structure.GetGroupElement(shown ? m_structure.FindIndex(GroupTree::key(shown)) : -1, arrintDevices, fine);
}

void GroupAdministrator::SetPlantInformations(const PlantInfo &PlantInformations)
{
    // The plant name lives in three places, the plant information, the root record and the root
    // node's text, and all three are set together here.
    m_plantInfo = PlantInformations;
    const int root = m_structure.FindIndex(rootKey());
    if (m_structure.isItem(root))
        m_structure.at(root).strName = m_plantInfo.strPlantName;
    if (GroupTree::Node *node = tv1->nodeByKey(rootKey()))
        node->setText(0, m_plantInfo.strPlantName);
}

QString GroupAdministrator::GetPlantName() const
{
    // Read from the root record and not from m_plantInfo, because Rename on the root writes the
    // record.
    const int root = m_structure.FindIndex(rootKey());
    return m_structure.isItem(root) ? m_structure.at(root).strName : QString();
}
