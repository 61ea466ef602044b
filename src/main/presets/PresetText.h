#pragma once
// The preset text: all settings of one amplifier in one text, as preset files
// (.pow) and the system file's preset blocks keep them. A text is a sequence
// of elements "<Tag>" CR LF value CR LF "</Tag>", joined by CR LF. Values are
// decimal numbers, ";"-terminated lists, seven lines for "Settings", or raw
// parameter blocks whose bytes may be anything from 0 to 255 (CR and LF
// included), so a text is bytes, never converted to or from Unicode.
//
// Besides the writer and the two readers of the format, this module checks a
// text before anything of it is used (a damaged file is refused whole), and
// finds the preset blocks that follow the sections of a system file.
#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <optional>

struct Amplifiers;

namespace preset {

using Log = std::function<void(const QString &)>;

// The value of the first element of that name: the bytes between "<tag>" and
// the first "</tag>" after it, without one CR LF after the open tag and one
// before the close tag. Empty when the element or its close tag is missing.
// A value of fewer than two bytes after the first line end was taken off is
// given back as it stands, and "Errore in GetPresetParameter:" with the reason
// goes to log. Tag names compare exactly, case included.
QByteArray GetPresetParameter(const QByteArray &text, const QByteArray &tag, const Log &log = {});

// The n-th field (from 1) of a separator-terminated list ("0;1;0;" field 2 is
// "1"); empty when the list has fewer than n separators or n is below 1.
QByteArray GetDelimitedField(const QByteArray &text, qint16 n, const QByteArray &separator);

// The preset text of the network control's record of an amplifier, with the
// output damping of its channels from the main window's damping table. Throws
// CommonError (ObjectNotSet) for a record without its configured model.
QByteArray BuildPresetText(const Amplifiers &record);

// A whole number of the text within [minimum, maximum] (blanks around it
// allowed); nothing for anything else.
std::optional<qint64> wholeNumber(const QByteArray &text, qint64 minimum, qint64 maximum);
// A flag as the texts write it: "0" false, any other number true.
std::optional<bool> flag(const QByteArray &text);
// A decimal number written with either a point or a comma before its decimals.
std::optional<double> decimal(const QByteArray &text);
// The damping length or size as this system writes it: at most 15
// significant digits in ASCII, the locale's decimal separator when it is "."
// or "," (else "."), no exponent for ordinary values.
QByteArray formatDecimal(double value);

// Whether every element the applier reads is present where it must be and
// readable: model, channels, volumes, mutes, power, the settings lines, the
// numbers of the optional elements and the parameter blocks (decoded into
// scratch objects). False with the reason otherwise, and in *where the byte
// of the text where the check stopped. An empty text is no preset.
bool CheckPresetText(const QByteArray &text, QString *why, qsizetype *where = nullptr);

// The description of an error caught around the preset procedures.
QString errorText(const std::exception &e);

// The two elements a system file adds to an amplifier's text, after its
// last: the settings the record only made up (never read from the amplifier
// nor set by the PC; "Blocks" for its processor blocks), which are not the
// PC's to give, and those the operator asked that the amplifier had not taken
// yet. Each a ";"-terminated list of names, left out when empty. Readers look
// elements up by name, so one that knows them not reads the text as before.
inline constexpr char kUnsetTag[] = "Unset";
inline constexpr char kAskedTag[] = "Asked";
QByteArray WithSettingsMarks(const QByteArray &text, const QByteArrayList &unset, const QByteArrayList &asked);
// The names an element of those two lists holds, each once in the order of
// its first place (none when it is absent); empty items are passed over.
QByteArrayList SettingsMark(const QByteArray &text, const char *tag);

// One block of a system file: "<Preset" id ">" text "</Preset" id ">".
QByteArray SystemPresetBlock(qint16 id, const QByteArray &text);
// The preset blocks after the sections of a system file's contents, by device
// id (the first block of an id counts). False, with the reason, when that part
// of the file is not a sequence of blocks; blanks and line ends may end it.
// A block whose line ends a text editor made LF alone comes back with CR LF
// (WithCrLfLineEnds). *offsets, when given, gets where each block's text
// starts in contents.
bool ReadSystemPresetBlocks(const QByteArray &contents, QMap<qint16, QByteArray> &blocks, QString *why,
                            QMap<qint16, qsizetype> *offsets = nullptr);

// A preset text whose elements are set apart by LF alone (a file a Linux text
// editor or version control saved) with CR LF around and between them, as this
// system writes them; a text that has CR LF already comes back unchanged. The
// bytes of each value stay as they are, except the line ends between the lines
// of Settings.
QByteArray WithCrLfLineEnds(const QByteArray &text);

// The line (from 1) that holds byte `at` of a text.
qsizetype LineAt(const QByteArray &text, qsizetype at);

} // namespace preset
