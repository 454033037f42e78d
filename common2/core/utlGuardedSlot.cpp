#include "common2/core/utlGuardedSlot.h"

#include "common2/core/kvcCommonComp.h"
#include "platform/vcl/SysUtils.h"

void RunGuarded(const QString &context, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const EAbort &) {
        // A silent abort: the action ends, nothing is reported.
    } catch (const std::exception &e) {
        // Always with a box, as for anything that escapes a user action: the
        // action has ended, so there is nothing to raise into or abort.
        try {
            HandleFrameworkException(e, context, QString(), hfeShowPlatformBox | hfeDisableReraise | hfeDisableAbort);
        } catch (const EAbort &) {
            // The policy's abort: the action has ended already.
        }
    }
}
