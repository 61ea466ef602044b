#pragma once
// Shared procedures of the main program: the window-position store, looking up
// and cycling open windows, numbers typed with either decimal separator, key
// filters, cable resistance, file names and a wait that keeps the program alive.
//
// Windows are found in platform::OpenWindows (load order) by their objectName.
// Editor windows carry their amplifier and channel as the Qt properties
// "AmplifierId" and "Channel", which FindOpenForm reads by name.
#include "clsIni.h"

#include <QString>
#include <QtGlobal>

#include <array>

class QLineEdit;
class QWidget;

// The window-position store: layout.lyt in the program folder, or the ".lyt"
// companion of the system file last opened or saved.
extern clsIni LayoutIni;

double MaxOfThree(double a, double b, double c);

// Waits the given milliseconds while the program keeps handling its events;
// 0 or less returns at once.
void WaitMilliseconds(qint16 milliseconds);

// Window positions in twips, one section "<name>-<first>-<second>" per window
// instance with the keys "Left" and "Top".
void SaveFormPosition(const QString &formName, qint16 first, qint16 second, qint32 left, qint32 top);
// The window's frame position now, stored under its own name.
void SaveFormPosition(const QWidget *form, qint16 first, qint16 second);
// Changes left and top only to values that are stored and numeric.
void LoadFormPosition(const QString &formName, qint16 first, qint16 second, qint32 &left, qint32 &top);
// Moves the window to its stored position, keeping its size; a minimised,
// maximised or full-screen window stays where it is.
void PlaceForm(QWidget *form, qint16 first, qint16 second);

// The first open window whose name contains namePart (without regard to case)
// and whose AmplifierId and Channel match where they are not 0. form is left as
// it was when nothing matches.
bool FindOpenForm(const QString &namePart, qint16 amplifierId, qint16 channel, QWidget *&form);
// The first open window whose name equals formName (without regard to case);
// form becomes nullptr when there is none.
bool IsFormLoaded(const QString &formName, QWidget *&form);

// Keeps the window above all others, or lets it go back among them.
bool SetTopMost(QWidget *form, bool topMost);

// Window kinds are the first six characters of the name ("frmAmp"), exact case.
QString GetActiveFormPrefix(QWidget *&active);
// Gives the focus to the next (forward) or previous visible open window of the
// active window's kind.
void CycleForms(bool forward);
qint16 NextFormOfKind(qint16 index, const QString &kind);
qint16 PreviousFormOfKind(qint16 index, const QString &kind);
bool FormHasPrefix(const QWidget *form, const QString &kind);
bool FocusFormIfSameKind(qint16 index, const QString &kind, QWidget *active);

// The leading number of a text, in the locale's form (its digits, separator,
// minus signs and bidi marks) or with comma and point both taken as the decimal
// point, whatever the user's locale: blanks, tabs and line feeds are skipped,
// "&H" and "&O" read hexadecimal and octal whole numbers, and a text without a
// number (or with one too large for a double) gives 0.
double ParseLocaleNumber(const QString &text);

// The file name of a path (after its last '\' or '/'), with its extension cut
// to three characters, or without it.
QString GetFileName(const QString &path, bool withoutExtension);

// Resistance in ohms of a two-conductor cable, out and back: metric sizes
// 0.25 to 10 mm² (index 0 to 39) and lengths in metres, or AWG 6 to 24 (index 0
// to 18) and lengths in feet. An index outside its table gives 0.
double CableResistance(bool metric, qint16 sizeIndex, double length);
// The size of a table index: mm² when metric, else the AWG number; 0 outside.
double CableSizeFromIndex(bool metric, qint16 sizeIndex);

// Key filter of drop-down lists: only Ctrl+C, Backspace, Tab, Enter and the
// codes 37 to 40 and 46 pass; every other key becomes 0 (discarded).
void FilterEditKey(qint16 &keyAscii);

// The four fields of the loudspeaker dialogs, each numeric and strictly inside
// its range.
bool ValidateSpeakerFields(const QLineEdit *b1, const QLineEdit *b2, const QLineEdit *b3, const QLineEdit *b4);

// Output damping of a channel: the cable that joins it to its loudspeakers.
struct DampingEntry
{
    bool blnMetric = false;
    double dblLen = 0;    // metres when metric, else feet
    double dblSize = 0;   // position in the cable size list
};

// DampingTable[id][channel] for device ids 1 to 99 and channels 1 and 2
// (entries 0 are kept unused).
extern std::array<std::array<DampingEntry, 3>, 100> DampingTable;

// Metric cables of size position 9 on both channels of every device; lengths
// stay as they are.
void InitDampingTable();
// Stores a channel's cable (the damping dialog's calculation and close);
// ids outside 1 to 99 and channels other than 1 and 2 store nothing.
void SetAmpDampingValues(qint16 intId, qint16 intChannel, bool blnMetric, double dblSize, double dblLen);
