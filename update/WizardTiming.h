#pragma once

/** Every wait of the firmware update wizard in one place. The defaults are what the user
    sees; tests shorten them. The link's own pace (its 20 ms upload ticks and block pauses)
    is in the link's LinkTiming. */
struct WizardTiming
{
    /** The worker looks at the link once per pass. */
    int passMs = 200;

    /** Passes of an upload, from pressing Update, after which it has timed out (about 30 s). */
    int passLimit = 150;

    /** Pause after update mode is seen before Update is offered: the boot loader settles. */
    int settleMs = 1000;

    /** The modal loop dispatches messages in rounds of this length. */
    int dispatchRoundMs = 100;
};
