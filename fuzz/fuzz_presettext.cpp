// Preset texts come from files the user picks (.pow, system files): whatever
// their bytes, the check takes them without harm and says why it refuses one;
// the preset blocks of a system file read back exactly as they were written.
#include "FuzzSupport.h"
#include "presets/PresetText.h"

#include <QMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    fuzz::Input in(data, size);
    const quint8 mode = in.byte();
    const qint16 id = static_cast<qint16>(in.word());
    const QByteArray text = in.rest();

    if (mode & 1) {
        QString why;
        const bool ok = preset::CheckPresetText(text, &why);
        fuzz::check(ok || !why.isEmpty(), "a refused preset text says why", text);
        for (const QByteArray tag : {"Model", "Volume", "Settings", "GlobalDsp"})
            preset::GetPresetParameter(text, tag);
        return 0;
    }

    QMap<qint16, QByteArray> blocks;
    QString why;
    const bool ok = preset::ReadSystemPresetBlocks(text, blocks, &why);
    fuzz::check(ok || !why.isEmpty(), "refused preset blocks say why", text);

    // A block whose text holds no close tag of its own id reads back as it
    // was, but for the line ends of a text whose first element ends its line
    // with LF alone, which come back as CR LF; read again, it stays so.
    if (!text.contains("</Preset")) {
        QMap<qint16, QByteArray> back;
        const bool read = preset::ReadSystemPresetBlocks(preset::SystemPresetBlock(id, text), back, &why);
        const QByteArray expected = preset::WithCrLfLineEnds(text);
        fuzz::check(read && back.size() == 1 && back.value(id) == expected, "a written preset block reads back", text);
        QMap<qint16, QByteArray> again;
        fuzz::check(preset::ReadSystemPresetBlocks(preset::SystemPresetBlock(id, expected), again, &why)
                        && again.value(id) == expected,
                    "a preset block read back reads back the same", text);
    }
    return 0;
}
