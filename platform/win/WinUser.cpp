/*
 * Reads the account name and the desktop language from the system. WindowsUserName looks up the
 * effective user id and uses USER only when that gives no name. UserDefaultLangID picks a locale
 * variable and lets LangIDOfLocaleName turn its value into a number.
 */
#include "platform/win/WinUser.h"

#include <QLocale>

#include <pwd.h>
#include <unistd.h>
#include <vector>

QString WindowsUserName()
{
    // The account of the process, not the environment: USER can be anything.
    const uid_t uid = geteuid();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system states no size.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd pwd{};
    passwd *result = nullptr;
    // A missing entry also returns 0, but with a null result. The name points into buffer, so it
    // is converted before the buffer goes.
    if (getpwuid_r(uid, &pwd, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name
        && *result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? QStringLiteral("unknown") : env;
}

quint16 LangIDOfLocaleName(const QString &name)
{
    QString n = name.trimmed();
    const int cut = int(n.indexOf(QLatin1Char('.')));
    if (cut >= 0)
        n.truncate(cut);
    const int at = int(n.indexOf(QLatin1Char('@')));
    if (at >= 0)
        n.truncate(at);
    if (n.isEmpty() || n == QLatin1String("C") || n == QLatin1String("POSIX"))
        return 0;
    struct Map
    {
        QLocale::Language language;
        quint16 primary;
    };
    static const Map kMap[] = {
        {QLocale::German, 0x07},  {QLocale::English, 0x09}, {QLocale::Spanish, 0x0A}, {QLocale::French, 0x0C},
        {QLocale::Italian, 0x10}, {QLocale::Dutch, 0x13},   {QLocale::Polish, 0x15},  {QLocale::Portuguese, 0x16},
        {QLocale::Russian, 0x19}, {QLocale::Czech, 0x05},   {QLocale::Turkish, 0x1F}, {QLocale::Hungarian, 0x0E},
    };
    const QLocale locale(n);
    for (const Map &m : kMap)
        if (locale.language() == m.language)
            return quint16(m.primary | (1u << 10));
    return 0;
}

quint16 UserDefaultLangID()
{
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        // The first variable that is set decides, even if its value gives 0; the later ones are
        // not asked then.
        if (!value.isEmpty())
            return LangIDOfLocaleName(value);
    }
    return 0;
}
