/*
 * Rejects every message whose command id is not on the accepted list.
 */
#include "device/SysexFilter.h"

void SysexFilter::filter (SysexMessage& message) const
{
    if (! m_AcceptedIds.contains (message.GetCommandId()))
        message.Reject();
}
