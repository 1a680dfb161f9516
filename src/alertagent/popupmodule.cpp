/*
 * Exports runPopup with C linkage; argc and report must not be null.
 */
#include "popup.h"

extern "C" Q_DECL_EXPORT int dawnpostRunPopup(int *argc, char **argv, const AlertReport *report, void (*shown)())
{
    return runPopup(*argc, argv, *report, shown);
}
