// The reminder that a change of the configuration takes effect only after a reset.
#pragma once

void SetResetPending();
bool IsResetPending();
bool IsResetReminderEnabled();

// With a reset pending, waits for Enter and resets the system.
void BdsLibPromptResetIfPending();
