// The XML settings file: opened, read, written to and saved.
#include "FuzzInput.h"
#include "comXML/utlOpenXML.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    const QString file = fuzz::AsFile(data, size, QStringLiteral("cfg.xml"));
    TutlOpenXML settings;
    // The results of the open and of the reads are ignored: for arbitrary bytes a refusal is as
    // good as a success, and the run goes on to write and save whatever state that left.
    settings.OpenFile(file, QStringLiteral("de"), QStringLiteral("cfg"));
    QString value;
    settings.ReadValue(QStringLiteral("values\\Language"), value);
    settings.ReadValue(QStringLiteral("Profile\\anna\\desktop\\values\\Language"), value);
    settings.ReadValue(QStringLiteral("Profile\\anna\\position:@width"), value);
    settings.WriteValue(QStringLiteral("values\\Fuzz"), QStringLiteral("ok"));
    // Saved under a second name, so the input file is not the target.
    settings.Save(0, file + QStringLiteral(".saved"));
    return 0;
}
