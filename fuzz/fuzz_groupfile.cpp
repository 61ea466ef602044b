// The group file: any bytes are read or refused without harm; a plant that
// was read writes a text that reads back to the same plant and the same text.
#include "FuzzSupport.h"
#include "GroupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QByteArray contents = in.rest();
    groupfile::Plant plant;
    QString error;
    if (!groupfile::parse(contents, plant, &error))
        return 0;
    const QByteArray written = groupfile::compose(plant.info, plant.items);
    groupfile::Plant again;
    if (!groupfile::parse(written, again, &error))
        fuzz::fail("a written plant is refused", error.toUtf8());
    if (!(again.info == plant.info && again.items == plant.items))
        fuzz::fail("a written plant reads back changed", written);
    if (groupfile::compose(again.info, again.items) != written)
        fuzz::fail("a written plant does not read back to the same text", written);
    return 0;
}
