#pragma once
// The group file (.grp): the plant information and the plant structure in ini
// layout, followed by the preset blocks that the host appends after each save.
// Reading never changes anything until the whole file has been checked, so a
// broken file leaves the plant in use as it was.
#include "Albero.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace groupfile {

// What a group file holds.
struct Plant
{
    PlantInfo info;
    QVector<Albero> items; // element 0 unused, element 1 the root, pre-order
    qint16 groupCounter = 0; // the next group takes the key "G" & (counter + 1)
};

// The file's text for a plant: written from scratch, sections and keys in a
// fixed order, single-byte text with CR LF line ends.
QByteArray compose(const PlantInfo &info, const QVector<Albero> &items);

// Why the plant cannot be written (a text holding a character the file's code
// page cannot, named with the text), or empty when it can. compose() would
// write such a character as '?', so a save asks this first.
QString unwritable(const PlantInfo &info, const QVector<Albero> &items);

// Reads a file's text. False, with the reason in *error, when the file cannot
// be used; plant is then left as the caller passed it.
bool parse(const QByteArray &contents, Plant &plant, QString *error);

// The part of a file's text that holds its sections: everything before the
// first preset block the host appended.
QByteArray iniPart(const QByteArray &contents);

} // namespace groupfile
