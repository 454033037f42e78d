// The translation of Jet SQL (stored queries, filters typed by users) into
// the engine's SQL: a text that can't be translated throws EJetError.
#include "FuzzInput.h"
#include "platform/jet/JetEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        TranslateJetSql(QString::fromUtf8(fuzz::Bytes(data, size)));
    } catch (const EJetError &) {
        // refused: the sound answer to malformed SQL
    }
    return 0;
}
